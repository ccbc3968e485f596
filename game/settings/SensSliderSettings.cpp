/*
 * Keeps a slider, its label and the stored sensitivity in step. OnSceneStart finds the slider and
 * the store, registers ValueChangeCheck as a listener and positions the slider at the stored value
 * divided by sensMult. A value change then updates only valueToShow and the label; the store is
 * written when OnRelease calls StoreSensitivity. Without a slider both handlers return early, and
 * without a store nothing is saved.
 */
#include "game/settings/SensSliderSettings.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphics.h"
#include "game/settings/PrefKeys.h"

namespace game {

BACKLINE_COMPONENT(SensSliderSettings) {
  type.Field("sliderValueTxt", &SensSliderSettings::sliderValueTxt);
  type.ReadOnly("valueToShow", &SensSliderSettings::valueToShow);
  type.Operation("ValueChangeCheck", &SensSliderSettings::ValueChangeCheck);
}

SensSliderSettings::~SensSliderSettings() = default;

std::string SensSliderSettings::DecimalText(float value) {
  char buffer[32];
  // to_chars adds no terminating zero, so the string is built from the range that ends at the
  // returned pointer.
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

std::string SensSliderSettings::PrettifyString(std::string_view text, float position) {
  std::string out(text);
  if (out.size() > 3 || position == 0.0f || position == 1.0f) return out;
  const size_t dot = out.find('.');
  if (dot == std::string::npos) {
    // A whole number between the ends (3, or 10 just below the top): appending a "0" would
    // show ten times the value, so it gets its two decimals like every other value.
    bool digits = !out.empty() && out.find_first_not_of("0123456789") == std::string::npos;
    return digits ? out + ".00" : out;
  }
  if (dot + 2 == out.size()) out += "0";  // "3.5" -> "3.50"
  return out;
}

void SensSliderSettings::OnSceneStart() {
  sensSlider = Object().FindComponent<engine::Slider>();
  prefs = GetEngine().Service<engine::PrefsStore>();
  if (sensSlider == nullptr) {
    engine::Log::Main().Error(Object().Path() + ": SensSliderSettings needs a Slider on its object");
    return;
  }
  listener_ = sensSlider->onValueChangedListeners.Add([this](float) { ValueChangeCheck(); });
  const std::string_view key = SettingKey(SettingsType::Sensitivity);
  float stored = defaultSens;
  if (prefs != nullptr && prefs->HasKey(key)) {
    stored = prefs->GetFloat(key);
    // A NaN or an infinity would otherwise reach the label and the slider. Only the shown value is
    // replaced; the store keeps what it held.
    if (!std::isfinite(stored)) {
      engine::Log::Main().Warning(std::string(key) + " holds " + DecimalText(stored) +
                                  ", which is no sensitivity; the slider shows " + DecimalText(defaultSens));
      stored = defaultSens;
    }
  }
  // Written directly, so the label is filled even if SetValue reports no change; valueToShow is
  // not touched here.
  Show(PrettifyString(DecimalText(stored), stored / sensMult));
  sensSlider->SetValue(stored / sensMult);
}

void SensSliderSettings::OnDestroy() {
  // The listener captures this, so it has to be removed before the component is gone; 0 stands for
  // no listener.
  if (sensSlider != nullptr && listener_ != 0) sensSlider->onValueChangedListeners.Remove(listener_);
  listener_ = 0;
}

void SensSliderSettings::ValueChangeCheck() {
  if (sensSlider == nullptr) return;
  const float x = sensSlider->value * sensMult;
  // Two decimals, halves to even (the default rounding mode), then without trailing zeros.
  const double rounded = std::nearbyint(static_cast<double>(x) * 100.0) / 100.0;
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.2f", rounded);
  // The point stops the stripping of zeros, so "10.00" ends as "10" and not as "1". "3.50" ends as
  // "3.5", and PrettifyString then puts its zero back.
  std::string text(buffer);
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  valueToShow = PrettifyString(text, sensSlider->value);
  Show(valueToShow);
}

float SensSliderSettings::StoreSensitivity() {
  // The caller must have checked sensSlider, as OnRelease does. The product is stored unrounded,
  // so it can have more decimals than the label.
  const float stored = sensSlider->value * sensMult;
  if (prefs != nullptr) {
    prefs->SetFloat(SettingKey(SettingsType::Sensitivity), stored);
    prefs->Save();
  }
  return stored;
}

void SensSliderSettings::OnRelease(const engine::PointerEvent&) {
  if (sensSlider == nullptr) return;
  const float stored = StoreSensitivity();
  engine::Log::Main().Plain("saved " + std::string(SettingKey(SettingsType::Sensitivity)) + " as " +
                            DecimalText(stored));
}

void SensSliderSettings::Show(const std::string& text) {
  if (engine::Text* label = sliderValueTxt.Get()) label->SetText(text);
}

}  // namespace game
