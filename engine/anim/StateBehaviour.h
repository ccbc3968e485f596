#pragma once
// State behaviours: code attached to a state of an animation controller by name. Every
// animator makes its own instance of each behaviour its controller names, and tells it when
// the state is entered, on every update while it is the current state, and when it is left.
//
//   class ReloadBehavior : public engine::StateBehaviour {
//    public:
//     void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo&) override;
//   };
//   BACKLINE_STATE_BEHAVIOUR(ReloadBehavior);  // in the .cpp; the name is what a controller writes

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/core/Registry.h"

namespace engine {

class Animator;

// What a behaviour is told about the state it sits on.
struct AnimatorStateInfo {
  std::string_view name;
  std::string_view clip;
  int index = -1;  // in the controller's states
  float length = 0;
  bool loop = false;
  float speed = 1;
  double normalisedTime = 0;  // since the state was entered; 1.5 is half-way through a second loop
  bool IsName(std::string_view other) const { return name == other; }
};

class StateBehaviour {
 public:
  virtual ~StateBehaviour() = default;
  virtual void OnStateEnter(Animator& /*animator*/, const AnimatorStateInfo& /*state*/) {}
  virtual void OnStateUpdate(Animator& /*animator*/, const AnimatorStateInfo& /*state*/) {}
  virtual void OnStateExit(Animator& /*animator*/, const AnimatorStateInfo& /*state*/) {}
};

class StateBehaviourRegistry {
 public:
  using Factory = std::unique_ptr<StateBehaviour> (*)();
  static StateBehaviourRegistry& Main();

  // False (and an error in the log) when the name is taken already; the first one stays.
  bool Add(std::string_view name, Factory factory);
  bool Has(std::string_view name) const { return Find(name) != nullptr; }
  Factory Find(std::string_view name) const;
  // A new instance; nullptr for a name no one registered.
  std::unique_ptr<StateBehaviour> Create(std::string_view name) const;

 private:
  std::unordered_map<std::string, Factory> factories_;
};

}  // namespace engine

// Registers a state behaviour type under its class name (without namespaces).
#define BACKLINE_STATE_BEHAVIOUR(T)                                               \
  [[maybe_unused]] static const bool BACKLINE_CAT(backlineBehaviour_, __LINE__) = \
      ::engine::StateBehaviourRegistry::Main().Add(                               \
          ::engine::ShortTypeName(#T), [] { return std::unique_ptr<::engine::StateBehaviour>(new T()); })
