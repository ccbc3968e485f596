#pragma once
// A loaded scene: its name and its root objects.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Engine;
class SceneObject;

class Scene {
 public:
  Scene(Engine& engine, std::string name);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& Name() const { return name_; }
  Engine& GetEngine() const { return *engine_; }
  size_t RootCount() const { return roots_.size(); }
  SceneObject* Root(size_t index) const { return index < roots_.size() ? roots_[index].get() : nullptr; }
  // An object by its path from a root ("Player/Camera").
  SceneObject* FindByPath(std::string_view path) const;
  // Whether the lifecycle has been started for this scene.
  bool IsAlive() const { return alive_; }

 private:
  friend class Engine;
  friend class SceneObject;
  Engine* engine_;
  std::string name_;
  std::vector<std::unique_ptr<SceneObject>> roots_;
  bool alive_ = false;
};

}  // namespace engine
