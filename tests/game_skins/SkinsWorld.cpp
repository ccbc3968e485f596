/*
 * Writes the skins scene as JSON text and gives the tests a world that loads it, feeds it touches
 * and reads back what it shows. Small helpers each return one JSON fragment, and SceneText joins
 * them into a scene whose components refer to one another by object path. Those paths come from
 * the same functions the tests use to look objects up, so a renamed object has to change in both
 * the scene and its path function. Preferences are stored before the scene loads, and input takes
 * effect only as frames are run.
 */
#include "tests/game_skins/SkinsWorld.h"

#include <sstream>

#include "engine/ui/Canvas.h"
#include "engine/ui/Graphics.h"
#include "game/skins/SkinsButtons.h"

namespace skins_test {

using game::SkinType;
using game::WeaponName;

namespace {

// Gun indices run from 0 to kGuns - 1 and are cast straight to WeaponName, so this count, the
// enum's values and the kLists table in SceneText must change together.
constexpr int kGuns = 7;
constexpr int kSkins = 3;

// Anchors and pivot are all zero, so x and y place the lower left corner relative to the parent's
// lower left corner. On the canvas itself, with its fixed scale factor of 1, these are screen
// pixels: Rect(0, 200, 1000, 880) covers x 0 to 1000 and y 200 to 1080.
std::string Rect(float x, float y, float w, float h) {
  std::ostringstream s;
  s << R"({"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], )"
    << R"("anchoredPosition": [)" << x << ", " << y << R"(], "sizeDelta": [)" << w << ", " << h << "]}}";
  return s.str();
}

// The components and children arguments are bare, comma-separated JSON objects without the
// enclosing brackets. When either is empty its comma or key is left out too, which keeps the text
// valid.
std::string Panel(const std::string& name, float x, float y, float w, float h, bool active,
                  const std::string& components = "", const std::string& children = "") {
  return R"({"name": ")" + name + R"(", "active": )" + (active ? "true" : "false") + R"(, "components": [)" +
         Rect(x, y, w, h) + R"(, {"type": "Image"})" + (components.empty() ? "" : ", " + components) + "]" +
         (children.empty() ? "" : R"(, "children": [)" + children + "]") + "}";
}

// The handler must not be empty, because a comma is already written before it. The default label
// is stretched over the button and 20 smaller each way: 180 by 80 on a 200 by 100 button.
std::string Button(
    const std::string& name, float x, float y, float w, float h, const std::string& handler,
    const std::string& children = R"({"name": "Label", "components": [{"type": "UiRect", "fields": {
                     "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-20, -20]}},
                     {"type": "Text", "fields": {"text": "label"}}]})") {
  return Panel(name, x, y, w, h, true, R"({"type": "Button"}, )" + handler, children);
}

WeaponName Gun(int g) {
  return static_cast<WeaponName>(g);
}
SkinType Skin(int s) {
  return static_cast<SkinType>(s);
}

std::string Name(WeaponName gun) {
  return std::string(game::NameOf(gun));
}

// One material for each skin, in skin order, named as MaterialName names it so that a test can
// compare it with what MaterialsOf returns. The colour differs for every pair: gun 2 with skin 1
// gets 0.2, 0.3, 0.5.
std::string Materials(int g) {
  std::ostringstream s;
  s << "[";
  for (int k = 0; k < kSkins; ++k) {
    if (k > 0) s << ", ";
    s << R"({"name": ")" << MaterialName(Gun(g), Skin(k)) << R"(", "colors": {"_Color": [)" << 0.1 * g << ", "
      << 0.3 * k << R"(, 0.5]}})";
  }
  s << "]";
  return s.str();
}

}  // namespace

// Must match the name SceneText gives the button under Canvas/Skins: gun name and skin name joined
// with nothing between.
std::string ButtonPath(WeaponName gun, SkinType skin) {
  return "Canvas/Skins/" + Name(gun) + std::string(game::NameOf(skin));
}

std::string GunPath(WeaponName gun) {
  return std::string(kShowcase) + "/" + Name(gun);
}

std::string MaterialName(WeaponName gun, SkinType skin) {
  return Name(gun) + std::string(game::NameOf(skin));
}

std::string SceneText() {
  // Indexed by gun: entry g is the field that receives the materials of Gun(g), so the order here
  // must follow the enum's values.
  static const char* kLists[kGuns] = {"revolverSkins", "m1911Skins", "P90Skins", "machinegun2Skins",
                                      "deagleSkins",   "uziSkins",   "rpkSkins"};
  std::ostringstream s;
  s << R"({"name": "SkinsTest", "objects": [
  {"name": "GameController", "tag": "GameController", "components": [
    {"type": "AudioSource", "fields": {"playOnAwake": false}},
    {"type": "SoundBankLoader", "fields": {"bank": "Interface"}},
    {"type": "PlayerAudio", "fields": {"buttonUpClip": "Ui_ButtonUp", "buttonDownClip": "Ui_ButtonDown"}}]},
  {"name": "Main Camera", "position": [0, 0.2, -2], "components": [{"type": "Camera", "fields": {"isMain": true}}]},
  {"name": "MetaManager", "components": [{"type": "MonetizationManager", "fields": {"currentGameID": "Android"}}]},
  {"name": "Showcase", "children": [)";
  // Each gun has two parts sharing the plain material name, and a Sight below the Grip with its
  // own material and the NoReSkin tag, which lets a test tell reskinned parts from the one marked
  // to be left alone.
  for (int g = 0; g < kGuns; ++g) {
    if (g > 0) s << ",";
    s << R"({"name": ")" << Name(Gun(g)) << R"(", "children": [
      {"name": "Body", "scale": [0.6, 0.15, 0.1], "components": [{"type": "MeshRenderer", "fields": {"material": {"name": "Bare"}}}]},
      {"name": "Grip", "position": [-0.2, -0.15, 0], "scale": [0.1, 0.2, 0.08],
       "components": [{"type": "MeshRenderer", "fields": {"material": {"name": "Bare"}}}],
       "children": [{"name": "Sight", "tag": "NoReSkin", "components": [{"type": "MeshRenderer",
         "fields": {"material": {"name": "Sight"}}}]}]}]})";
  }
  s << R"(]},
  {"name": "GameManager", "components": [
    {"type": "DisplayManager", "fields": {"guns": "Showcase", "featuredGuns": [)";
  for (int g = 0; g < kGuns; ++g) s << (g > 0 ? ", " : "") << '"' << GunPath(Gun(g)) << '"';
  s << "],\n";
  // Every list may end in a comma because the skinsButtons field always follows.
  for (int g = 0; g < kGuns; ++g) s << '"' << kLists[g] << R"(": )" << Materials(g) << ",\n";
  s << R"("skinsButtons": [)";
  // Buttons are listed gun by gun, so the one for gun g and skin k stands at g * kSkins + k: gun
  // 2, skin 1 is at index 7. The sum g + k is zero only for the first pair, the one that needs no
  // comma before it.
  for (int g = 0; g < kGuns; ++g)
    for (int k = 0; k < kSkins; ++k)
      s << (g + k > 0 ? ", " : "") << '"' << ButtonPath(Gun(g), Skin(k)) << '"';
  s << R"(],
      "lockShowcaseScreen": "Canvas/LockScreen", "resetBtnGO": "Canvas/Reset", "resetGray": "Canvas/ResetGray",
      "saveBtnGO": "Canvas/Save", "saveGray": "Canvas/SaveGray", "unlockPopUp": "Canvas/UnlockPopUp",
      "popUpText": "Canvas/UnlockPopUp/Line", "fullUnlockPopUp": "Canvas/FullUnlockPopUp"}},
    {"type": "TouchFeatures", "fields": {"guns": "Showcase", "rotateSpeed": )"
    << kRotateSpeed << R"(, "minZoom": )" << kMinZoom << R"(, "maxZoom": )" << kMaxZoom << R"(,
      "zoomSlowDown": )"
    << kZoomSlowDown << R"(, "m_Raycaster": "Canvas"}}]},
  {"name": "Canvas", "components": [
    {"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
    {"type": "Canvas", "fields": {"scaleMode": "Fixed", "scaleFactor": 1}},
    {"type": "GraphicRaycaster"}],
   "children": [
    {"name": "ShowcaseArea", "tag": "Showcase", "components": [)"
    << Rect(0, 200, 1000, 880) << R"(, {"type": "Image", "fields": {"color": [1, 1, 1, 0]}}]},
    {"name": "LockScreen", "components": [)"
    << Rect(300, 500, 400, 200) << R"(, {"type": "Image", "fields": {"raycastTarget": false}}]},
    {"name": "Skins", "children": [)";
  // A column for each skin and a row for each gun, with gaps of 20, all to the right of the touch
  // area's edge at x 1000. The last button, gun 6 with skin 2, covers x 1620 to 1860 and y 870 to
  // 970, just under Back at y 980. Skin 0 is each gun's default.
  for (int g = 0; g < kGuns; ++g)
    for (int k = 0; k < kSkins; ++k) {
      const std::string name = Name(Gun(g)) + std::string(game::NameOf(Skin(k)));
      s << (g + k > 0 ? ",\n" : "")
        << Button(name, 1100 + k * 260.0f, 150 + g * 120.0f, 240, 100,
                  R"({"type": "SkinsButtons", "fields": {"gameManager": "GameManager", "weaponName": ")" +
                      Name(Gun(g)) + R"(", "skinType": ")" + std::string(game::NameOf(Skin(k))) +
                      R"(", "isDefaultSkin": )" + (k == 0 ? "true" : "false") + "}}",
                  R"({"name": "Swatch", "components": [)" + Rect(10, 10, 60, 60) +
                      R"(, {"type": "Image", "fields": {"raycastTarget": false}}]},
                     {"name": "Lock", "components": [)" +
                      Rect(180, 40, 50, 50) + R"(, {"type": "Image", "fields": {"raycastTarget": false}}]})");
    }
  // The bottom row ends at y 120, below the touch area, and each gray panel has the same rectangle
  // as its button. Pop-ups start inactive. Their children are placed from the panel's corner, so
  // Continue at 350, 50 in a panel at 500, 300 lies at 850, 350 on the canvas.
  s << "]},\n"
    << Button(
           "Save", 20, 20, 200, 100,
           R"({"type": "SaveSkinButton", "fields": {"gameManager": "GameManager", "savedPopUp": "Canvas/Saved"}})")
    << ",\n"
    << Panel("SaveGray", 20, 20, 200, 100, true) << ",\n"
    << Button("Reset", 250, 20, 200, 100,
              R"({"type": "ResetSkinsButton", "fields": {"gameManager": "GameManager"}})")
    << ",\n"
    << Panel("ResetGray", 250, 20, 200, 100, true) << ",\n"
    << Button(
           "Unlock", 480, 20, 300, 100,
           R"({"type": "UnlockSkinButton", "fields": {"metaManager": "MetaManager", "failedReach": "Canvas/NoVideo",
                  "gameManager": "GameManager"}})")
    << ",\n"
    << Panel("NoVideo", 500, 900, 400, 100, false) << ",\n"
    << Button("Back", 1700, 980, 150, 90,
              R"({"type": "MainMenuSkinsButton", "fields": {"mainMenuSceneTitle": "MainMenuScene"}})")
    << ",\n"
    << Panel("UnlockPopUp", 500, 300, 900, 500, false, "",
             R"({"name": "Line", "components": [)" + Rect(50, 300, 800, 100) +
                 R"(, {"type": "Text", "fields": {"text": ""}},
                   {"type": "UnlockPopUpRef", "fields": {"message": "Skins/unlock_popup_line"}}]},)" +
                 Button("Continue", 350, 50, 200, 100,
                        R"({"type": "ContinueButton", "fields": {"unlockPopUp": "Canvas/UnlockPopUp"}})"))
    << ",\n"
    << Panel("FullUnlockPopUp", 500, 300, 900, 500, false, "",
             Button("Continue", 350, 50, 200, 100,
                    R"({"type": "ContinueButton", "fields": {"unlockPopUp": "Canvas/FullUnlockPopUp"}})"))
    << ",\n"
    << Panel("Saved", 700, 900, 400, 100, false,
             R"({"type": "SaveTextBehaviour", "fields": {"enableTime": )" + std::to_string(kSavedSeconds) +
                 "}}")
    << "]}]}";
  return s.str();
}

SkinsWorld::SkinsWorld(engine::AdScript script, std::uint64_t seed, const std::string& language)
    : TestWorld(Config(seed, language)) {
  // A service of another type gives null here; the test is then marked failed and the script
  // dropped, instead of the constructor dereferencing null.
  ads = dynamic_cast<engine::LocalAdService*>(GetEngine().Service<engine::AdService>());
  EXPECT_NE(ads, nullptr) << "the host installs the local ad service";
  if (ads != nullptr) ads->SetScript(std::move(script));
}

// Always stores a sensitivity of 3.25, the factor in the tests' expected angles; a test that needs
// another value, or none, stores its own and calls LoadText directly.
bool SkinsWorld::LoadSkins(const std::vector<std::pair<std::string, int>>& stored,
                           const std::vector<std::string>& set) {
  Prefs().SetFloat("Sensitivity", 3.25f);
  Store(stored);
  return LoadText("SkinsTest", SceneText(), set);
}

// One key=value line for each preference, in the order ForEach visits them. Floats use the
// stream's default six significant digits, so an integer 3 and a float 3 read the same.
std::string SkinsWorld::StoredText() const {
  std::ostringstream s;
  Prefs().ForEach([&](std::string_view key, bool isFloat, std::int32_t i, float f) {
    s << key << "=";
    if (isFloat)
      s << f;
    else
      s << i;
    s << "\n";
  });
  return s.str();
}

std::vector<std::string> SkinsWorld::MaterialsOf(WeaponName gun) const {
  std::vector<engine::MeshRenderer*> renderers;
  Find(GunPath(gun))->FindComponentsDownward(renderers, true);
  std::vector<std::string> names;
  // A renderer without a material adds an empty name, so the result keeps one entry for each
  // renderer.
  for (const engine::MeshRenderer* r : renderers) names.push_back(r->material ? r->material->Name() : "");
  return names;
}

std::vector<WeaponName> SkinsWorld::ShownGuns() const {
  std::vector<WeaponName> shown;
  for (int g = 0; g < kGuns; ++g)
    if (Shown(GunPath(Gun(g)))) shown.push_back(Gun(g));
  return shown;
}

// The lock screen alone decides the result; the gray panels, both buttons and the touch switch are
// checked to agree with it. A mismatch fails the test but does not stop it, so each one is
// reported.
bool SkinsWorld::LockedLook() const {
  const bool locked = Shown(kLockScreen);
  EXPECT_EQ(Shown(kSaveGray), locked);
  EXPECT_EQ(Shown(kResetGray), locked);
  EXPECT_EQ(Get<engine::Button>(kSave)->interactable, !locked);
  EXPECT_EQ(Get<engine::Button>(kReset)->interactable, !locked);
  EXPECT_EQ(Touch().touchEnabled, !locked);
  return locked;
}

engine::Color SkinsWorld::TintOf(WeaponName gun, SkinType skin) const {
  return Find(ButtonPath(gun, skin))->FindComponent<engine::Image>()->color;
}

// Runs moves + 2 frames: one for the press, one for each move and one for the lift. The press has
// its own frame so that the first move is measured from the starting point. From 400, 600 with
// step 12, 0 and 10 moves, the finger lifts at 520, 600 after 12 frames.
void SkinsWorld::Swipe(engine::Vec2 from, engine::Vec2 step, int moves, int finger) {
  host.Touch().PushDown(finger, from);
  Frames(1);
  engine::Vec2 at = from;
  for (int i = 0; i < moves; ++i) {
    at = at + step;
    host.Touch().PushMove(finger, at);
    Frames(1);
  }
  host.Touch().PushUp(finger, at);
  Frames(1);
}

}  // namespace skins_test
