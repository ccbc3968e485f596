/*
 * Writes a small shooting range as JSON scene text, loads it into the test world and feeds it
 * finger events. A layout goes through RangeText to LoadRange, which passes the text on together
 * with the layout's field assignments; the lookup and screen helpers need that load to have
 * succeeded. Each touch helper queues one event and then runs one frame. The header's screen
 * points depend on the rectangles written here, so the two must change together.
 */
#include "tests/game_player/PlayerWorld.h"

#include <sstream>

#include "engine/camera/Camera.h"
#include "engine/core/Registry.h"

// Registers the component under the type name that the range text gives the Gun, so that the
// loader can create it from the text.
BACKLINE_COMPONENT(player_test::TapCounter) {
  type.ReadOnly("taps", &player_test::TapCounter::taps);
}

namespace player_test {

PlayerWorld::PlayerWorld(std::uint64_t seed)
    : TestWorld({.seed = seed, .recordSound = false, .recordSocial = false, .systemLanguage = "en"}) {}

// Builds the text front to back in one stream. Lawn, Player and Canvas are unconditional, so the
// optional parts hang their commas on them: the wall ends with one because the Player follows, and
// each zombie starts with one because the Canvas precedes it. Any mix of options stays valid JSON.
std::string PlayerWorld::RangeText(const RangeLayout& layout) {
  std::ostringstream s;
  s << R"({"name": "PlayerRange", "objects": [
    {"name": "Lawn", "static": true, "position": [0, -0.5, 10], "scale": [40, 1, 60],
     "components": [{"type": "BoxCollider"}]},)";
  if (layout.wall)
    s << R"(
    {"name": "Wall", "static": true, "position": [0, 1.5, 5], "scale": [40, 3, 0.5],
     "components": [{"type": "BoxCollider"}, {"type": "MeshRenderer"}]},)";
  s << R"(
    {"name": "Player", "tag": "Player", "layer": "Ignore Raycast", "position": [0, 2.4, 0], "components": [
      {"type": "PlayerLook", "fields": {"m_Raycaster": "Canvas"}},
      {"type": "AimAssist", "fields": {"rotateSpeed": 1, "aimTrackRadius": 300, "zombies": [)";
  // AimAssist refers to zombies by name, so these must equal the object names written further
  // down.
  for (size_t i = 0; i < layout.zombies.size(); ++i)
    s << (i ? ", " : "") << '"' << layout.zombies[i].name << '"';
  s << R"(]}},
      {"type": "PlayerMove", "fields": {"moveSpeed": 0.5}},
      {"type": "PlayerMoveJoyStick", "fields": {"minHorizontalX": -10, "maxHorizontalX": 10,
                                                "minHorizontalZ": -10, "maxHorizontalZ": 30}}],
     "children": [{"name": "Main Camera", "position": [0, -0.75, 0],
       "components": [{"type": "Camera", "fields": {"isMain": true, "fieldOfView": 60}},
                      {"type": "PanTiltAim", "fields": {"verticalAxis": {"min": -70, "max": 70, "wrap": false}}}],
       "children": [{"name": "Gun", "layer": "Interactable", "position": [0.3, -0.25, 0.8],
                     "components": [{"type": "BoxCollider", "fields": {"size": [0.2, 0.2, 0.4], "isTrigger": true}},
                                    {"type": "TapCounter"}]}]}]},
    {"name": "Canvas", "components": [
      {"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
      {"type": "Canvas", "fields": {"scaleMode": "Fixed", "scaleFactor": 1}},
      {"type": "GraphicRaycaster"}],
     "children": [
      {"name": "Crosshair", "components": [
        {"type": "UiRect", "fields": {"sizeDelta": [64, 64]}},
        {"type": "Image", "fields": {"raycastTarget": false}},
        {"type": "MoveCrosshair", "fields": {"joystick": "Canvas/CrosshairJoystick", "moveSpeed": 600}}]},
      {"name": "FireButton", "tag": "FireButton", "components": [
        {"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                      "anchoredPosition": [1600, 100], "sizeDelta": [200, 200]}},
        {"type": "Image"}, {"type": "Button"}]},
      {"name": "CrosshairJoystick", "components": [
        {"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                      "anchoredPosition": [100, 100], "sizeDelta": [300, 300]}},
        {"type": "Image"}, {"type": "Joystick", "fields": {"handle": "Canvas/CrosshairJoystick/Handle"}}],
       "children": [{"name": "Handle", "components": [
        {"type": "UiRect", "fields": {"sizeDelta": [120, 120]}}, {"type": "Image", "fields": {"raycastTarget": false}}]}]},
      {"name": "ReloadButton", "components": [
        {"type": "UiRect", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                      "anchoredPosition": [1300, 800], "sizeDelta": [150, 150]}},
        {"type": "Image"}, {"type": "Button"}]}]})";
  for (const StandIn& z : layout.zombies) {
    // The name goes in unescaped, so it must hold no quote or backslash.
    s << R"(,
    {"name": ")"
      << z.name << R"(", "active": )" << (z.active ? "true" : "false") << R"(, "position": [)" << z.position.x
      << ", " << z.position.y << ", " << z.position.z << R"(],
     "components": [{"type": "HealthManager", "fields": {"entityType": "None", "currentHP": 100}}],
     "children": [)";
    // Each head ends with a comma because the Body always follows. With heads 0 only the Body is
    // left; with 2, both Head zones share one spot.
    for (int h = 0; h < z.heads; ++h)
      s << R"(
       {"name": "Head", "tag": "Head", "layer": "Hitbox", "position": [0, 1.65, 0], "scale": [0.3, 0.3, 0.3],
        "components": [{"type": "SphereCollider", "fields": {"isTrigger": true}}, {"type": "HitReg"},
                       {"type": "MeshRenderer", "fields": {"primitive": "Sphere"}}]},)";
    s << R"(
       {"name": "Body", "tag": "Body", "layer": "Hitbox", "position": [0, 0.9, 0], "scale": [0.5, 0.6, 0.5],
        "components": [{"type": "CapsuleCollider", "fields": {"isTrigger": true}}, {"type": "HitReg"},
                       {"type": "MeshRenderer", "fields": {"primitive": "Capsule"}}]}]})";
  }
  s << "]}";
  return s.str();
}

bool PlayerWorld::LoadRange(const RangeLayout& layout) {
  return LoadText("PlayerRange", RangeText(layout), layout.set);
}

// The push has to come before the frame that handles it. To move several fingers within one frame,
// push to host.Touch() directly and run the frame once.
void PlayerWorld::Down(int finger, engine::Vec2 at) {
  host.Touch().PushDown(finger, at);
  Frames(1);
}

void PlayerWorld::Move(int finger, engine::Vec2 at) {
  host.Touch().PushMove(finger, at);
  Frames(1);
}

void PlayerWorld::Up(int finger, engine::Vec2 at) {
  host.Touch().PushUp(finger, at);
  Frames(1);
}

void PlayerWorld::Cancel(int finger) {
  host.Touch().PushCancel(finger);
  Frames(1);
}

engine::Vec2 PlayerWorld::OnScreen(engine::Vec3 world) const {
  const engine::Camera* camera = engine::Camera::Main(engine());
  // Records the failure without ending the test; the return below then keeps the null camera from
  // being used.
  EXPECT_NE(camera, nullptr);
  if (camera == nullptr) return {0, 0};
  const engine::Vec3 p = camera->WorldToScreenPoint(world);
  return {p.x, p.y};
}

engine::Vec2 PlayerWorld::GunOnScreen() const {
  return OnScreen(Find("Player/Main Camera/Gun")->Position());
}

}  // namespace player_test
