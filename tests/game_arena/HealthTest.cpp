// Health, damage and hit registration: the hit zones, a death that happens once, the
// bounty with the points multiplier, and the kill count.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/nav/NavAgent.h"
#include "engine/ui/Graphics.h"
#include "game/arena/AIController.h"
#include "game/arena/HealthManager.h"
#include "game/arena/HitReg.h"
#include "game/arena/SpawnManager.h"
#include "game/progression/ProgressionManager.h"
#include "game/progression/WealthManager.h"
#include "tests/game_arena/ArenaWorld.h"

namespace {

using arena_test::ArenaLayout;
using arena_test::ArenaWorld;
using game::AliveState;

// One Default zombie on stage (bounty 10), the head-shot sound registered, and the hit
// zones at hand. A zone with neither tag is added to its model for the tests.
class HitZones : public ::testing::Test {
 protected:
  // The stage target is set by hand and the release pass called directly, so the one zombie is out
  // after a single frame instead of at the director's first tick. Every ASSERT here comes before
  // health is assigned, so a set-up that fails leaves health null, which a caller can test.
  void SetUp() override {
    ASSERT_TRUE(world.clips.Add(engine::MakeClip("HeadShot", std::vector<float>(100, 0.1f), 1000)));
    ArenaLayout layout{1, 0, 0, {"GameManager:PlayerAudio.headshotClip=HeadShot"}};
    std::string text = ArenaWorld::ArenaText(layout);
    world.library.AddSceneText("HitArena", text);
    ASSERT_TRUE(world.Load("HitArena", layout.set));
    world.Frames(1);
    director = world.Get<game::SpawnManager>("GameManager");
    director->zombiesOnStage = 1;
    director->ReleaseZombie();
    zombie = world.Find("Zombies/Default (1)");
    ASSERT_TRUE(zombie->ActiveSelf());
    health = zombie->FindComponent<game::HealthManager>();
    anim = zombie->FindComponentDownward<engine::Animator>();
    // The arm sits beside the Head and Body zones under the same model and gets a HitReg but no
    // tag, so it shows that the component alone does not make a hit count.
    engine::SceneObject* arm = world.engine.CreateObject("Arm", world.Find("Zombies/Default (1)/Model"));
    arm->SetLayer(engine::kLayerHitbox);
    untagged = arm->AddComponent<game::HitReg>();
    wealth = world.Get<game::WealthManager>("GameManager");
    progression = world.Get<game::ProgressionManager>("GameManager");
  }

  game::HitReg* Zone(const std::string& name) {
    if (name == "Arm") return untagged;
    return world.Get<game::HitReg>("Zombies/Default (1)/Model/" + name);
  }
  // This counts over everything the backend has recorded, so a caller that wants the sounds of one
  // step compares the count before and after it.
  size_t HeadShots() const { return world.audioBackend.Count(engine::AudioEventKind::OneShot, "HeadShot"); }
  bool Flinching() const { return anim->IsTriggerSet(engine::Animator::ParameterId("isHit")); }

  ArenaWorld world;
  game::SpawnManager* director = nullptr;
  engine::SceneObject* zombie = nullptr;
  game::HealthManager* health = nullptr;
  engine::Animator* anim = nullptr;
  game::HitReg* untagged = nullptr;
  game::WealthManager* wealth = nullptr;
  game::ProgressionManager* progression = nullptr;
};

// All rows share one zombie. Health, alive state and the flinch trigger are put back before each
// row, while points, kills and sounds keep adding up and are compared as differences. No frame
// runs between rows, so the return that a kill schedules does not take the zombie off the stage
// midway.
TEST_F(HitZones, DealTheirDamageAndKillOnce) {
  struct Hit {
    const char* zone;
    int weaponDamage;
  };
  struct Row {
    const char* what;
    int startHP;
    std::vector<Hit> hits;
    int endHP;
    AliveState endState;
    size_t headShots;
    int points;
    bool flinching;
  };
  // A head hit takes a flat 100 whatever the weapon deals: 5 and 250 both bring 100 to 0, and 150
  // ends at 50. For the dead body the steps are 100 - 100 = 0, then -100 for the head, then -130;
  // the bounty was paid at 0 and is not paid again, and the head hit is silent because the zombie
  // was already dead. Flinching is expected only where a hit does damage and the zombie survives.
  const Row rows[] = {
      {"a body hit", 100, {{"Body", 35}}, 65, AliveState::Alive, 0, 0, true},
      {"a body hit to exactly 0 kills", 100, {{"Body", 100}}, 0, AliveState::Dead, 0, 10, false},
      {"a body hit to 1 does not", 100, {{"Body", 99}}, 1, AliveState::Alive, 0, 0, true},
      {"a head hit from a weak gun deals 100", 100, {{"Head", 5}}, 0, AliveState::Dead, 1, 10, false},
      {"a head hit from a strong gun deals 100", 100, {{"Head", 250}}, 0, AliveState::Dead, 1, 10, false},
      {"a head hit that does not kill", 150, {{"Head", 20}}, 50, AliveState::Alive, 1, 0, true},
      {"hits on a dead body lower it further",
       100,
       {{"Body", 100}, {"Head", 20}, {"Body", 30}},
       -130,
       AliveState::Dead,
       0,
       10,
       false},
      {"a blast over head and body deals 100 plus the body damage",
       100,
       {{"Head", 40}, {"Body", 40}},
       -40,
       AliveState::Dead,
       1,
       10,
       false},
      {"a zone with neither tag takes nothing", 100, {{"Arm", 50}}, 100, AliveState::Alive, 0, 0, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    health->currentHP = row.startHP;
    health->currentAliveState = AliveState::Alive;
    anim->ResetTrigger(engine::Animator::ParameterId("isHit"));
    const size_t shotsBefore = HeadShots();
    const int pointsBefore = wealth->PlayerPoints();
    const int killsBefore = progression->totalKillCount;
    // The order of the hits matters: in the blast row the head hit comes first and kills, so it
    // sounds and pays, and the body hit then only lowers 0 to -40.
    for (const Hit& hit : row.hits) Zone(hit.zone)->RegisterHit(hit.weaponDamage);
    EXPECT_EQ(health->currentHP, row.endHP);
    EXPECT_EQ(health->currentAliveState, row.endState);
    EXPECT_EQ(HeadShots() - shotsBefore, row.headShots);
    EXPECT_EQ(wealth->PlayerPoints() - pointsBefore, row.points);
    EXPECT_EQ(progression->totalKillCount - killsBefore, row.endState == AliveState::Dead ? 1 : 0);
    EXPECT_EQ(Flinching(), row.flinching);
  }
}

TEST_F(HitZones, ADeathFallsStopsTheAgentAndSchedulesTheReturn) {
  auto* ai = zombie->FindComponent<game::AIController>();
  // The flag is raised first so that the check below proves the death clears it.
  ai->isAttacking = true;
  Zone("Head")->RegisterHit(10);
  EXPECT_TRUE(anim->GetBool(engine::Animator::ParameterId("isDead")));
  EXPECT_FALSE(ai->Agent()->Enabled());
  EXPECT_FALSE(ai->isAttacking);
  const auto& calls = world.engine.PendingCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].target.Get(), ai);
  EXPECT_NEAR(calls[0].due - world.engine.GameTime(), 2.0, 1e-9);
  EXPECT_EQ(progression->killCount, 1);
}

TEST_F(HitZones, ADeadBodyPlaysNoHeadShotAndTheSoundCutsTheLastOne) {
  // Three head hits of 100 use up 300 health: 200, 100, then 0 at the third. The first two sounds
  // therefore come from hits the zombie survives.
  health->currentHP = 300;
  Zone("Head")->RegisterHit(1);
  Zone("Head")->RegisterHit(1);
  auto* source = world.Find("GameManager")->FindComponent<engine::AudioSource>();
  // Each head shot stops the source first: only the latest one sounds.
  EXPECT_EQ(world.audioBackend.Count(engine::AudioEventKind::OneShot, "HeadShot"), 2u);
  EXPECT_EQ(world.audioBackend.Playing().size(), 1u);
  EXPECT_TRUE(source->IsPlaying());
  Zone("Head")->RegisterHit(1);  // the kill: alive before the hit, so it sounds
  Zone("Head")->RegisterHit(1);  // a dead body
  EXPECT_EQ(world.audioBackend.Count(engine::AudioEventKind::OneShot, "HeadShot"), 3u);
}

TEST_F(HitZones, DoublePointsPayAndShowTwiceTheBounty) {
  wealth->pointsMult = 2;
  Zone("Body")->RegisterHit(100);
  EXPECT_EQ(wealth->PlayerPoints(), 20);
  // The templates are keyed by the amount paid, here 10 * 2 = 20. The count is checked fatally
  // because at() throws for a key that is absent.
  ASSERT_EQ(wealth->CueTemplates().count(20), 1u);
  engine::SceneObject* perAmount = wealth->CueTemplates().at(20).Get();
  ASSERT_NE(perAmount, nullptr);
  EXPECT_EQ(perAmount->FindComponent<engine::Text>()->GetText(), "+ 20");
  // The shown cue hangs below the anchor for a second.
  engine::SceneObject* anchor = world.Find("Player/Main Camera/PointsCueAnchor");
  ASSERT_EQ(anchor->ChildCount(), 1u);
  EXPECT_EQ(anchor->Child(0)->FindComponent<engine::Text>()->GetText(), "+ 20");
  world.Run(1.1f);
  EXPECT_EQ(anchor->ChildCount(), 0u);
}

// A fresh zombie on stage per row of a table.
struct ZombieOnStage : HitZones {
  // gtest leaves TestBody pure virtual; this empty body lets a test create the fixture as a plain
  // local object. The using-declarations below make the protected members public, and the test
  // must call SetUp itself because gtest runs it only for the fixtures it creates.
  void TestBody() override {}
  using HitZones::health;
  using HitZones::progression;
  using HitZones::SetUp;
  using HitZones::wealth;
  using HitZones::Zone;
};

TEST(HitZoneRanges, HealthAndPointsStopAtTheEndsOfTheIntRange) {
  // Values a scene or a flag can set: the sums stop at the ends instead of wrapping round.
  struct Row {
    const char* what;
    int hp;                 // the zombie's health before the hits
    int mult;               // the points multiplier
    std::vector<int> hits;  // body damage, one hit each
    int expectHp;
    AliveState expectState;
    int expectPoints;
    int expectKills;
    bool warned;  // the bounty's line about the points range
  };
  const int kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
  // 100 - 2147483647 = -2147483547 still fits; the next such hit would pass the bottom, so the
  // health stops at -2147483648. Subtracting the lowest int would give 2147483748, which stops at
  // 2147483647 with the zombie alive and nothing paid. A bounty of 10 times 1000000000 is beyond
  // the top, so the points stop there and one warning is logged; the negative multiplier mirrors
  // this at the bottom.
  const Row rows[] = {
      {"a huge damage kills once", 100, 1, {kMax}, 100 - kMax, AliveState::Dead, 10, 1, false},
      {"a dead body hit again stays dead", 100, 1, {kMax, kMax, kMax}, kMin, AliveState::Dead, 10, 1, false},
      {"a negative damage heals up to the top", 100, 1, {kMin}, kMax, AliveState::Alive, 0, 0, false},
      {"a huge multiplier pays up to the top", 100, 1000000000, {100}, 0, AliveState::Dead, kMax, 1, true},
      {"a negative multiplier pays down to the bottom",
       100,
       -1000000000,
       {100},
       0,
       AliveState::Dead,
       kMin,
       1,
       true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    ZombieOnStage z;
    z.SetUp();
    // A fatal failure inside SetUp returns only from SetUp, so the loop checks for itself that the
    // fixture is ready.
    ASSERT_NE(z.health, nullptr);
    z.health->currentHP = r.hp;
    z.wealth->pointsMult = r.mult;
    engine::LogCapture log;
    for (int damage : r.hits) z.Zone("Body")->RegisterHit(damage);
    EXPECT_EQ(z.health->currentHP, r.expectHp);
    EXPECT_EQ(z.health->currentAliveState, r.expectState);
    EXPECT_EQ(z.wealth->PlayerPoints(), r.expectPoints);
    EXPECT_EQ(z.progression->totalKillCount, r.expectKills);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "is beyond the 32-bit range; the points stop at"),
              r.warned ? 1 : 0);
  }
}

}  // namespace
