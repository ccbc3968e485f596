/*
 * Keeps the process-wide table from behaviour names to factory functions; Create looks a name up
 * through Find and calls what it gets, so each call gives a separate instance.
 */
#include "engine/anim/StateBehaviour.h"

#include "engine/core/Log.h"

namespace engine {

// Built on the first call, so registrations from static initialisers work in whatever order the
// .cpp files are initialised.
StateBehaviourRegistry& StateBehaviourRegistry::Main() {
  static StateBehaviourRegistry registry;
  return registry;
}

bool StateBehaviourRegistry::Add(std::string_view name, Factory factory) {
  if (name.empty() || factory == nullptr) return false;
  if (!factories_.emplace(std::string(name), factory).second) {
    Log::Main().Error("state behaviour \"" + std::string(name) +
                      "\" is registered twice; the first one stays");
    return false;
  }
  return true;
}

StateBehaviourRegistry::Factory StateBehaviourRegistry::Find(std::string_view name) const {
  auto it = factories_.find(std::string(name));
  return it == factories_.end() ? nullptr : it->second;
}

std::unique_ptr<StateBehaviour> StateBehaviourRegistry::Create(std::string_view name) const {
  Factory factory = Find(name);
  return factory != nullptr ? factory() : nullptr;
}

}  // namespace engine
