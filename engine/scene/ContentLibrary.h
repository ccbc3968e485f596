#pragma once
// Scene files and templates. Scenes are named in content/scenes/scenes.json; templates are
// the files of content/templates, named by their file name without ".json". A name that
// comes from outside is only ever looked up in these indexes, never used as a path.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Files.h"
#include "engine/core/Value.h"

namespace engine {

class FileTemplate;

class ContentLibrary final : public SceneSource {
 public:
  ContentLibrary();
  ~ContentLibrary() override;

  // Reads the scene index and the template folder below `contentDir`.
  bool Open(const std::string& contentDir, std::string& error);
  const std::string& ContentDir() const { return contentDir_; }

  bool HasScene(std::string_view name) const override;
  bool Build(Engine& engine, Scene& scene, std::string& error) override;
  // The asynchronous load's build: one unit per root entry of the scene file.
  std::unique_ptr<SceneBuild> BeginBuild(Engine& engine, Scene& scene, std::string& error) override;
  std::vector<std::string> SceneNames() const;

  // Builds a scene from JSON text (tests and tools); `label` names it in messages.
  bool BuildFromText(Engine& engine, Scene& scene, std::string_view text, const std::string& label,
                     std::string& error);
  // Adds a scene held in memory under a name (tests and tools).
  void AddSceneText(const std::string& name, std::string text);
  // Adds a template from JSON text under a name (tests and tools).
  bool AddTemplate(const std::string& name, std::string_view text, std::string& error);
  // A template by name, loaded on first use; nullptr and a message for an unknown or broken
  // one. A template may name a base template ("template" at its root, with "overrides" and
  // extra "components" and "children", as an instance would); a missing base or a chain of
  // bases that leads back to itself is refused here.
  const Template* FindTemplate(std::string_view name, std::string& error);

 private:
  const FileTemplate* LoadTemplate(std::string_view name, std::string& error);
  bool CheckBases(const FileTemplate& t, std::string& error);

  friend class FileTemplate;
  friend class SceneBuilder;
  friend class FileSceneBuild;
  std::string contentDir_;
  std::map<std::string, std::string, std::less<>> sceneFiles_;     // scene name -> file path
  std::map<std::string, std::string, std::less<>> sceneTexts_;     // scene name -> JSON (in memory)
  std::map<std::string, std::string, std::less<>> templateFiles_;  // template name -> file path
  std::map<std::string, std::unique_ptr<FileTemplate>, std::less<>> templates_;
};

// Applies 'Object/Path:Component.field=value' to a built scene (the runner's --set). The
// value is JSON, or plain text for strings and value names.
bool ApplyFieldOverride(Engine& engine, Scene& scene, ContentLibrary& library, std::string_view assignment,
                        std::string& error);
// Every assignment in order; stops at the first that fails.
bool ApplyFieldOverrides(Engine& engine, Scene& scene, ContentLibrary& library,
                         const std::vector<std::string>& assignments, std::string& error);

}  // namespace engine
