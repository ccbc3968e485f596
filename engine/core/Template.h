#pragma once
// A template: an object tree described once (in its own file) and built on demand,
// for scene instances and for clones made at run time.

#include <string>

namespace engine {

class Engine;
class Scene;
class SceneObject;

class Template {
 public:
  virtual ~Template() = default;
  const std::string& Name() const { return name_; }
  // Builds the tree, inactive to the lifecycle, under `parent` (or as a root of `scene`).
  // References inside the template are resolved against the new tree.
  virtual SceneObject* Build(Engine& engine, Scene& scene, SceneObject* parent, std::string& error) const = 0;

 protected:
  explicit Template(std::string name) : name_(std::move(name)) {}

 private:
  std::string name_;
};

}  // namespace engine
