#pragma once
// The animation state machine component. It runs one controller (named by the `controller`
// field, resolved through the AnimationService when the component is created): it keeps the
// parameters, the current state and its normalised time, takes transitions, fires clip events
// as operations on the components of its object and tells the state behaviours. The
// AnimationService advances every animator once per frame, after the per-frame steps; the
// renderer poses models from CurrentStateInfo() and, during a cross-fade, BlendingFromInfo().
//
//   auto* anim = zombie->AddComponent<engine::Animator>();
//   anim->SetController("zombie");
//   static const int velocity = engine::Animator::ParameterId("Velocity");
//   anim->SetFloat(velocity, 0.8f);
//   anim->SetTrigger("Attack");

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationController.h"
#include "engine/anim/StateBehaviour.h"
#include "engine/core/Component.h"
#include "engine/core/FieldCodec.h"

namespace engine {

class AnimationService;

enum class AnimatorUpdateMode { Scaled, Unscaled };

class Animator : public Component {
 public:
  // Fields a designer sets.
  std::string controller;  // the controller's name: its file name in content/animation without ".json"
  AnimatorUpdateMode updateMode = AnimatorUpdateMode::Scaled;
  float speed = 1;  // multiplies every state's speed; below 0 counts as 0

  Animator();
  ~Animator() override;

  static int ParameterId(std::string_view name) { return AnimationParameterId(name); }

  // Replaces the controller by the named one (the field follows); the animator starts over in
  // the default state. False, with an error naming this object, for an unknown or broken one.
  bool SetController(std::string_view name);
  bool HasController() const { return controller_ != nullptr; }
  const AnimationController* Controller() const { return controller_.get(); }

  // Parameters, by name or by ParameterId. An unknown name, or one of another type, is warned
  // about once per controller and ignored; getters then give 0 or false.
  void SetFloat(std::string_view name, float value);
  void SetFloat(int id, float value);
  float GetFloat(std::string_view name) const;
  float GetFloat(int id) const;
  void SetInteger(std::string_view name, int value);
  void SetInteger(int id, int value);
  int GetInteger(std::string_view name) const;
  int GetInteger(int id) const;
  void SetBool(std::string_view name, bool value);
  void SetBool(int id, bool value);
  bool GetBool(std::string_view name) const;
  bool GetBool(int id) const;
  // A trigger stays set until a transition that tests it is taken, or until it is reset.
  void SetTrigger(std::string_view name);
  void SetTrigger(int id);
  void ResetTrigger(std::string_view name);
  void ResetTrigger(int id);
  bool IsTriggerSet(std::string_view name) const;
  bool IsTriggerSet(int id) const;

  // The current state ("" without a controller) and its normalised time since it was entered
  // (it goes past 1: the integer part counts loops, and a state that does not loop holds its
  // last pose). ClipPosition() is the point of the clip to pose, in [0, 1].
  std::string_view CurrentState() const;
  bool IsInState(std::string_view name) const { return HasController() && CurrentState() == name; }
  double NormalisedTime() const { return time_; }
  float ClipPosition() const;
  AnimatorStateInfo CurrentStateInfo() const;

  // A transition with a duration keeps the state it left readable for that long, still
  // advancing its time; its weight falls from 1 to 0 (BlendWeight is the current state's).
  bool IsBlending() const { return blendFrom_ >= 0; }
  std::string_view BlendingFrom() const;
  AnimatorStateInfo BlendingFromInfo() const;
  float BlendWeight() const;

  // Enters the named state at a normalised time at the start of the animator's next update
  // (this frame's, when called from a per-frame step): the state it leaves is told so first,
  // even when it is the same one. An unknown name is an error and changes nothing.
  void Play(std::string_view state, float normalisedTime = 0);
  // Restarts the current state at a normalised time, in the same way.
  void Restart(float normalisedTime);

  // Moves the state machine on by `dt` seconds of its clock (the AnimationService calls it;
  // tools may too). Nothing happens for dt <= 0, on an inactive animator or without a controller.
  void Advance(float dt);

 protected:
  void OnCreate() override;
  void OnDeactivate() override;
  void OnDestroy() override;

 private:
  struct Slot {
    float number = 0;
    int integer = 0;
    bool flag = false;
  };
  int Param(std::string_view name, ParameterType want) const;
  int ParamById(int id, ParameterType want) const;
  void Report(int index, std::string_view name, ParameterType want) const;
  bool Resolve(std::string_view name);
  void BuildBehaviours();
  void Reset();
  // The steps of an update. Each gives false once what it called stopped this update (the
  // animator was deactivated, destroyed or given another controller): `run` is the
  // generation the update began with.
  bool Running(std::uint32_t run) const;
  bool Enter(int state, double normalisedTime, std::uint32_t run);
  bool Conditions(const AnimationTransition& t) const;
  void TryTransitions(std::uint32_t run);
  void Take(const AnimationTransition& t, std::uint32_t run);
  bool FireEvents(double from, double to, bool includeFrom, std::uint32_t run);
  bool Dispatch(int eventIndex, std::uint32_t run);
  bool TellBehaviours(int step, std::uint32_t run);
  AnimatorStateInfo InfoOf(int state, double time) const;

  AnimationService* service_ = nullptr;
  AnimationControllerPtr controller_;
  std::vector<Slot> slots_;
  // Behaviour instances of every state, and where each state's run starts (one past: next).
  std::vector<std::unique_ptr<StateBehaviour>> behaviours_;
  std::vector<int> behaviourStart_;
  int state_ = -1;
  double time_ = 0;
  bool entered_ = false;  // the state's entry (behaviours, events at its entry time) happened
  int pendingState_ = -1;
  double pendingTime_ = 0;
  int blendFrom_ = -1;
  double blendFromTime_ = 0;
  float blendElapsed_ = 0;
  float blendDuration_ = 0;
  std::uint32_t generation_ = 0;  // bumped by every reset and change of controller
};

}  // namespace engine

BACKLINE_ENUM_NAMES(engine::AnimatorUpdateMode, "Scaled", "Unscaled");
