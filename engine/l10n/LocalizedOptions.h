#pragma once
// The localized entries of a list control: one string reference per entry, in the list's
// order. It writes their texts into the first component on the same object that derives from
// OptionsTarget (the interface's dropdown) when it is activated and whenever the locale
// changes while it is active; the chosen entry stays chosen. Nothing is written before the
// localization service has completed its initialisation, so the list keeps the options the
// scene gave it. Field: "references".

#include <vector>

#include "engine/core/Component.h"
#include "engine/l10n/LocaleSubscription.h"
#include "engine/l10n/LocalizedString.h"

namespace engine {

class Localization;
class OptionsTarget;

class LocalizedOptions : public Component {
 public:
  std::vector<LocalizedString> references;

  // Writes the entries' texts again.
  void Refresh();

  void OnCreate() override;
  void OnActivate() override;
  void OnDeactivate() override;
  void OnDestroy() override;

 private:
  Localization* localization_ = nullptr;
  OptionsTarget* target_ = nullptr;
  LocaleSubscription subscription_;
};

}  // namespace engine
