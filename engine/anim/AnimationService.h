#pragma once
// The animation service: the controllers of content/animation, loaded on first use and shared
// by name, and the frame hook that advances every animator once per frame, after the per-frame
// steps, delayed calls and routines, in the order the animators were created. Scaled animators
// take the frame's scaled step (they stand still while the time scale is 0); unscaled ones take
// the unscaled step.
//
//   engine::AnimationService animation;      // declared before the engine: it outlives it
//   animation.Open(contentDir + "/animation", error);
//   engine.SetService<engine::AnimationService>(&animation);
//   engine.AddSystem(&animation);

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationController.h"
#include "engine/core/Engine.h"

namespace engine {

class Animator;

class AnimationService final : public System {
 public:
  // After the physics world's hooks, before the cameras and the audio output.
  static constexpr int kOrder = 200;

  AnimationService() = default;
  AnimationService(const AnimationService&) = delete;
  AnimationService& operator=(const AnimationService&) = delete;

  // Indexes the controller files (*.json) of a folder; false with a message when it cannot be
  // read. Files are read when a controller is first asked for.
  bool Open(const std::string& directory, std::string& error);
  // Adds a controller from JSON text under a name (tests and tools); `label` names it in messages.
  bool AddFromText(const std::string& name, std::string_view json, const std::string& label,
                   std::string& error);
  // A controller by name, read on first use; nullptr and a message for an unknown or broken one.
  AnimationControllerPtr Find(std::string_view name, std::string& error);
  // Reads every indexed file; false with the messages of the broken ones.
  bool LoadAll(std::string& error);
  std::vector<std::string> Names() const;  // sorted

  int Order() const override { return kOrder; }
  void OnFrameLate(Engine& engine) override;

  // Used by animators.
  void Add(Animator& animator);
  void Remove(Animator& animator);
  size_t AnimatorCount() const { return animators_.size() - removed_; }

 private:
  struct Entry {
    std::string path;  // empty for controllers given as text
    AnimationControllerPtr controller;
    std::string error;  // a broken file is read once
  };
  std::map<std::string, Entry, std::less<>> entries_;
  std::vector<Animator*> animators_;  // creation order; nullptr once removed during an update
  size_t removed_ = 0;
  bool updating_ = false;
};

}  // namespace engine
