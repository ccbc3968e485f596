/*
 * Builds a settings screen as scene text in JSON, handed back as one string for a test to load.
 * Rect and Label return ready-made JSON fragments, and SettingsSceneText streams them between raw
 * string pieces, so a bracket opened in one piece is often closed several pieces later. Objects
 * refer to each other by path from the scene's root, such as "Canvas/Settings/Sens/Value", so a
 * renamed or moved object needs its paths changed too. Nothing is kept between calls.
 */
#include "tests/game_settings/SettingsScene.h"

#include <sstream>

namespace settings_test {

namespace {

// An element placed by its bottom-left corner and size inside its parent.
std::string Rect(float x, float y, float w, float h) {
  // With both anchors and the pivot at 0, the position counts from the parent's bottom-left
  // corner: Rect(20, 980, 200, 80) directly under the canvas covers x 20 to 220 and y 980 to 1060.
  std::ostringstream s;
  s << R"({"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], )"
    << R"("anchoredPosition": [)" << x << ", " << y << R"(], "sizeDelta": [)" << w << ", " << h << "]}}";
  return s.str();
}

// Has no leading comma, so the caller writes ", " between it and the component before it.
const char* kImage = R"({"type": "Image"})";

// The name and the text go into the JSON unescaped, so neither may hold a double quote or a
// backslash. The size is fixed at 100 by 40 in the parent's corner.
std::string Label(const std::string& name, const std::string& text) {
  return R"({"name": ")" + name + R"(", "components": [)" + Rect(0, 0, 100, 40) +
         R"(, {"type": "Text", "fields": {"text": ")" + text + R"(", "raycastTarget": false}}]})";
}

}  // namespace

// The flag becomes the "active" field of the Settings panel alone. The two opening buttons and
// BoundDifficulty lie outside the panel and are there either way, while the Chooser starts
// inactive whatever the flag says.
std::string SettingsSceneText(bool settingsActive) {
  std::ostringstream s;
  // The controls inside the panel are placed relative to it, not to the canvas: the panel starts
  // at (400, 100), so the Sens slider at (100, 760) appears at (500, 860) on the canvas. Keep this
  // in mind when a test presses at screen positions.
  s << R"({"name": "SettingsTest", "objects": [
  {"name": "GameManager", "tag": "GameController", "components": [
    {"type": "AudioSource"},
    {"type": "SoundBankLoader", "fields": {"bank": "Interface"}},
    {"type": "PlayerAudio", "fields": {"buttonUpClip": "Ui_ButtonUp", "buttonDownClip": "Ui_ButtonDown",
      "powerUpClip": "Ui_PowerUp", "headshotClip": "Ui_HeadShot", "startGameClip": "Ui_StartGame"}}]},
  {"name": "Cam", "components": [{"type": "PanTiltAim"}]},
  {"name": "Canvas", "components": [
    {"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
    {"type": "Canvas", "fields": {"scaleMode": "Fixed", "scaleFactor": 1}},
    {"type": "GraphicRaycaster"}],
   "children": [
    {"name": "OpenSettings", "components": [)"
    << Rect(20, 980, 200, 80) << ", " << kImage << R"(, {"type": "Button"},
      {"type": "SettingsButton", "fields": {"settingsContainer": "Canvas/Settings"}}]},
    {"name": "Settings", "active": )"
    << (settingsActive ? "true" : "false") << R"(, "components": [)" << Rect(400, 100, 1100, 880) << R"(],
     "children": [
      {"name": "Sens", "components": [)"
    << Rect(100, 760, 400, 40) << ", " << kImage << R"(, {"type": "Slider"},
        {"type": "SensSliderSettings", "fields": {"sliderValueTxt": "Canvas/Settings/Sens/Value"}}],
       "children": [)"
    << Label("Value", "-") << R"(]},
      {"name": "Music", "components": [)"
    << Rect(100, 660, 120, 40) << ", " << kImage << R"(, {"type": "Slider", "fields": {"value": 1}},
        {"type": "MusicSwitch", "fields": {"mixer": "Music", "soundType": "Music"}}]},
      {"name": "Effects", "components": [)"
    << Rect(100, 560, 120, 40) << ", " << kImage << R"(, {"type": "Slider", "fields": {"value": 1}},
        {"type": "MusicSwitch", "fields": {"mixer": "SFX", "soundType": "SFX"}}]},
      {"name": "Acceleration", "components": [)"
    << Rect(100, 460, 60, 60) << ", " << kImage << R"(, {"type": "Toggle"},
        {"type": "AccelerationToggle", "fields": {"vcam": "Cam"}}]},
      {"name": "AccelerationNoCamera", "components": [)"
    << Rect(300, 460, 60, 60) << ", " << kImage << R"(, {"type": "Toggle"},
        {"type": "AccelerationToggle"}]},
      {"name": "Language", "components": [)"
    << Rect(600, 760, 300, 60) << ", " << kImage
    << R"(, {"type": "Dropdown", "fields": {"captionText": "Canvas/Settings/Language/Caption"}},
        {"type": "LocaleDropdown"}],
       "children": [)"
    << Label("Caption", "") << R"(]},
      {"name": "Difficulty", "components": [)"
    << Rect(600, 460, 300, 60) << ", " << kImage
    << R"(, {"type": "Dropdown", "fields": {"options": ["Normal", "Hard", "Impossible"]}},
        {"type": "DifficultyDropdown"}]},
      {"name": "Close", "components": [)"
    << Rect(400, 40, 300, 80) << ", " << kImage << R"(, {"type": "Button"},
        {"type": "CloseSettingsBtn", "fields": {"settingsContainer": "Canvas/Settings"}}]}]},
    {"name": "OpenChooser", "components": [)"
    << Rect(1700, 980, 200, 80) << ", " << kImage << R"(, {"type": "Button"},
      {"type": "OpenDifficultyBtn", "fields": {"chooseDifficultyGO": "Canvas/Chooser"}}]},
    {"name": "Chooser", "active": false, "components": [)"
    << Rect(1550, 100, 350, 400) << R"(],
     "children": [
      {"name": "Hard", "components": [)"
    << Rect(25, 150, 300, 100) << ", " << kImage << R"(, {"type": "Button"},
        {"type": "ChooseDifficultyBtn", "fields": {"buttonDifficulty": "Hard", "chooseDifficultyGO": "Canvas/Chooser"}}],
       "children": [)"
    << Label("Label", "Hard") << R"(]}]},
    {"name": "BoundDifficulty", "components": [)"
    << Rect(20, 20, 300, 60) << ", " << kImage << R"(,
      {"type": "Dropdown", "fields": {"options": ["Normal", "Hard", "Impossible"],
        "onValueChanged": ["Canvas/BoundDifficulty:DifficultyText.ChangeDifficulty"]}},
      {"type": "DifficultyText"}]}]}]})";
  return s.str();
}

}  // namespace settings_test
