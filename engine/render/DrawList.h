#pragma once
// What one frame draws, gathered on the CPU from the loaded scenes: instances of the unit
// shapes (opaque ones by shape, see-through ones back to front), particles, and the
// interface as textured quads. The renderer uploads it in a few buffers and draws each
// shape's instances with one call. Gathering allocates nothing once the lists have grown.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Figure.h"
#include "engine/render/Font.h"
#include "engine/render/Primitives.h"

namespace engine {

class Camera;
class Canvas;
class Engine;
class SceneObject;

// The light and the air of a scene, from its SceneLighting (or these defaults).
struct Lighting {
  Vec3 towardsSun{0.35f, 0.8f, -0.45f};  // unit length
  Vec3 sunColor{1.0f, 0.95f, 0.85f};
  Vec3 skyColor{0.6f, 0.63f, 0.68f};     // ambient from above
  Vec3 groundColor{0.32f, 0.3f, 0.28f};  // ambient from below
  Vec3 fogColor{0.55f, 0.6f, 0.66f};
  float fogStart = 25;
  float fogEnd = 90;
  Vec3 background{0.55f, 0.6f, 0.66f};
};

struct ShapeInstance {
  Mat4 model{1.0f};
  Vec4 color{1, 1, 1, 1};
  Vec4 emission{0, 0, 0, 0};
};
static_assert(sizeof(ShapeInstance) == 96, "the instance buffer layout");

struct SeeThroughInstance {
  Shape shape;
  float depth;  // distance from the camera
  ShapeInstance instance;
};

// A vertex of the batches, already in world space: the figures' parts, drawn in one call,
// and their shadows, in another.
struct BatchVertex {
  Vec3 position;
  Vec3 normal;
  Vec4 color;
  Vec4 emission;
};

struct Batch {
  std::vector<BatchVertex> vertices;
  std::vector<std::uint32_t> indices;
  void Clear() {
    vertices.clear();
    indices.clear();
  }
  // Appends a unit shape placed by `model`.
  void Add(const ShapeMeshes& shapes, Shape shape, const Mat4& model, const Vec4& color,
           const Vec4& emission);
};

struct ParticleInstance {
  Vec4 centerSize{0, 0, 0, 1};  // world position, size
  Vec4 color{1, 1, 1, 1};
};

struct UiVertex {
  Vec2 position;  // screen pixels, origin bottom left
  Vec2 uv;
  Vec4 color;
};

struct DrawStats {
  int meshes = 0;  // mesh renderers drawn
  int culled = 0;  // left out, outside the view
  int figures = 0;
  int instances = 0;  // shape instances, figures' parts included
  int particles = 0;
  int uiQuads = 0;
  int drawCalls = 0;  // filled in by the renderer
};

// Beyond this distance from the camera figures are drawn with boxes for their rounded parts.
inline constexpr float kFigureDetailDistance = 14;

class DrawList {
 public:
  DrawList();

  void Clear();
  // Gathers the world as `camera` sees it (nothing of the world without one), and the
  // interface of every active canvas. `dt` moves the figures' walk cycles on.
  void Gather(Engine& engine, const Camera* camera, float dt, const FontAtlas* font);
  // Adds text on top of everything (the statistics line, the key hint).
  void AddOverlayText(std::string_view text, float size, const Rect2D& box, TextAlignment alignment,
                      const Color& color, const Color& backing);

  const std::array<std::vector<ShapeInstance>, kShapeCount>& Opaque() const { return opaque_; }
  const std::vector<SeeThroughInstance>& SeeThrough() const { return seeThrough_; }
  const Batch& Figures() const { return figures_; }
  const Batch& Shadows() const { return shadows_; }
  const std::vector<ParticleInstance>& Particles() const { return particles_; }
  const std::vector<UiVertex>& Ui() const { return ui_; }
  const Lighting& GetLighting() const { return lighting_; }
  const DrawStats& Stats() const { return stats_; }
  void SetDrawCalls(int calls) { stats_.drawCalls = calls; }
  bool HasCamera() const { return hasCamera_; }
  Mat4 viewProjection{1.0f};
  Vec3 cameraPosition{0, 0, 0};
  Vec3 cameraRight{1, 0, 0};
  Vec3 cameraUp{0, 1, 0};

  // One shape instance (tests and tools draw through these too).
  void AddShape(Shape shape, const Mat4& model, const Color& color, const Color& emission);
  // A screen rectangle, optionally clipped, with atlas coordinates.
  void AddUiQuad(const AtlasQuad& quad, const Color& color, const Rect2D* clip);

 private:
  void Walk(Engine& engine, SceneObject& object, const Camera* camera, const void* frustum, bool inFigure,
            bool inCanvas);
  // A text outside every canvas is a label in the world (see AddWorldText in the .cpp).
  void AddWorldText(const Text& text, Vec2 screenSize);
  void AddFigure(FigureRenderer& figure, float dt);
  void AddCanvas(const Canvas& canvas);
  void AddSpriteImage(const Image& image, const AtlasSprite& sprite, const UiDrawItem& item, float scale);
  void AddNineSlice(const AtlasSprite& sprite, const Rect2D& rect, float border, const Color& color,
                    const Rect2D* clip);

  std::array<std::vector<ShapeInstance>, kShapeCount> opaque_;
  std::vector<SeeThroughInstance> seeThrough_;
  Batch figures_;
  Batch shadows_;
  std::vector<ParticleInstance> particles_;
  std::vector<UiVertex> ui_;
  Lighting lighting_;
  bool lightingFound_ = false;
  DrawStats stats_;
  bool hasCamera_ = false;
  const FontAtlas* font_ = nullptr;

  std::vector<FigurePart> parts_;
  std::vector<const Canvas*> canvases_;
  std::vector<const Text*> worldTexts_;
  std::vector<UiDrawItem> uiItems_;
  std::vector<AtlasQuad> glyphs_;
};

}  // namespace engine
