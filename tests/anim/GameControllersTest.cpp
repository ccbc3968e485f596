// The game's own controllers in content/animation, driven the way the zombie and gun code
// drives them: parameters and events under the names that code uses.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "tests/anim/AnimFixture.h"

namespace {

using testing_support::AnimCall;
using testing_support::CallsOf;

// Stands in for the game's receivers of clip events (AnimationEventAttack, ZombieAudio, GunAudio).
class GameEvents : public testing_support::EventLog {
 public:
  // These record their own names, so a test can compare the order of calls with the event names in
  // the controller files.
  void EnableIsAttacking() { Record("EnableIsAttacking"); }
  void DisableIsAttacking() { Record("DisableIsAttacking"); }
  void PlayAttackClip() { Record("PlayAttackClip"); }
  void PlayDieClip() { Record("PlayDieClip"); }
  void PlayFootStepsClip() { Record("PlayFootStepsClip"); }
  void PlayReloadSound1() { Record("PlayReloadSound1"); }
  void PlayReloadSound2() { Record("PlayReloadSound2"); }
  void PlayReloadSound3() { Record("PlayReloadSound3"); }
  void PlayReloadSound4() { Record("PlayReloadSound4"); }
  void PlayEquipClip() { Record("PlayEquipClip"); }
};

}  // namespace

// Registered outside the unnamed namespace, where the class is still visible. The strings must
// match the events in the controller files exactly: an event whose operation no component has is
// merely warned about and leaves no record, so a misspelled one shows up as a missing call.
BACKLINE_COMPONENT(GameEvents) {
  type.Operation("EnableIsAttacking", &GameEvents::EnableIsAttacking);
  type.Operation("DisableIsAttacking", &GameEvents::DisableIsAttacking);
  type.Operation("PlayAttackClip", &GameEvents::PlayAttackClip);
  type.Operation("PlayDieClip", &GameEvents::PlayDieClip);
  type.Operation("PlayFootStepsClip", &GameEvents::PlayFootStepsClip);
  type.Operation("PlayReloadSound1", &GameEvents::PlayReloadSound1);
  type.Operation("PlayReloadSound2", &GameEvents::PlayReloadSound2);
  type.Operation("PlayReloadSound3", &GameEvents::PlayReloadSound3);
  type.Operation("PlayReloadSound4", &GameEvents::PlayReloadSound4);
  type.Operation("PlayEquipClip", &GameEvents::PlayEquipClip);
}

namespace {

class GameControllers : public testing_support::AnimFixture {
 protected:
  // Does the work of MakeAnimator with GameEvents in place of EventLog, as the game's events need
  // receivers with those operations.
  engine::Animator* Make(const std::string& name, const std::string& controller) {
    engine::SceneObject* object = engine.CreateObject(name);
    object->AddComponent<GameEvents>();
    auto* anim = object->AddComponent<engine::Animator>();
    EXPECT_TRUE(anim->SetController(controller));
    return anim;
  }

  // Runs frames until the animator leaves `state`, at most `limit` of them.
  void RunOutOf(engine::Animator* anim, std::string_view state, int limit = 100) {
    // Stops in the very frame that leaves the state, so the caller can check which state came
    // next. The limit of 100 frames, 12.5 s, turns a state without a way out into a failure
    // instead of an endless loop.
    for (int i = 0; i < limit && anim->IsInState(state); ++i) engine.Frame(kStep);
    EXPECT_FALSE(anim->IsInState(state)) << "still in " << state;
  }

  static std::vector<std::string> Whats(const std::vector<AnimCall>& calls) {
    std::vector<std::string> out;
    for (const auto& c : calls) out.push_back(c.what);
    return out;
  }
};

// A behaviour named in a file but not registered must not keep the controller from loading; it is
// warned about and listed by UnregisteredBehaviours.
TEST_F(GameControllers, LoadWithTheGamesBehavioursStillUnregistered) {
  engine::LogCapture log;
  std::string error;
  ASSERT_TRUE(animation.Open(BACKLINE_CONTENT_DIR "/animation", error)) << error;
  // The zombie's and the gun's controllers (other controllers may name the same behaviours).
  ASSERT_NE(animation.Find("zombie", error), nullptr) << error;
  ASSERT_NE(animation.Find("gun", error), nullptr) << error;
  // Counted before LoadAll below, since the other controllers could add warnings for the same
  // names.
  for (const char* behaviour : {"AttackBehavior", "ReloadBehavior", "EquipBehaviour"})
    EXPECT_EQ(log.Count(engine::LogLevel::Warning,
                        "behaviour \"" + std::string(behaviour) + "\" is not registered"),
              1)
        << behaviour;
  EXPECT_EQ(animation.Find("zombie", error)->UnregisteredBehaviours(),
            std::vector<std::string>{"AttackBehavior"});
  EXPECT_TRUE(animation.LoadAll(error)) << "every controller in content loads: " << error;
}

TEST_F(GameControllers, ZombieWalksSwingsFlinchesAndFalls) {
  engine::LogCapture quiet;
  std::string error;
  ASSERT_TRUE(animation.Open(BACKLINE_CONTENT_DIR "/animation", error)) << error;
  engine::Animator* zombie = Make("Zombie", "zombie");
  // The first frame enters the default state; with "Velocity" untouched the zombie stays there.
  engine.Frame(kStep);
  EXPECT_TRUE(zombie->IsInState("Idle"));

  zombie->SetFloat("Velocity", 1);
  engine.Frame(kStep);
  EXPECT_TRUE(zombie->IsInState("Walk"));
  // 1.5 s of walking, time enough for a footstep event to come by.
  Frames(12);
  EXPECT_TRUE(zombie->IsInState("Walk"));
  EXPECT_FALSE(CallsOf({"PlayFootStepsClip"}).empty());

  // Forgets the walk, so the checks that follow see the swing alone.
  testing_support::AnimCalls().clear();
  zombie->SetTrigger("Attack");
  engine.Frame(kStep);
  ASSERT_TRUE(zombie->IsInState("Attack"));
  RunOutOf(zombie, "Attack");
  EXPECT_TRUE(zombie->IsInState("Walk")) << "back to walking at full speed";
  // CallsOf keeps the order of recording, so this proves that the hit is switched on after the
  // sound and off again after that, once each.
  EXPECT_EQ(Whats(CallsOf({"PlayAttackClip", "EnableIsAttacking", "DisableIsAttacking"})),
            (std::vector<std::string>{"PlayAttackClip", "EnableIsAttacking", "DisableIsAttacking"}));

  // A flinch is a trigger too: it is used up on entry, and the zombie returns to walking because
  // "Velocity" is still 1.
  zombie->SetTrigger("isHit");
  engine.Frame(kStep);
  EXPECT_TRUE(zombie->IsInState("Hit"));
  RunOutOf(zombie, "Hit");
  EXPECT_TRUE(zombie->IsInState("Walk"));

  // Death is a bool and stays true, unlike the triggers above.
  zombie->SetBool("isDead", true);
  engine.Frame(kStep);
  EXPECT_TRUE(zombie->IsInState("Fall"));
  // The sound comes in the frame that enters the fall, without waiting for a later update.
  EXPECT_EQ(CallsOf({"PlayDieClip"}).size(), 1u);
  // A hit after death, followed by 3.75 s in which the zombie could flinch, get up or fall again.
  zombie->SetTrigger("isHit");
  for (int i = 0; i < 30; ++i) engine.Frame(kStep);
  EXPECT_TRUE(zombie->IsInState("Fall")) << "a dead zombie neither flinches nor gets up";
  // Still one: the fall neither loops its event nor is entered a second time.
  EXPECT_EQ(CallsOf({"PlayDieClip"}).size(), 1u);
}

TEST_F(GameControllers, GunEquipsFiresAndReloadsWithItsSounds) {
  engine::LogCapture quiet;
  std::string error;
  ASSERT_TRUE(animation.Open(BACKLINE_CONTENT_DIR "/animation", error)) << error;
  engine::Animator* gun = Make("Revolver_", "gun");

  // Set before the first frame, as when a gun is drawn the moment it appears; that one frame must
  // lead from the default state into the draw.
  gun->SetTrigger("Equip");
  engine.Frame(kStep);
  EXPECT_TRUE(gun->IsInState("Equip"));
  EXPECT_EQ(CallsOf({"PlayEquipClip"}).size(), 1u) << "its sound starts with the draw";
  RunOutOf(gun, "Equip");
  EXPECT_TRUE(gun->IsInState("Idle"));

  gun->SetTrigger("Attack");
  engine.Frame(kStep);
  EXPECT_TRUE(gun->IsInState("Fire"));
  // Waits for the shot to end, so the reload below does not depend on interrupting it.
  RunOutOf(gun, "Fire");

  gun->SetTrigger("Reload");
  engine.Frame(kStep);
  EXPECT_TRUE(gun->IsInState("Reload"));
  RunOutOf(gun, "Reload");
  EXPECT_TRUE(gun->IsInState("Idle"));
  // All four sounds, once each and in order; a missing, doubled or swapped event in the file fails
  // here.
  EXPECT_EQ(Whats(CallsOf({"PlayReloadSound1", "PlayReloadSound2", "PlayReloadSound3", "PlayReloadSound4"})),
            (std::vector<std::string>{"PlayReloadSound1", "PlayReloadSound2", "PlayReloadSound3",
                                      "PlayReloadSound4"}));
}

}  // namespace
