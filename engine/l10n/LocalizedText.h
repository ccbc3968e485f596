#pragma once
// Shows a localized string reference in a text element and follows the selected locale: it
// writes the reference's text when it is activated, when the reference changes and whenever
// the locale changes while it is active. Nothing is written before the localization service
// has completed its initialisation, so the element keeps the text the scene gave it.
//
// The text goes to `output` when set, else to the first component on the same object that
// derives from TextTarget, else through the localization service's text writer (which joins
// the interface's Text). With none of them it warns once. Fields: "reference". Operations:
// "SetReference", "Refresh".

#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/l10n/LocaleSubscription.h"
#include "engine/l10n/LocalizedString.h"

namespace engine {

class Localization;

class LocalizedText : public Component {
 public:
  LocalizedString reference;
  std::function<void(const std::string&)> output;

  // Shows `ref` now (when active) and from now on.
  void SetReference(const LocalizedString& ref);
  // Writes the current text again.
  void Refresh();
  // The text last written; empty before the first write.
  const std::string& ShownText() const { return shown_; }

  void OnCreate() override;
  void OnActivate() override;
  void OnDeactivate() override;
  void OnDestroy() override;

 private:
  Localization* localization_ = nullptr;
  LocaleSubscription subscription_;
  bool warnedNoTarget_ = false;
  std::string shown_;
};

}  // namespace engine
