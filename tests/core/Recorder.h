/*
 * Lets tests check the order of lifecycle steps by comparing a list of strings. Each step a
 * Recorder receives goes through Note, which appends "label:step" to the static vector behind
 * Journal. Every Recorder shares that list, so a test must clear it before relying on its content.
 */
#pragma once
// A component that writes every step it is given into a shared journal.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"

namespace testing_support {

inline std::vector<std::string>& Journal() {
  static std::vector<std::string> journal;
  return journal;
}

class Recorder : public engine::Component {
 public:
  std::string label = "?";
  bool recordFrames = false;
  void OnCreate() override { Note("create"); }
  void OnSceneStart() override { Note("start"); }
  void OnActivate() override { Note("activate"); }
  void OnDeactivate() override { Note("deactivate"); }
  void OnDestroy() override { Note("destroy"); }
  void OnFrame() override {
    // Off by default, so frames do not fill the journal.
    if (recordFrames) Note("frame");
  }
  void Ping() { Note("ping"); }
  void Note(const std::string& what) { Journal().push_back(label + ":" + what); }
};

}  // namespace testing_support
