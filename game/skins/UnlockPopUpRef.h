#pragma once
// The names of the skin a video just unlocked, for the unlock pop-up's text: gunName and
// skinName as DisplayManager gives them ("Deagle", "Skin1": the names without their trailing
// "_"). The text on the same object shows `message` of the selected locale with "{gun}" and
// "{skin}" replaced by the localized names, the keys "gun_<gunName>" and "skin_<skinName>" of
// the message's table, and follows the locale while it is shown.

#include <string>

#include "engine/core/Component.h"
#include "engine/l10n/LocaleSubscription.h"
#include "engine/l10n/LocalizedString.h"

namespace engine {
class Localization;
class Text;
}  // namespace engine

namespace game {

class UnlockPopUpRef : public engine::Component {
 public:
  std::string gunName;
  std::string skinName;
  engine::LocalizedString message;  // the line, with {gun} and {skin} in it

  // Writes both names and the text.
  void SetNames(const std::string& gun, const std::string& skin);
  void Refresh();

  void OnCreate() override;
  void OnActivate() override;
  void OnDeactivate() override;

 private:
  engine::Localization* l10n = nullptr;
  engine::Text* text = nullptr;
  engine::LocaleSubscription subscription;
};

}  // namespace game
