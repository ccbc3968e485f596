#pragma once
// Articulated figures: a body of primitives (head, torso, pelvis, two-part arms and legs,
// glowing eyes) posed every frame from its object's animation state. It is how the renderer
// draws a character without meshes: the walkers, runners and crawlers of the arena carry a
// FigureRenderer on their model object, next to its Animator.
//
// A figure stands in for its object's model: the mesh renderers on its object and below it
// (hit zones, stand-in shapes) are not drawn while it is active.
//
// The pose follows the Animator's current state by name: a state whose name holds "attack"
// swings the arms, "hit", "flinch", "react" or "damage" flinches, "die", "death", "dead" or
// "fall" falls over the state's normalised time and stays down; "idle" stands; anything else
// walks. The walk's stride and cadence follow the "Velocity" parameter, the squared ratio of
// the speed to the top speed (0 stands, 1 strides out at the build's full cadence).
//
// The three builds differ in shape (upright and broad with its arms reaching forward; lean,
// bent forward and pumping its arms; crawling on its belly) and, unless their colours are
// set, in colours picked to stay apart for colour-blind players of every kind: sky blue,
// yellow and vermilion of one safe palette, also far apart in lightness.

#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/Math.h"
#include "engine/render/Primitives.h"

namespace engine {

enum class FigureBuild { Upright, Lean, Crawling };

}  // namespace engine

BACKLINE_ENUM_NAMES(engine::FigureBuild, "Upright", "Lean", "Crawling");

namespace engine {

enum class FigureAction { Idle, Walk, Attack, Flinch, Fall };

const char* FigureActionName(FigureAction action);
// The action a state name stands for (see above).
FigureAction ActionForState(std::string_view stateName, float velocity);

// What the figure is doing now.
struct FigureMotion {
  FigureAction action = FigureAction::Idle;
  float stateTime = 0;  // the state's normalised time (0 at its start, 1 at its end, on past 1 when it loops)
  float walkPhase = 0;  // walk cycles done, fractional part is the cycle's progress
  float velocity = 0;   // the "Velocity" parameter: (speed / top speed) squared
};

struct FigureStyle {
  FigureBuild build = FigureBuild::Upright;
  float height = 1.8f;  // standing height
  float bulk = 1;       // breadth, 1 is the build's own
  Color skin;
  Color shirt;
  Color trousers;
  Color eyes;
};

// The default colours of a build.
FigureStyle DefaultStyle(FigureBuild build);

// One primitive of a posed figure, in the figure object's local space (feet at the origin,
// facing +z).
struct FigurePart {
  Shape shape = Shape::Box;
  Mat4 transform{1.0f};
  Color color;
  bool emissive = false;
};

// The parts of the figure in this pose, appended to `out` (allocates nothing once `out` has
// room: thirteen parts).
void PoseFigure(const FigureStyle& style, const FigureMotion& motion, std::vector<FigurePart>& out);
inline constexpr int kFigurePartCount = 13;

// Walk cycles a second at full speed; slower walks take sqrt(Velocity) of it.
float CyclesPerSecond(FigureBuild build);
// How far the legs swing, 0..1, for a "Velocity" value.
float StrideOf(float velocity);

class Animator;

class FigureRenderer : public Component {
 public:
  FigureBuild build = FigureBuild::Upright;
  float height = 1.8f;
  float bulk = 1;
  // Left fully transparent (alpha 0), a colour is the build's own.
  Color skinColor{0, 0, 0, 0};
  Color shirtColor{0, 0, 0, 0};
  Color trousersColor{0, 0, 0, 0};
  Color eyeColor{0, 0, 0, 0};

  void OnCreate() override;
  void OnActivate() override;
  void OnDeactivate() override;
  void OnDestroy() override;

  FigureStyle Style() const;
  // Reads the animation state and moves the walk cycle on by `dt` seconds.
  void Advance(float dt);
  const FigureMotion& Motion() const { return motion_; }
  // Sets the motion by hand (tests, tools, figures without an Animator).
  void SetMotion(const FigureMotion& motion) { motion_ = motion; }

  // The active figures of every engine, in activation order.
  static const std::vector<FigureRenderer*>& Active();

 private:
  FigureMotion motion_;
  Animator* animator_ = nullptr;
};

}  // namespace engine
