#pragma once
// The renderer: draws the loaded scenes through the main camera in the render step of every
// frame. The world's shapes are drawn instanced, one call per shape (see-through ones back to
// front in runs), lit by one sun with sky and ground ambient light, emissive colours added
// and distance fog over all; then the particles as soft camera-facing discs; then the
// interface of every canvas in one call from one atlas (the font, and the vector sprites
// rasterised at the first frame). Shaders are written for OpenGL ES 3.0
// and compiled as "#version 330 core" on the desktop.
//
// It needs the window's OpenGL context current when it is made and while it draws.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/render/DrawList.h"

namespace engine {

class FontAtlas;

struct RendererOptions {
  std::string fontPath = kDefaultFontPath;
  // The vector sprites' folder, read at the first frame drawn. Empty: a SpriteLibrary
  // service when the engine has one, else "sprites" in the content folder of its scene files.
  std::string spriteDir;
  bool glesShaders = false;  // compile as "#version 300 es" (a phone's context)
};

class Renderer final : public System {
 public:
  static constexpr int kOrder = 1000;

  Renderer();
  ~Renderer() override;
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Compiles the shaders and uploads the shapes and the atlas; false with a message.
  bool Init(const RendererOptions& options, std::string& error);

  int Order() const override { return kOrder; }
  void OnRender(Engine& engine) override;

  // The size of the surface drawn to, in pixels.
  void SetViewport(int width, int height);
  // The frame statistics line (F3) and the one-line hint of the controls.
  void ShowStats(bool on) { showStats_ = on; }
  bool StatsShown() const { return showStats_; }
  void SetFrameTime(double milliseconds) { frameMs_ = milliseconds; }
  void SetHint(std::string hint, double seconds);

  const DrawStats& Stats() const { return list_.Stats(); }
  const DrawList& List() const { return list_; }

  // A shader as it is compiled: the body after the version line of OpenGL 3.3 core or ES 3.0.
  static std::string ShaderSource(const char* body, bool gles, bool vertex);

 private:
  struct Gl;
  void Submit(DrawList& list);
  // The steps of Submit, in order; the drawing ones give the number of draw calls made.
  void ClearFrame(const Lighting& light);
  void UseWorldProgram(const DrawList& list);
  int DrawFigures(const DrawList& list);
  size_t UploadInstances(const DrawList& list);
  int DrawOpaque(const DrawList& list);
  int DrawShadowsAndSeeThrough(const DrawList& list, size_t opaqueCount);
  int DrawParticles(const DrawList& list);
  int DrawInterface(const DrawList& list);
  void LoadSprites(Engine& engine);
  void UploadAtlas();
  std::unique_ptr<Gl> gl_;
  std::unique_ptr<FontAtlas> font_;
  DrawList list_;
  int width_ = 1, height_ = 1;
  bool showStats_ = false;
  double frameMs_ = 0;
  std::string hint_;
  double hintUntil_ = 0;
  int lastDraws_ = 0;
  std::string spriteDir_;
  bool spritesLoaded_ = false;
};

}  // namespace engine
