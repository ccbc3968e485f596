#pragma once
// Articulated figures: a body of primitives (head, torso, pelvis, two-part arms and legs,
// glowing eyes) posed every frame from its object's animation state. It is how the renderer
// draws a character without meshes: a FigureRenderer on a model object, next to its
// Animator.
//
// A figure stands in for its object's model: the mesh renderers on its object and below it
// (hit zones, stand-in shapes) are not drawn while it is active.
//
// The pose follows the Animator's current state by name: a state whose name holds "attack"
// swings the arms, "hit", "flinch", "react" or "damage" flinches, "die", "death", "dead" or
// "fall" falls over the state's normalised time and stays down; "idle" stands; anything else
// walks. The walk's stride and cadence follow the animator parameter the figure's
// description names (the stride is the parameter's value, or its square root).
//
// What a figure looks like and how it moves is a description (FigureDescription): its
// height, bulk and colours, standing or prone, its lean, arm and leg swings, its attack's
// keys and its cadence. The descriptions are content: `<content>/figures/<name>.json`, one
// file a description, read once per process (FigureLibrary); a FigureRenderer names one
// by its `build`.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/Math.h"
#include "engine/render/Primitives.h"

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
  float velocity = 0;   // the stride parameter's value (0 stands, 1 strides out)
};

// A key of a swing over a state's normalised time: at `t`, `degrees`.
using FigureKey = std::pair<float, float>;

// How a figure looks and moves. Angles are in degrees; arm and leg pitches swing forward
// when negative. A walk's swing `w` runs from -1 to 1 and back once a cycle, opposite on
// the two sides.
struct FigureDescription {
  std::string name;
  std::string file;     // where it was read from
  float height = 1.8f;  // standing height
  float bulk = 1;       // breadth
  Color skin{0.6f, 0.6f, 0.6f, 1};
  Color shirt{0.5f, 0.5f, 0.5f, 1};
  Color trousers{0.3f, 0.3f, 0.3f, 1};
  Color eyes{1, 1, 1, 1};
  bool prone = false;  // on its belly (falls by flattening out) or standing (falls backwards)
  // The walk: the animator's float parameter that drives it, read as the stride itself or
  // its square root (a parameter that holds the squared ratio of the speed to the top speed).
  std::string strideParameter;
  bool strideSqrt = true;
  float cyclesPerSecond = 0.9f;  // walk cycles a second at full stride
  float lean = 8;                // the torso's forward lean
  float headRoll = 0;
  float headTilt = 0;  // the head bent down from the torso
  float bob = 0.03f;   // how far a standing figure rises with each step, at full stride
  // Legs: pitch = legRest - legSwing * stride * w; knee = kneeRest + kneeBend * (the leg's swing).
  float legSwing = 0.5f;
  float legRest = 0;
  float kneeBend = 1.2f;
  float kneeRest = 5;
  // Arms: pitch = armRest + (armSwing * max(stride, armSwingFloor) + armSwingPerLeg * legSwing * stride) * w.
  float armRest = -80;
  float armSwing = 0;
  float armSwingFloor = 1;
  float armSwingPerLeg = 0;
  float elbow = -10;
  // The attack over the state's time: the arms' pitch and the lean added to the torso.
  std::vector<FigureKey> attackArms{{0, -80}, {0.35f, -165}, {0.6f, -25}, {1, -80}};
  std::vector<FigureKey> attackLean{{0, 0}, {0.35f, -12}, {0.6f, 22}, {1, 0}};
  float shadowScale = 1;  // the soft shadow's size, 1 for a standing figure's own
};

// Reads a description from its file's text through the one reader; false with
// "<file>: <field>: <what>" ("Upright.json: attackArms[1]: expects a key [t, degrees] ...").
bool ReadFigureDescription(std::string_view json, const std::string& file, FigureDescription& out,
                           std::string& error);

// The descriptions of a folder, by name.
class FigureLibrary {
 public:
  // Reads every `<name>.json` of `dir`; each broken file is an error line in the log and
  // left out. Gives how many were read.
  int LoadFolder(const std::string& dir);
  bool AddFromText(std::string_view name, std::string_view json, const std::string& file, std::string& error);
  const FigureDescription* Find(std::string_view name) const;
  const std::vector<FigureDescription>& Figures() const { return figures_; }
  std::string Names() const;  // "Crawling, Lean, Upright"

  // The library of a folder, read the first time it is asked for and kept for the process.
  static const FigureLibrary& ForFolder(const std::string& dir);

 private:
  std::vector<FigureDescription> figures_;  // sorted by name
};

struct FigureStyle {
  const FigureDescription* figure = nullptr;  // never null once made by StyleOf
  float height = 1.8f;                        // standing height
  float bulk = 1;                             // breadth, 1 is the description's own
  Color skin;
  Color shirt;
  Color trousers;
  Color eyes;
};

// The description's own style.
FigureStyle StyleOf(const FigureDescription& figure);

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

// How far the legs swing, 0..1, for a value of the figure's stride parameter; the walk
// cycle moves on at that much of the description's cycles a second.
float StrideOf(const FigureDescription& figure, float value);

class Animator;

class FigureRenderer : public Component {
 public:
  std::string build;  // the name of a figure description; none draws a plain figure
  float height = 1.8f;
  float bulk = 1;
  // Left fully transparent (alpha 0), a colour is the description's own.
  Color skinColor{0, 0, 0, 0};
  Color shirtColor{0, 0, 0, 0};
  Color trousersColor{0, 0, 0, 0};
  Color eyeColor{0, 0, 0, 0};

  void OnCreate() override;
  void OnActivate() override;
  void OnDeactivate() override;
  void OnDestroy() override;

  // The description `build` names: from the engine's FigureLibrary service, else from the
  // content folder's `figures`; an unknown name is an error line (once) and a plain figure.
  const FigureDescription& Description() const;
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
  mutable const FigureDescription* description_ = nullptr;
  mutable std::string describedBuild_;  // the build description_ was found for
  mutable int strideParameterId_ = 0;
};

}  // namespace engine
