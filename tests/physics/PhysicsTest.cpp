/*
 * Drives an engine with a physics world in frames of one physics step and checks what comes back:
 * ray hits, overlap lists, trigger reports, body motion, collider triangles and log messages.
 * Fixture tests place objects through the helpers, run Frames so that the world takes them in,
 * then query it or read the entry recorders. The run-to-run comparison, the engine without a
 * world, the triangle check and the ray check build what they need themselves. The ray check uses
 * no engine and compares the exact formulas with small steps along the same ray.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/ShapeMath.h"

namespace engine {
namespace {

// Keeps every trigger entry its object is told about.
class EntryRecorder : public Component {
 public:
  // The raw pointer is kept to compare identity, and the vector's length counts the entries, so a
  // repeated report of the same collider shows up as a longer list.
  void OnTriggerEnter(Component& other) override { others.push_back(&other); }
  std::vector<Component*> others;
};

class PhysicsTest : public ::testing::Test {
 protected:
  // The same world is registered twice over, as the service and as a system of the engine.
  // PhysicsWithoutWorld does neither, and there the components are expected to log an error.
  PhysicsTest() {
    engine.SetService<PhysicsWorld>(&physics);
    engine.AddSystem(&physics);
  }

  // position is in world space even with a parent, which is why Zombie adds the root's position to
  // the offsets of its children.
  SceneObject* Make(const std::string& name, const Vec3& position, int layer = kLayerDefault,
                    SceneObject* parent = nullptr) {
    SceneObject* o = engine.CreateObject(name, parent);
    o->SetPosition(position);
    o->SetLayer(layer);
    return o;
  }
  SphereCollider* Sphere(SceneObject* o, float radius) {
    auto* c = o->AddComponent<SphereCollider>();
    c->radius = radius;
    return c;
  }
  // size is the full edge length: Vec3(1.0f) centred at z = 5 has its near face at 4.5.
  BoxCollider* Box(SceneObject* o, const Vec3& size) {
    auto* c = o->AddComponent<BoxCollider>();
    c->size = size;
    return c;
  }
  // A zombie's hit zones: a head sphere and a body capsule below a root.
  SceneObject* Zombie(const std::string& name, const Vec3& position) {
    // The root has no collider and stays on the default layer while both zones sit on
    // kLayerHitbox, so a mask of kLayerDefault misses the zombie altogether. Without a rigid body,
    // a hit names the zone's own object, Head or Body.
    SceneObject* root = Make(name, position);
    Sphere(Make("Head", position + Vec3(0, 1.7f, 0), kLayerHitbox, root), 0.15f);
    auto* body =
        Make("Body", position + Vec3(0, 0.9f, 0), kLayerHitbox, root)->AddComponent<CapsuleCollider>();
    body->radius = 0.3f;
    body->height = 1.6f;
    return root;
  }
  // One frame lasts one physics step. 50 frames make one second, which puts the step at 0.02 s.
  void Frames(int count) {
    for (int i = 0; i < count; ++i) engine.Frame(Time::kPhysicsStep);
  }
  SceneObject* RayObject(const Vec3& origin, const Vec3& dir, LayerMask mask = kAllLayers) {
    RaycastHit hit;
    return physics.Raycast(origin, dir, hit, mask) ? hit.HitObject() : nullptr;
  }

  PhysicsWorld physics;  // declared first: it outlives the engine's objects
  Engine engine;
};

TEST_F(PhysicsTest, RaysMeetTheClosestColliderOfTheMaskedLayers) {
  // The near face of the wall is at 5 - 0.5 = 4.5 and the near side of the sphere at 10 - 0.5 =
  // 9.5, which gives the distances in the table.
  SceneObject* wall = Make("Wall", {0, 0, 5});
  Box(wall, Vec3(1.0f));
  Sphere(Make("Zombie", {0, 0, 10}, kLayerHitbox), 0.5f);
  Frames(1);

  struct Case {
    const char* what;
    int wallLayer;
    LayerMask mask;
    const char* expected;  // nullptr: no hit
    float distance;
  };
  const LayerMask allButIgnore = ~MaskOf(kLayerIgnoreRaycast);
  const Case cases[] = {
      {"wall layer only", kLayerDefault, MaskOf(kLayerDefault), "Wall", 4.5f},
      {"hit zones only, through the wall", kLayerDefault, MaskOf(kLayerHitbox), "Zombie", 9.5f},
      {"both layers: the wall is closer", kLayerDefault, MaskFromNames({"Hitbox", "Default"}), "Wall", 4.5f},
      {"everything but Ignore Raycast, wall on it", kLayerIgnoreRaycast, allButIgnore, "Zombie", 9.5f},
      {"everything but Ignore Raycast, wall on Default", kLayerDefault, allButIgnore, "Wall", 4.5f},
      {"a mask of neither layer", kLayerDefault, MaskOf(kLayerInteractable), nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // No frame runs between this change and the ray, so a query must use the layer the object has
    // now. A layer remembered from the last step would fail the case with the wall on Ignore
    // Raycast.
    wall->SetLayer(c.wallLayer);
    RaycastHit hit;
    // The direction has length 2, yet 4.5 is expected for the wall and not 2.25: distance is
    // measured in world units, not in multiples of the direction.
    bool found = physics.Raycast({0, 0, 0}, {0, 0, 2}, hit, c.mask);  // the direction need not be unit
    ASSERT_EQ(found, c.expected != nullptr);
    if (!found) continue;
    EXPECT_EQ(hit.HitObject()->Name(), c.expected);
    EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
    EXPECT_NEAR(hit.point.z, c.distance, 1e-4f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4f);
  }
  RaycastHit hit;
  EXPECT_FALSE(physics.Raycast({0, 0, 0}, {0, 0, 1}, hit, kAllLayers, 4.0f))
      << "the wall lies beyond the limit";
  EXPECT_FALSE(physics.Raycast({0, 0, 0}, {0, 0, 0}, hit)) << "a zero direction meets nothing";
}

TEST_F(PhysicsTest, HitRecordNamesTheBodyOfTheColliderOrElseTheCollidersObject) {
  SceneObject* zombie = Make("Zombie", {0, 0, 10});
  auto* rb = zombie->AddComponent<RigidBody>();
  rb->isKinematic = true;
  SceneObject* head = Make("Head", {0, 1.7f, 10}, kLayerHitbox, zombie);
  SphereCollider* headZone = Sphere(head, 0.2f);
  SceneObject* crate = Make("Crate", {3, 0, 10});
  BoxCollider* crateBox = Box(crate, Vec3(1.0f));
  Frames(1);

  RaycastHit hit;
  // The collider belongs to Head but the body sits on its parent. The record keeps both, and
  // HitObject prefers the body's object; for the crate below, which has no body, it falls back to
  // the collider's.
  ASSERT_TRUE(physics.Raycast({0, 1.7f, 0}, kForward, hit));
  EXPECT_EQ(hit.collider.Get(), headZone);
  EXPECT_EQ(hit.rigidBody.Get(), rb);
  EXPECT_EQ(hit.HitObject(), zombie) << "the body's object, not the head's";
  EXPECT_EQ(headZone->AttachedRigidBody(), rb);

  ASSERT_TRUE(physics.Raycast({3, 0, 0}, kForward, hit));
  EXPECT_EQ(hit.collider.Get(), crateBox);
  EXPECT_TRUE(hit.rigidBody.IsEmpty());
  EXPECT_EQ(hit.HitObject(), crate);

  // A ray that starts inside a collider passes out of it to the next one.
  Sphere(Make("Behind", {3, 0, 14}), 0.5f);
  // The ray starts at the crate's centre, and the sphere behind begins at 14 - 0.5 = 13.5. That
  // sphere was added after the last frame, so a query must also see colliders that no step has
  // handled yet.
  EXPECT_EQ(RayObject({3, 0, 10}, kForward), engine.FindByName("Behind"));
}

TEST_F(PhysicsTest, OverlapSphereMeetsEveryZoneInsideIt) {
  SceneObject* near = Zombie("Near", {0, 0, 0});
  Zombie("Far", {6, 0, 0});
  SceneObject* floor = Make("Floor", {0, 0, 0});
  floor->SetStatic(true);
  floor->AddComponent<MeshCollider>()->primitive = MeshPrimitive::Plane;
  Frames(1);
  Collider* head = near->FindChild("Head")->FindComponent<Collider>();
  Collider* body = near->FindChild("Body")->FindComponent<Collider>();

  std::vector<Collider*> found;
  // Room for 8 results is more than the queries here return, so the vector need not grow and its
  // data pointer should be the same at the end. A call that swapped in a new vector would change
  // it.
  found.reserve(8);
  const auto* storage = found.data();
  // A blast beside the zombie's chest reaches both its zones, once each.
  physics.OverlapSphere({0.5f, 1.2f, 0}, 0.6f, found);
  // The head's centre is about 0.71 away, inside 0.6 + 0.15 = 0.75, and the body's axis is 0.5
  // away, inside 0.6 + 0.3. Comparing vectors fixes the order as well, head before body.
  EXPECT_EQ(found, (std::vector<Collider*>{head, body}));
  // The floor is on the default layer too, but it lies 1.2 below a sphere of radius 0.6. The list
  // must therefore end up empty, with the two earlier results cleared.
  physics.OverlapSphere({0.5f, 1.2f, 0}, 0.6f, found, MaskOf(kLayerDefault));
  EXPECT_TRUE(found.empty()) << "the zones are on Hitbox";
  // The body's axis is 0.6 away, within 0.35 + 0.3 = 0.65, while the head is about 1.25 away and
  // the floor 0.6 below, both out of reach.
  physics.OverlapSphere({0.6f, 0.6f, 0}, 0.35f, found);
  EXPECT_EQ(found, (std::vector<Collider*>{body}));
  physics.OverlapSphere({2, 0.3f, 2}, 0.5f, found);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]->Object().Name(), "Floor");
  EXPECT_EQ(found.data(), storage) << "the caller's storage is reused";
}

TEST_F(PhysicsTest, TriggerEntryIsToldOncePerEntry) {
  SceneObject* hand = Make("Hand", {0, 1, 0});
  // The box reaches from -0.5 to 0.5 on z, so of the positions used below -5 is out, and 0 and 0.3
  // are in.
  Box(hand, Vec3(1.0f))->isTrigger = true;
  auto* handLog = hand->AddComponent<EntryRecorder>();
  SceneObject* player = Make("Player", {0, 1, -5});
  auto* rb = player->AddComponent<RigidBody>();
  rb->useGravity = false;
  SceneObject* capsuleObject = Make("Capsule", {0, 1, -5}, kLayerDefault, player);
  auto* capsule = capsuleObject->AddComponent<CapsuleCollider>();
  auto* playerLog = player->AddComponent<EntryRecorder>();
  auto* capsuleLog = capsuleObject->AddComponent<EntryRecorder>();
  // A collider with no body near the trigger: no entry without a body on one side.
  Box(Make("Post", {0.5f, 1, 0}), Vec3(0.2f));
  // The post overlaps the hand from the start, since the hand's box reaches x = 0.5, so these
  // frames would report it if no body were required.
  Frames(2);
  ASSERT_TRUE(handLog->others.empty());

  // Moves the body's object, and the capsule follows as its child. The three frames give the world
  // steps in which to find the new overlap or its end.
  auto moveTo = [&](float z) {
    player->SetPosition({0, 1, z});
    Frames(3);
  };
  moveTo(0);  // in
  ASSERT_EQ(handLog->others.size(), 1u);
  EXPECT_EQ(handLog->others[0], capsule);
  ASSERT_EQ(capsuleLog->others.size(), 1u);
  EXPECT_EQ(capsuleLog->others[0], hand->FindComponent<BoxCollider>());
  EXPECT_EQ(playerLog->others.size(), 1u) << "the body's object hears of its collider's entry";
  Frames(20);  // staying in
  EXPECT_EQ(handLog->others.size(), 1u);
  moveTo(-5);    // out
  moveTo(0.3f);  // in again
  EXPECT_EQ(handLog->others.size(), 2u);
  // The frame in between is a step without the player, so the pair has to be forgotten. The return
  // at the same place, z = 0.3, then counts as a third entry.
  player->SetActive(false);  // gone while inside, and back
  Frames(1);
  player->SetActive(true);
  Frames(2);
  EXPECT_EQ(handLog->others.size(), 3u);
  EXPECT_EQ(capsuleLog->others.size(), 3u);
  EXPECT_EQ(playerLog->others.size(), 3u);
}

// A body creeping through a packed, jostling row of triggers (a crowd's hit zones), by steps
// far smaller than the room colliders are given in the broadphase: each trigger hears of it
// once per pass, and the overlapping triggers never hear of each other.
TEST_F(PhysicsTest, ABodyCreepingThroughAPackedCrowdEntersEachZoneOncePerPass) {
  // The zones stand at x = 0 to 2.7 with centres 0.3 apart and radii adding up to 0.5, so
  // neighbours overlap throughout, even with the sway.
  constexpr int kZones = 10;
  std::vector<SceneObject*> zones;
  std::vector<EntryRecorder*> logs;
  for (int i = 0; i < kZones; ++i) {
    SceneObject* z = Make("Zone" + std::to_string(i), {0.3f * static_cast<float>(i), 1, 0}, kLayerHitbox);
    Sphere(z, 0.25f)->isTrigger = true;  // each overlaps the next
    logs.push_back(z->AddComponent<EntryRecorder>());
    zones.push_back(z);
  }
  SceneObject* player = Make("Player", {-3, 1, 0});
  auto* rb = player->AddComponent<RigidBody>();
  rb->useGravity = false;
  rb->isKinematic = true;
  auto* capsule = player->AddComponent<CapsuleCollider>();
  capsule->radius = 0.4f;
  Frames(2);

  int frame = 0;
  auto creep = [&](float from, float to) {
    // From -3 to 6 this makes about 900 steps of 0.01. The loop includes k = steps, so the body
    // ends at the target itself.
    const int steps = static_cast<int>(std::fabs(to - from) / 0.01f);
    for (int k = 0; k <= steps; ++k) {
      player->SetPosition({from + (to - from) * static_cast<float>(k) / static_cast<float>(steps), 1, 0});
      for (int i = 0; i < kZones; ++i) {  // the crowd shuffles a few millimetres
        // The phase 7 * i makes neighbours move out of step. The sway changes by at most about
        // 0.004 * 0.3 = 0.0012 a frame, well under the body's step of 0.01, so the body still
        // closes in steadily and enters a zone once a pass. A much faster sway could carry a zone
        // back and forth over the edge and make extra entries correct.
        const float sway = 0.004f * std::sin(0.3f * static_cast<float>(frame + 7 * i));
        zones[static_cast<size_t>(i)]->SetPosition({0.3f * static_cast<float>(i) + sway, 1, sway});
      }
      ++frame;
      Frames(1);
    }
  };
  // Both ends lie clear of the crowd: capsule and zone meet when their centres are within 0.4 +
  // 0.25 = 0.65, and 6 is 3.3 beyond the last zone. The body has thus left every zone before the
  // way back begins.
  creep(-3, 6);
  for (int i = 0; i < kZones; ++i) {
    ASSERT_EQ(logs[static_cast<size_t>(i)]->others.size(), 1u) << "zone " << i << " on the way there";
    EXPECT_EQ(logs[static_cast<size_t>(i)]->others[0], capsule);
  }
  creep(6, -3);
  for (int i = 0; i < kZones; ++i)
    EXPECT_EQ(logs[static_cast<size_t>(i)]->others.size(), 2u) << "zone " << i << " on the way back";
}

// Colliders are kept in the broadphase with a few centimetres of room round them: a body that
// first stops just short of a trigger, then edges into it by less than that room, still
// enters. One pair per stopping distance, far apart from each other.
TEST_F(PhysicsTest, ABodyEdgingIntoATriggerFromJustShortOfItEnters) {
  // Two radii of 0.25 touch at 0.5, so the stops leave gaps from 5 mm to 80 mm.
  const float stops[] = {0.505f, 0.51f, 0.515f, 0.52f, 0.525f, 0.53f, 0.535f, 0.54f, 0.55f, 0.56f, 0.58f};
  std::vector<EntryRecorder*> logs;
  std::vector<SceneObject*> balls;
  for (size_t i = 0; i < std::size(stops); ++i) {
    const float y = 10.0f * static_cast<float>(i);
    SceneObject* zone = Make("Zone", {0, y, 0}, kLayerHitbox);
    Sphere(zone, 0.25f)->isTrigger = true;
    logs.push_back(zone->AddComponent<EntryRecorder>());
    SceneObject* ball = Make("Ball", {stops[i], y, 0});
    auto* rb = ball->AddComponent<RigidBody>();
    rb->useGravity = false;
    rb->isKinematic = true;
    Sphere(ball, 0.25f);
    balls.push_back(ball);
  }
  // The world sees the balls at rest at their stops first. The move that follows is then a small
  // one from a known place: 8 mm from 0.505, 83 mm from 0.58.
  Frames(5);
  for (size_t i = 0; i < std::size(stops); ++i) {
    ASSERT_TRUE(logs[i]->others.empty()) << "stopped at " << stops[i];
    balls[i]->SetPosition({0.497f, 10.0f * static_cast<float>(i), 0});  // 3 mm in
  }
  Frames(3);
  for (size_t i = 0; i < std::size(stops); ++i) EXPECT_EQ(logs[i]->others.size(), 1u) << "stopped at " << stops[i];
}

TEST_F(PhysicsTest, ImpulseChangesVelocityByImpulseOverMass) {
  SceneObject* floating = Make("Floating", {0, 10, 0});
  auto* body = floating->AddComponent<RigidBody>();
  body->mass = 2;
  body->useGravity = false;
  Sphere(floating, 0.5f);
  SceneObject* falling = Make("Falling", {5, 10, 0});
  falling->AddComponent<RigidBody>();
  Frames(1);

  // The change is -4 / 2 = -2 and is read back before a frame runs, so AddImpulse must act on the
  // velocity at once.
  body->AddImpulse({0, 0, -4});
  EXPECT_NEAR(body->Velocity().z, -2.0f, 1e-5f);
  Frames(50);  // one second
  EXPECT_NEAR(floating->Position().z, -2.0f, 1e-3f);
  EXPECT_NEAR(floating->Position().y, 10.0f, 1e-5f);
  EXPECT_NEAR(body->Velocity().z, -2.0f, 1e-5f) << "no drag, no gravity: the speed stays";
  // This body has fallen for 51 steps, one before the impulse and 50 after, or 1.02 s. That gives
  // a speed near 10 and a drop of about 5.1, from 10 to about 4.9, which is below the bound of 6.
  EXPECT_NEAR(falling->FindComponent<RigidBody>()->Velocity().y, -9.81f * 51 * Time::kPhysicsStep, 1e-3f);
  EXPECT_LT(falling->Position().y, 6.0f);
}

TEST_F(PhysicsTest, BodiesRestOnMeshFloorsTheSameWayEveryRun) {
  // A run has a world and an engine of its own, the world declared first so that it is destroyed
  // last. Nothing carries over from the first run to the second.
  auto run = [](std::vector<Vec3>& track) {
    PhysicsWorld world;
    Engine e;
    e.SetService<PhysicsWorld>(&world);
    e.AddSystem(&world);
    SceneObject* floor = e.CreateObject("Floor");
    floor->SetStatic(true);
    auto* mesh = floor->AddComponent<MeshCollider>();
    mesh->vertices = {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}};
    // Both triangles wind so that cross(b - a, c - a) points up, towards the falling crate: for 0,
    // 2, 1 the edges (10, 0, 10) and (10, 0, 0) give (0, 100, 0).
    mesh->indices = {0, 2, 1, 0, 3, 2};
    SceneObject* crate = e.CreateObject("Crate");
    crate->SetPosition({0.3f, 2, 0});
    // The tilt makes the crate land on a corner and tumble, which brings changing contacts into
    // the comparison.
    crate->SetEulerAngles({20, 30, 10});
    crate->AddComponent<RigidBody>();
    crate->AddComponent<BoxCollider>();
    for (int i = 0; i < 150; ++i) {
      e.Frame(Time::kPhysicsStep);
      track.push_back(crate->Position());
    }
  };
  std::vector<Vec3> first, second;
  run(first);
  run(second);
  // The positions of all 150 frames are compared without a tolerance, so even a last-bit
  // difference fails.
  EXPECT_EQ(first, second);
  EXPECT_NEAR(first.back().y, 0.5f, 0.05f) << "the crate lies on the floor";
}

TEST_F(PhysicsTest, CollidersFollowTheirMovedObjects) {
  SceneObject* zombie = Zombie("Zombie", {0, 0, 10});
  Frames(1);
  ASSERT_EQ(RayObject({0, 1.7f, 0}, kForward), zombie->FindChild("Head"));

  zombie->SetPosition({4, 0, 10});
  Frames(1);
  // The old place must be empty as well: a collider left behind would still answer this ray.
  EXPECT_EQ(RayObject({0, 1.7f, 0}, kForward), nullptr);
  EXPECT_EQ(RayObject({4, 1.7f, 0}, kForward), zombie->FindChild("Head"));
  // A zone animated below its root.
  zombie->FindChild("Head")->SetLocalPosition({1, 1.2f, 0});
  Frames(1);
  EXPECT_EQ(RayObject({5, 1.2f, 0}, kForward), zombie->FindChild("Head"));
  // Moved in the middle of a frame, seen once synced.
  zombie->SetPosition({-4, 0, 10});
  physics.SyncTransforms();
  EXPECT_EQ(RayObject({-4, 0.9f, 0}, kForward), zombie->FindChild("Body"));
}

TEST_F(PhysicsTest, InactiveCollidersAreOutOfTheWorld) {
  SceneObject* zombie = Zombie("Zombie", {0, 0, 10});
  Frames(1);
  std::vector<Collider*> found;
  ASSERT_EQ(physics.ColliderCount(), 2u);

  zombie->SetActive(false);
  // Switching off the root must take both children's colliders out at once, since no frame runs
  // before this count or the queries below.
  EXPECT_EQ(physics.ColliderCount(), 0u);
  EXPECT_EQ(RayObject({0, 1.7f, 0}, kForward), nullptr);
  physics.OverlapSphere({0, 1, 10}, 2, found);
  EXPECT_TRUE(found.empty());

  zombie->SetActive(true);
  EXPECT_EQ(RayObject({0, 1.7f, 0}, kForward), zombie->FindChild("Head"));
  zombie->FindChild("Head")->FindComponent<Collider>()->SetEnabled(false);
  EXPECT_EQ(RayObject({0, 1.7f, 0}, kForward), nullptr) << "a disabled collider is out too";
}

TEST_F(PhysicsTest, BadShapesAreReportedAndLeftOut) {
  struct Case {
    const char* what;
    void (*setUp)(SceneObject&);
    const char* message;
  };
  const Case cases[] = {
      {"negative radius", [](SceneObject& o) { o.AddComponent<SphereCollider>()->radius = -1; },
       "SphereCollider on Bad: radius must be finite and not negative"},
      {"negative size",
       [](SceneObject& o) {
         o.AddComponent<BoxCollider>()->size = {1, -2, 1};
       },
       "BoxCollider on Bad: size must be finite and not negative"},
      {"indices not in threes",
       [](SceneObject& o) {
         auto* m = o.AddComponent<MeshCollider>();
         m->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
         m->indices = {0, 1};
       },
       "indices hold 2 values, not a multiple of 3"},
      {"index out of range",
       [](SceneObject& o) {
         auto* m = o.AddComponent<MeshCollider>();
         m->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
         // Three vertices allow the indices 0 to 2, so the 3 in the last slot is the first value
         // out of range.
         m->indices = {0, 1, 3};
       },
       "MeshCollider on Bad: indices[2] = 3 is outside the 3 vertices"},
      {"no triangles", [](SceneObject& o) { o.AddComponent<MeshCollider>(); },
       "no primitive and no triangles"},
      {"primitive and triangles",
       [](SceneObject& o) {
         auto* m = o.AddComponent<MeshCollider>();
         m->primitive = MeshPrimitive::Box;
         // One vertex next to a primitive already makes the source of the shape ambiguous, so it
         // is refused even though there are no indices.
         m->vertices = {{0, 0, 0}};
       },
       "either a primitive or vertices and indices"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LogCapture log;
    SceneObject* bad = engine.CreateObject("Bad");
    c.setUp(*bad);
    Frames(1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, c.message)) << (log.Lines().empty() ? "" : log.Lines()[0].text);
    EXPECT_EQ(physics.ColliderCount(), 0u);
    EXPECT_FALSE(bad->FindComponent<Collider>()->InWorld());
    engine.Destroy(bad);
  }
  LogCapture log;
  auto* rb = engine.CreateObject("Weightless")->AddComponent<RigidBody>();
  // Velocity changes by impulse over mass, which a zero would make a division by zero. Unlike a
  // bad shape, this does not put the component out of use: the body goes on with mass 1.
  rb->mass = 0;
  Frames(1);
  EXPECT_TRUE(
      log.Contains(LogLevel::Error, "RigidBody on Weightless: mass 0.000000 must be above 0; using 1"));
}

TEST(PhysicsWithoutWorld, CollidersSayTheEngineHasNoPhysicsWorld) {
  LogCapture log;
  Engine engine;
  SceneObject* o = engine.CreateObject("Lonely");
  o->AddComponent<SphereCollider>();
  o->AddComponent<RigidBody>()->AddImpulse({1, 0, 0});
  engine.Frame(Time::kPhysicsStep);
  // Two messages are expected for two components. Whichever call reports the missing world, it
  // must not be repeated at the impulse or in the frame.
  EXPECT_EQ(log.Count(LogLevel::Error, "the engine has no physics world"), 2);
}

TEST(ColliderTriangles, EveryTriangleFacesOutOfItsSolid) {
  struct Case {
    const char* what;
    Collider* (*make)(SceneObject&);
  };
  const Case cases[] = {
      {"box", [](SceneObject& o) -> Collider* { return o.AddComponent<BoxCollider>(); }},
      {"sphere", [](SceneObject& o) -> Collider* { return o.AddComponent<SphereCollider>(); }},
      {"capsule along x",
       [](SceneObject& o) -> Collider* {
         auto* c = o.AddComponent<CapsuleCollider>();
         c->direction = Axis::X;
         return c;
       }},
      {"cylinder mesh",
       [](SceneObject& o) -> Collider* {
         auto* c = o.AddComponent<MeshCollider>();
         c->primitive = MeshPrimitive::Cylinder;
         return c;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Engine engine;
    SceneObject* o = engine.CreateObject("Solid");
    o->SetPosition({3, 1, -2});
    // A negative scale on one axis turns the winding of triangles around, so a collider has to
    // swap it back for its faces to stay outward.
    o->SetLocalScale({2, 1, -1});  // mirrored on z
    LogCapture quiet;
    Collider* collider = c.make(*o);
    collider->center = {0.5f, 0, 0};
    std::vector<Vec3> vertices;
    std::vector<int> indices;
    collider->AppendWorldTriangles(vertices, indices);
    // 36 indices are 12 triangles, two for each face of a box. The bound also keeps the loop below
    // from passing on an empty list.
    ASSERT_GE(indices.size(), 36u);
    // The centre is local, so it goes through the object's scale: 3 + 2 * 0.5 = 4 on x gives the
    // world point (4, 1, -2).
    Vec3 middle = o->TransformPoint(collider->center);
    for (size_t i = 0; i < indices.size(); i += 3) {
      Vec3 a = vertices[static_cast<size_t>(indices[i])], b = vertices[static_cast<size_t>(indices[i + 1])],
           d = vertices[static_cast<size_t>(indices[i + 2])];
      // The cross product is the triangle's normal, and the other vector runs from the middle of
      // the solid to the triangle. In a convex solid a positive dot product means that the normal
      // points outward; a triangle without area gives 0 and fails too.
      EXPECT_GT(glm::dot(glm::cross(b - a, d - a), (a + b + d) / 3.0f - middle), 0) << "triangle " << i / 3;
    }
  }
  Engine engine;
  LogCapture quiet;
  auto* trigger = engine.CreateObject("Trigger")->AddComponent<BoxCollider>();
  trigger->isTrigger = true;
  std::vector<Vec3> vertices;
  std::vector<int> indices;
  trigger->AppendWorldTriangles(vertices, indices);
  EXPECT_TRUE(indices.empty()) << "triggers are not solid";
}

// The exact ray tests against a march along the ray, for random rays at a box, a sphere
// and a capsule placed at an angle.
TEST(ShapeRays, MatchTheFirstPointInsideTheVolume) {
  using detail::WorldVolume;
  Random random(3);
  glm::mat3 tilted = glm::mat3_cast(EulerDegrees(30, 40, 10));
  WorldVolume box;
  box.kind = WorldVolume::Kind::Box;
  box.axes = tilted;
  box.halfSize = {0.5f, 1.0f, 0.25f};
  WorldVolume sphere;
  sphere.kind = WorldVolume::Kind::Sphere;
  sphere.radius = 0.7f;
  WorldVolume capsule;
  capsule.kind = WorldVolume::Kind::Capsule;
  capsule.radius = 0.3f;
  // Both ends are turned by the same rotation as the box, so segmentB also lies along the box's y
  // axis, and the rays aimed at that line serve both shapes.
  capsule.segmentA = tilted * Vec3(0, -0.5f, 0);
  capsule.segmentB = tilted * Vec3(0, 0.5f, 0);
  const WorldVolume* volumes[] = {&box, &sphere, &capsule};
  constexpr float kStep = 0.002f;
  for (const WorldVolume* v : volumes) {
    SCOPED_TRACE(static_cast<int>(v->kind));
    // Counted so that the test cannot pass with rays that nearly all miss.
    int hits = 0;
    for (int i = 0; i < 300; ++i) {
      Vec3 origin(random.Range(-3.0f, 3.0f), random.Range(-3.0f, 3.0f), random.Range(-3.0f, 3.0f));
      // Aim near the volume, or along its axis for some, so that caps and edges are met.
      Vec3 target =
          i % 10 == 0 ? capsule.segmentB * random.Range(-3.0f, 3.0f)
                      : Vec3(random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f));
      Vec3 dir = glm::normalize(target - origin);
      float expected = -1;
      // A sphere of radius 0 is a point, so this call asks whether the origin lies in the volume.
      bool startsInside = detail::SphereMeetsVolume(origin, 0, *v);
      // The march covers 8 units: an origin is at most about 5.2 from the centre and a box corner
      // about 1.15, so the far side is in range. It stops at the first sample inside, up to one
      // step past the true surface.
      for (float t = 0; t < 8 && !startsInside; t += kStep)
        if (detail::SphereMeetsVolume(origin + dir * t, 0, *v)) {
          expected = t;
          break;
        }
      float distance = 0;
      Vec3 normal;
      bool hit = detail::RayVolume(origin, dir, *v, 100, distance, normal);
      if (startsInside) {
        EXPECT_FALSE(hit) << "a ray from inside meets nothing";
        continue;
      }
      ASSERT_EQ(hit, expected >= 0) << "ray " << i;
      if (!hit) continue;
      ++hits;
      // The march lags behind the surface by up to 0.002, and the tolerance of 0.004 leaves as
      // much again for rounding.
      EXPECT_NEAR(distance, expected, 2 * kStep) << "ray " << i;
      EXPECT_NEAR(glm::length(normal), 1.0f, 1e-4f);
      // A ray that only grazes the surface has a normal at a right angle to it, so a value a hair
      // above 0 is accepted.
      EXPECT_LT(glm::dot(normal, dir), 1e-4f) << "the normal faces the ray";
    }
    EXPECT_GT(hits, 50);
  }
}

}  // namespace
}  // namespace engine
