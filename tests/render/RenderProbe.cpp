// render_probe: opens the window on a scene, with every service of the engine and the game's
// components, for the window's tests and the frame-rate figure. Takes the window's flags and:
//   --content DIR    the content folder (default: the game's)
//   --scene NAME     the scene to load
//   --sprites DIR    the interface's vector sprites from DIR (default: the content folder's)
//   --frames N       frames to run
//   --figures N      adds N walking figures spread over the ground in front of the camera,
//                    from 6 to 20 units away (where an arena's zombies walk)
//   --showcase       adds the three builds in a row each of idle, walk, attack, flinch and fall
//   --dress-models   gives every "Model" object with an Animator a figure, its build from the
//                    name of its root ("Runner ...", "Crawler ...", else upright)
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/host/EngineHost.h"
#include "engine/render/Figure.h"
#include "engine/render/RunWindowed.h"
#include "engine/render/SoundDevice.h"
#include "engine/render/Sprites.h"
#include "engine/render/WindowOptions.h"

namespace {

// The game's figures, as its zombies name them.
constexpr const char* kBuilds[] = {"Upright", "Lean", "Crawling"};

void AddFigure(engine::SceneObject& o, const char* build, engine::FigureMotion motion) {
  auto* f = o.AddComponent<engine::FigureRenderer>();
  f->build = build;
  f->SetMotion(motion);
}

void Dress(engine::SceneObject& object) {
  if (object.Name() == "Model" && object.FindComponent<engine::Animator>() != nullptr &&
      object.FindComponent<engine::FigureRenderer>() == nullptr) {
    const engine::SceneObject* root = &object;
    while (root->Parent() != nullptr && root->Parent()->Parent() != nullptr) root = root->Parent();
    const std::string& name = root->Name();
    const char* build = name.rfind("Runner", 0) == 0    ? "Lean"
                        : name.rfind("Crawler", 0) == 0 ? "Crawling"
                                                        : "Upright";
    AddFigure(object, build, {});
  }
  for (size_t i = 0; i < object.ChildCount(); ++i) Dress(*object.Child(i));
}

}  // namespace

int main(int argc, char** argv) {
  engine::WindowOptions window;
  std::string error;
  if (!engine::TakeWindowFlags(argc, argv, window, error)) {
    std::fprintf(stderr, "render_probe: %s\n%s", error.c_str(), engine::WindowUsage().c_str());
    return 2;
  }
  engine::HostConfig config;
  std::string scene, spriteDir;
  int figures = 0;
  bool showcase = false, dress = false;
  for (int i = 1; i < argc; ++i) {
    std::string flag = argv[i];
    if (flag == "--showcase" || flag == "--dress-models") {
      (flag == "--showcase" ? showcase : dress) = true;
      continue;
    }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "render_probe: %s needs a value\n", flag.c_str());
      return 2;
    }
    std::string value = argv[++i];
    if (flag == "--content") {
      config.contentDir = value;
    } else if (flag == "--scene") {
      scene = value;
    } else if (flag == "--sprites") {
      spriteDir = value;
    } else if (flag == "--frames") {
      window.frames = std::atoll(value.c_str());
    } else if (flag == "--figures") {
      figures = std::atoi(value.c_str());
    } else {
      std::fprintf(stderr, "render_probe: unknown flag \"%s\"\n", flag.c_str());
      return 2;
    }
  }

  engine::SoundDevice sound;
  config.audioBackend = &sound;
  engine::EngineHost host(config);
  if (!host.Open(error) || !host.LoadScene(scene, &error)) {
    std::fprintf(stderr, "render_probe: %s\n", error.c_str());
    return 1;
  }
  engine::Engine& e = host.GetEngine();
  // The game's figures, whatever content folder the scene comes from.
  engine::FigureLibrary gameFigures;
  gameFigures.LoadFolder(BACKLINE_CONTENT_DIR "/figures");
  e.SetService<engine::FigureLibrary>(&gameFigures);
  engine::SpriteLibrary sprites;
  if (!spriteDir.empty()) {
    sprites.LoadFolder(spriteDir);
    e.SetService<engine::SpriteLibrary>(&sprites);
  }
  if (dress && e.ActiveScene() != nullptr)
    for (size_t i = 0; i < e.ActiveScene()->RootCount(); ++i) Dress(*e.ActiveScene()->Root(i));
  for (int i = 0; i < figures; ++i) {
    engine::SceneObject* o = e.CreateObject("Figure (" + std::to_string(i) + ")");
    const int row = i / 8, column = i % 8;
    const int rows = (figures + 7) / 8;
    const float depth = rows > 1 ? 14.0f * static_cast<float>(row) / static_cast<float>(rows - 1) : 0.0f;
    o->SetPosition(
        {(static_cast<float>(column) - 3.5f) * 1.6f + (row % 2 == 0 ? 0.0f : 0.8f), 0, 6.0f + depth});
    o->SetRotation(engine::EulerDegrees(0, 180, 0));
    engine::FigureMotion m;
    m.action = engine::FigureAction::Walk;
    m.velocity = 0.6f + 0.1f * static_cast<float>(i % 5);
    m.walkPhase = 0.13f * static_cast<float>(i);
    AddFigure(*o, kBuilds[i % 3], m);
  }
  if (showcase) {
    const engine::FigureAction actions[] = {engine::FigureAction::Idle, engine::FigureAction::Walk,
                                            engine::FigureAction::Attack, engine::FigureAction::Flinch,
                                            engine::FigureAction::Fall};
    const float times[] = {0, 0, 0.35f, 0.5f, 1};
    for (int a = 0; a < 5; ++a)
      for (int b = 0; b < 3; ++b) {
        engine::SceneObject* o = e.CreateObject("Pose");
        o->SetPosition({(static_cast<float>(a) - 2) * 1.9f, 0, 3.0f + static_cast<float>(b) * 2.2f});
        o->SetRotation(engine::EulerDegrees(0, 150, 0));
        engine::FigureMotion m;
        m.action = actions[a];
        m.stateTime = times[a];
        m.walkPhase = 0.25f;
        m.velocity = a == 1 ? 1.0f : 0.0f;
        AddFigure(*o, kBuilds[b], m);
      }
  }
  return engine::RunWindowed(window, e, &sound);
}
