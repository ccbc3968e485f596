#pragma once
// The sensitivity slider of a settings panel, on the object of its Slider (0 to 1; the stored
// "Sensitivity" is the slider's position times sensMult). When its scene starts it shows the
// stored sensitivity (3.25 while none is stored, writing nothing); while it moves its label
// shows the value with two decimals ("3.50", "4.74", "3.00"), the ends exactly as "0" and "10";
// when the finger is lifted it stores and saves the value and logs "saved Sensitivity as 4.74".
//
//   {"type": "Slider", "fields": {"fillRect": "Sens/Fill", "handleRect": "Sens/Handle"}},
//   {"type": "SensSliderSettings", "fields": {"sliderValueTxt": "Sens/Value"}}

#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class PrefsStore;
class Slider;
class Text;
}  // namespace engine

namespace game {

class SensSliderSettings : public engine::Component {
 public:
  static constexpr float sensMult = 10.0f;
  static constexpr float defaultSens = 3.25f;

  engine::Handle<engine::Text> sliderValueTxt;  // shows the sensitivity
  std::string valueToShow;                      // the last text the value-change step wrote

  ~SensSliderSettings() override;
  void OnSceneStart() override;
  void OnDestroy() override;
  void OnRelease(const engine::PointerEvent& event) override;

  // The slider moved: its label shows the new value, rounded to two decimals.
  void ValueChangeCheck();

  // The text shown for a sensitivity text while the slider stands at `position`: unchanged at
  // the ends (exactly 0 or 1) and for texts of more than three characters; "3.5" becomes
  // "3.50", and a whole number between the ends gets two decimals ("3" becomes "3.00").
  static std::string PrettifyString(std::string_view text, float position);
  // The decimal text of a number: the shortest text that reads back as the same float
  // ("4.74", "3.25", "10"), a point as the separator.
  static std::string DecimalText(float value);

 protected:
  // Stores the slider's sensitivity, saves, and gives the stored value.
  float StoreSensitivity();

  engine::Slider* sensSlider = nullptr;
  engine::PrefsStore* prefs = nullptr;

 private:
  void Show(const std::string& text);
  int listener_ = 0;
};

}  // namespace game
