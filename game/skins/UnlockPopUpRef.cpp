/*
 * Puts a localized line with two names filled in on a text. OnCreate fetches the localization
 * service and the Text and must run before the rest; activation, locale notices and SetNames then
 * all lead to Refresh, which builds the line anew from the message.
 */
#include "game/skins/UnlockPopUpRef.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/l10n/Localization.h"
#include "engine/ui/Graphics.h"

namespace game {

BACKLINE_COMPONENT(UnlockPopUpRef) {
  type.Field("gunName", &UnlockPopUpRef::gunName);
  type.Field("skinName", &UnlockPopUpRef::skinName);
  type.Field("message", &UnlockPopUpRef::message);
  type.Operation("Refresh", &UnlockPopUpRef::Refresh);
}

namespace {

void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
  // The search goes on behind the inserted text, so a replacement that contains the placeholder
  // itself cannot keep the loop running.
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
}

}  // namespace

void UnlockPopUpRef::OnCreate() {
  l10n = GetEngine().Service<engine::Localization>();
  text = Object().FindComponent<engine::Text>();
  if (text == nullptr)
    engine::Log::Main().Error(Object().Path() +
                              ": UnlockPopUpRef needs a Text on its object to show the names");
}

void UnlockPopUpRef::OnActivate() {
  subscription.Listen(l10n, [this] { Refresh(); });
  // Catches up with a locale that changed while the component was inactive and not listening.
  Refresh();
}

void UnlockPopUpRef::OnDeactivate() {
  subscription.Stop();
}

void UnlockPopUpRef::SetNames(const std::string& gun, const std::string& skin) {
  gunName = gun;
  skinName = skin;
  Refresh();
}

void UnlockPopUpRef::Refresh() {
  // Without a gun name the text keeps what it shows.
  if (text == nullptr || l10n == nullptr || !l10n->IsReady() || gunName.empty()) return;
  std::string line = l10n->Get(message);
  ReplaceAll(line, "{gun}", l10n->Get({message.table, "gun_" + gunName}));
  ReplaceAll(line, "{skin}", l10n->Get({message.table, "skin_" + skinName}));
  text->SetText(std::move(line));
}

}  // namespace game
