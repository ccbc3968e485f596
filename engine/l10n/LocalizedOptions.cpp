/*
 * Fills a list control with texts in the selected locale. OnCreate looks up the service and the
 * control once, activation subscribes and refreshes, and deactivation unsubscribes. Refresh does
 * the writing for activation, locale changes and outside callers.
 */
#include "engine/l10n/LocalizedOptions.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/l10n/Localization.h"
#include "engine/l10n/OptionsTarget.h"

namespace engine {

BACKLINE_COMPONENT(LocalizedOptions) {
  type.Field("references", &LocalizedOptions::references);
  type.Operation("Refresh", &LocalizedOptions::Refresh);
}

void LocalizedOptions::OnCreate() {
  localization_ = GetEngine().Service<Localization>();
  for (const auto& c : Object().Components()) {
    if (auto* target = dynamic_cast<OptionsTarget*>(c.get())) {
      target_ = target;
      break;
    }
  }
  if (target_ == nullptr)
    Log::Main().Warning("LocalizedOptions on " + Object().Path() +
                        ": no list control to show its entries in");
}

void LocalizedOptions::OnActivate() {
  if (localization_ == nullptr) return;
  // The callback captures `this`, so the subscription must not outlive the component.
  subscription_.Listen(localization_, [this] { Refresh(); });
  // Catches up with locale changes missed while inactive; if loading is unfinished, the listener
  // fills the list later.
  Refresh();
}

void LocalizedOptions::OnDeactivate() {
  subscription_.Stop();
}

void LocalizedOptions::OnDestroy() {
  subscription_.Stop();
}

void LocalizedOptions::Refresh() {
  if (localization_ == nullptr || target_ == nullptr || !localization_->IsReady()) return;
  std::vector<std::string> texts;
  texts.reserve(references.size());
  // A missing text yields its key, so entry positions still match `references`.
  for (const LocalizedString& ref : references) texts.push_back(localization_->Get(ref));
  target_->ShowLocalizedOptions(std::move(texts));
}

}  // namespace engine
