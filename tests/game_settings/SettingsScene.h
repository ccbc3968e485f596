#pragma once
// A small settings screen for the controls' tests, as the main menu will lay it out: a button
// that opens a settings panel (sensitivity slider and its value, music and effects switches,
// an acceleration toggle with a camera and one without, language and difficulty dropdowns, a
// close button), and a difficulty chooser with its opening button and a Hard button. The
// canvas is 1920 x 1080 at scale 1, so canvas units are screen pixels.

#include <string>

namespace settings_test {

// `settingsActive`: whether the panel is shown when the scene loads (its controls start then).
std::string SettingsSceneText(bool settingsActive = true);

}  // namespace settings_test
