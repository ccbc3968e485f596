/*
 * Maps names to animation controllers and moves the registered animators forward once a frame.
 * Open records just names and paths; Find reads a file when its name is first asked for and keeps
 * either the controller or the error message. OnFrameLate walks the animator list while the calls
 * it makes may add or remove animators, so Remove leaves a null in the list while updating_ is set
 * and removed_ counts these gaps until the walk ends.
 */
#include "engine/anim/AnimationService.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/anim/Animator.h"
#include "engine/core/SceneObject.h"

namespace engine {

bool AnimationService::Open(const std::string& directory, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_directory(directory, ec)) {
    error = directory + ": is not a folder that can be read";
    return false;
  }
  fs::directory_iterator it(directory, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    const fs::path& path = it->path();
    if (path.extension() != ".json" || !it->is_regular_file(ec)) continue;
    // The stem is the name, so zombie.json is found as "zombie". Indexing a name again replaces
    // its entry, and the next Find reads the file afresh.
    Entry& entry = entries_[path.stem().string()];
    entry = Entry{path.string(), nullptr, {}};
  }
  if (ec) {
    error = directory + ": " + ec.message();
    return false;
  }
  return true;
}

bool AnimationService::AddFromText(const std::string& name, std::string_view json, const std::string& label,
                                   std::string& error) {
  AnimationControllerPtr controller = AnimationController::FromText(name, json, label, error);
  if (controller == nullptr) return false;
  // The controller is already present, so Find never tries to load from the empty path.
  entries_[name] = Entry{{}, std::move(controller), {}};
  return true;
}

AnimationControllerPtr AnimationService::Find(std::string_view name, std::string& error) {
  auto it = entries_.find(name);
  if (it == entries_.end()) {
    error = "no animation controller named \"" + std::string(name) + "\"";
    if (entries_.empty()) {
      error += " (no controllers are loaded)";
    } else {
      error += " (there are:";
      for (const auto& [known, entry] : entries_) error += " " + known;
      error += ")";
    }
    return nullptr;
  }
  Entry& entry = it->second;
  // No controller and no error together mean the file was not tried yet. After a failure the kept
  // message is given again without another read.
  if (entry.controller == nullptr && entry.error.empty()) {
    entry.controller = AnimationController::Load(entry.path, entry.error);
  }
  if (entry.controller == nullptr) error = entry.error;
  return entry.controller;
}

bool AnimationService::LoadAll(std::string& error) {
  error.clear();
  for (const auto& [name, entry] : entries_) {
    std::string one;
    if (Find(name, one) == nullptr) error += (error.empty() ? "" : "\n") + one;
  }
  return error.empty();
}

std::vector<std::string> AnimationService::Names() const {
  std::vector<std::string> names;
  for (const auto& [name, entry] : entries_) names.push_back(name);
  return names;
}

void AnimationService::OnFrameLate(Engine& engine) {
  const Time& time = engine.GetTime();
  updating_ = true;
  // Animators created by what an update calls join from the next frame.
  const size_t count = animators_.size();
  // An index is used because Add may reallocate the vector during the walk.
  for (size_t i = 0; i < count; ++i) {
    Animator* animator = animators_[i];
    // The list may hold animators of another engine; those are left alone here.
    if (animator == nullptr || !animator->ActiveAndEnabled() || &animator->GetEngine() != &engine) continue;
    animator->Advance(animator->updateMode == AnimatorUpdateMode::Unscaled ? time.unscaledDeltaTime
                                                                           : time.deltaTime);
  }
  updating_ = false;
  if (removed_ > 0) {
    animators_.erase(std::remove(animators_.begin(), animators_.end(), nullptr), animators_.end());
    removed_ = 0;
  }
}

void AnimationService::Add(Animator& animator) {
  if (std::find(animators_.begin(), animators_.end(), &animator) == animators_.end())
    animators_.push_back(&animator);
}

void AnimationService::Remove(Animator& animator) {
  auto it = std::find(animators_.begin(), animators_.end(), &animator);
  if (it == animators_.end()) return;
  // Erasing now would shift the later animators down, and the walk in OnFrameLate would skip one.
  if (updating_) {
    *it = nullptr;
    ++removed_;
  } else {
    animators_.erase(it);
  }
}

}  // namespace engine
