/*
 * Owns a scene's root objects and finds an object by its path from them.
 */
#include "engine/core/Scene.h"

#include "engine/core/SceneObject.h"

namespace engine {

Scene::Scene(Engine& engine, std::string name) : engine_(&engine), name_(std::move(name)) {}

Scene::~Scene() { roots_.clear(); }

SceneObject* Scene::FindByPath(std::string_view path) const {
  auto slash = path.find('/');
  std::string_view rootName = path.substr(0, slash);
  for (const auto& root : roots_) {
    if (root->IsDestroyed() || root->Name() != rootName) continue;
    if (slash == std::string_view::npos) return root.get();
    // Roots may share a name, so one that lacks the rest of the path doesn't end the search.
    if (SceneObject* found = root->FindChild(path.substr(slash + 1))) return found;
  }
  return nullptr;
}

}  // namespace engine
