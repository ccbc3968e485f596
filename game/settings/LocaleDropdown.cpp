/*
 * Fills a dropdown with the available locales and links it both ways with the localization.
 * OnSceneStart starts a routine that waits until the locales are ready, fills the list and adds
 * two listeners: one sends the player's pick to LocaleSelected, the other moves the dropdown when
 * the locale changes elsewhere. OnDestroy removes both.
 */
#include "game/settings/LocaleDropdown.h"

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/l10n/Localization.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/ui/Controls.h"
#include "game/settings/PrefKeys.h"

namespace game {

BACKLINE_COMPONENT(LocaleDropdown) {}

void LocaleDropdown::OnCreate() {
  dropdown = Object().FindComponent<engine::Dropdown>();
  if (dropdown == nullptr)
    engine::Log::Main().Error(Object().Path() + ": LocaleDropdown needs a Dropdown on its object");
}

void LocaleDropdown::OnSceneStart() {
  if (dropdown == nullptr) return;
  if (GetEngine().Service<engine::Localization>() == nullptr) {
    engine::Log::Main().Error(Object().Path() +
                              ": LocaleDropdown: no localization is installed; no languages to list");
    return;
  }
  StartRoutine("FillOptions", FillOptions());
}

void LocaleDropdown::OnDestroy() {
  // Either id is still 0 if the component goes before FillOptions has finished waiting, and then
  // there is nothing to remove.
  if (dropdown != nullptr && listener_ != 0) dropdown->onValueChangedListeners.Remove(listener_);
  listener_ = 0;
  if (localeListener_ != 0)
    if (auto* l10n = GetEngine().Service<engine::Localization>()) l10n->RemoveChangeListener(localeListener_);
  localeListener_ = 0;
}

engine::Routine LocaleDropdown::FillOptions() {
  engine::Localization* l10n = GetEngine().Service<engine::Localization>();
  // The locale list and the selected index are read only after this wait.
  co_await engine::WaitFor(l10n->InitializationOperation());
  const std::vector<engine::Locale>& locales = l10n->AvailableLocales();
  std::vector<std::string> options;
  options.reserve(locales.size());
  for (const engine::Locale& locale : locales) options.push_back(locale.name);
  // A negative index means no locale is selected; the list then stands on its first entry.
  const int selected = l10n->SelectedIndex() >= 0 ? l10n->SelectedIndex() : 0;
  dropdown->SetOptions(std::move(options));
  // Set before the listener is added, so filling the list does not store a language.
  dropdown->SetValue(selected);
  engine::Engine* engine = &GetEngine();
  listener_ = dropdown->onValueChangedListeners.Add([engine](int index) { LocaleSelected(*engine, index); });
  engine::Dropdown* shown = dropdown;
  // Moves the dropdown without notifying, otherwise a change from elsewhere would run
  // LocaleSelected and be stored as a pick. The callback holds a raw dropdown pointer, so it must
  // be removed in OnDestroy.
  localeListener_ = l10n->AddChangeListener([shown, l10n] {
    if (l10n->SelectedIndex() >= 0) shown->SetValueWithoutNotify(l10n->SelectedIndex());
  });
}

// The index works for both sides because the options were filled in the order of AvailableLocales.
void LocaleDropdown::LocaleSelected(engine::Engine& engine, int index) {
  if (auto* l10n = engine.Service<engine::Localization>()) l10n->SetSelectedIndex(index);
  if (auto* prefs = engine.Service<engine::PrefsStore>()) {
    prefs->SetInt(SettingKey(SettingsType::Language), index);
    prefs->Save();
  }
}

}  // namespace game
