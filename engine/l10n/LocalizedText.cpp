/*
 * Shows one localized text and keeps it current while the component is active. Refresh fetches the
 * text and offers it to `output`, then to the first TextTarget on the object, then to the
 * service's text writer, stopping at the first that takes it.
 */
#include "engine/l10n/LocalizedText.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/l10n/Localization.h"
#include "engine/l10n/TextTarget.h"

namespace engine {

BACKLINE_COMPONENT(LocalizedText) {
  type.Field("reference", &LocalizedText::reference);
  type.Operation("SetReference", &LocalizedText::SetReference);
  type.Operation("Refresh", &LocalizedText::Refresh);
}

void LocalizedText::OnCreate() {
  localization_ = GetEngine().Service<Localization>();
  // Shared by all components of this type, so a missing service is reported once, with the first
  // object's path.
  static bool reported = false;
  if (localization_ == nullptr && !reported) {
    reported = true;
    Log::Main().Error("LocalizedText on " + Object().Path() +
                      ": no localization service is installed; localized texts stay as they are");
  }
}

void LocalizedText::OnActivate() {
  if (localization_ == nullptr) return;
  subscription_.Listen(localization_, [this] { Refresh(); });
  Refresh();
}

void LocalizedText::OnDeactivate() {
  subscription_.Stop();
}

void LocalizedText::OnDestroy() {
  subscription_.Stop();
}

void LocalizedText::SetReference(const LocalizedString& ref) {
  reference = ref;
  // An inactive component just stores the reference; OnActivate shows it later.
  if (ActiveAndEnabled()) Refresh();
}

void LocalizedText::Refresh() {
  // Until the service is ready, or with an empty reference, the element keeps its present text.
  if (localization_ == nullptr || !localization_->IsReady() || reference.IsEmpty()) return;
  shown_ = localization_->Get(reference);
  if (output) {
    output(shown_);
    return;
  }
  for (const auto& c : Object().Components()) {
    if (auto* target = dynamic_cast<TextTarget*>(c.get())) {
      target->ShowLocalizedText(shown_);
      return;
    }
  }
  const Localization::TextWriter& writer = localization_->GetTextWriter();
  // Calling an empty std::function throws, hence the test first.
  if (writer && writer(Object(), shown_)) return;
  if (!warnedNoTarget_) {
    warnedNoTarget_ = true;
    Log::Main().Warning("LocalizedText on " + Object().Path() + ": no text element to show \"" +
                        reference.ToText() + "\" in");
  }
}

}  // namespace engine
