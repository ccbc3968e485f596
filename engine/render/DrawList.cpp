/*
 * Turns the scenes into flat lists for one frame: shape instances, merged figure and shadow
 * meshes, particles, interface quads and the lighting. Gather empties the lists, takes the
 * camera's values, walks both scenes, then adds the figures and sorts what depends on order.
 * Interface quads come last, world labels before canvases, because their order in ui_ is their
 * order on screen. AddOverlayText belongs after Gather, which sets the font it uses and clears
 * ui_.
 */
#include "engine/render/DrawList.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/camera/Camera.h"
#include "engine/camera/Frustum.h"
#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/effects/MeshRenderer.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/render/SceneLighting.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphics.h"

namespace engine {

// Ties each field name to its member; these are the same seven values that Walk copies into
// lighting_.
BACKLINE_COMPONENT(SceneLighting) {
  type.Field("sunColor", &SceneLighting::sunColor);
  type.Field("skyColor", &SceneLighting::skyColor);
  type.Field("groundColor", &SceneLighting::groundColor);
  type.Field("fogColor", &SceneLighting::fogColor);
  type.Field("fogStart", &SceneLighting::fogStart);
  type.Field("fogEnd", &SceneLighting::fogEnd);
  type.Field("backgroundColor", &SceneLighting::backgroundColor);
}

namespace {

Vec4 ToVec4(const Color& c) {
  return {c.r, c.g, c.b, c.a};
}
Vec3 ToVec3(const Color& c) {
  return {c.r, c.g, c.b};
}
Color Times(const Color& a, const Color& b) {
  return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

Shape ShapeOf(PrimitiveShape p) {
  switch (p) {
    case PrimitiveShape::Box:
      return Shape::Box;
    case PrimitiveShape::Sphere:
      return Shape::Sphere;
    case PrimitiveShape::Capsule:
      return Shape::Capsule;
    case PrimitiveShape::Cylinder:
      return Shape::Cylinder;
    case PrimitiveShape::Plane:
      return Shape::Plane;
    case PrimitiveShape::Mesh:
      return Shape::Box;  // named meshes stand as their bounds
  }
  return Shape::Box;
}

// Finds lowerWord anywhere inside text, ignoring the case of text only, so the word itself must be
// passed in lower case. The casts to unsigned char are needed because std::tolower is undefined
// for negative values.
bool HasWord(std::string_view text, std::string_view lowerWord) {
  if (lowerWord.size() > text.size()) return false;
  for (size_t i = 0; i + lowerWord.size() <= text.size(); ++i) {
    size_t j = 0;
    while (j < lowerWord.size() &&
           std::tolower(static_cast<unsigned char>(text[i + j])) == static_cast<unsigned char>(lowerWord[j]))
      ++j;
    if (j == lowerWord.size()) return true;
  }
  return false;
}

bool RoundSprite(std::string_view sprite) {
  for (std::string_view w : {"circle", "disc", "knob", "round", "dot"})
    if (HasWord(sprite, w)) return true;
  return false;
}

}  // namespace

// Appends a transformed copy of a shape, so many parts end up in one vertex and index list. Colour
// and emission are repeated on each vertex because the merged mesh has no per-instance data.
void Batch::Add(const ShapeMeshes& shapes, Shape shape, const Mat4& model, const Vec4& color,
                const Vec4& emission) {
  const ShapeRange& r = shapes.Range(shape);
  const std::uint32_t base = static_cast<std::uint32_t>(vertices.size());
  const std::uint32_t first = static_cast<std::uint32_t>(r.firstVertex);
  // Normals go through the inverse transpose: for a rotation and a scale, the rotation over the scale.
  const glm::mat3 m(model);
  // Each column of m is a rotated axis times its scale s, and its dot product with itself is s
  // squared. Dividing the normal by that and multiplying by m leaves 1/s: for a scale of 2, 0.25 *
  // 2 = 0.5. The floor keeps the division finite for an axis scaled to zero.
  const Vec3 inverseSquares(1.0f / std::max(glm::dot(m[0], m[0]), 1e-12f),
                            1.0f / std::max(glm::dot(m[1], m[1]), 1e-12f),
                            1.0f / std::max(glm::dot(m[2], m[2]), 1e-12f));
  for (int v = 0; v < r.vertexCount; ++v) {
    const MeshVertex& mv = shapes.vertices[static_cast<size_t>(r.firstVertex + v)];
    vertices.push_back({Vec3(model * Vec4(mv.position, 1)), glm::normalize(m * (mv.normal * inverseSquares)),
                        color, emission});
  }
  // Stored indices count from the start of the shared vertex array, so they are moved to where
  // this copy begins: with first 100 and base 300, index 105 becomes 305.
  for (int i = 0; i < r.indexCount; ++i)
    indices.push_back(shapes.indices[static_cast<size_t>(r.firstIndex + i)] - first + base);
}

// Reserves room up front so that an ordinary frame need not allocate. These are starting sizes,
// not limits.
DrawList::DrawList() {
  figures_.vertices.reserve(16384);
  figures_.indices.reserve(32768);
  shadows_.vertices.reserve(2048);
  shadows_.indices.reserve(4096);
  for (auto& v : opaque_) v.reserve(256);
  seeThrough_.reserve(128);
  particles_.reserve(1024);
  ui_.reserve(4096);
  parts_.reserve(kFigurePartCount);
  canvases_.reserve(8);
  worldTexts_.reserve(16);
  uiItems_.reserve(256);
  glyphs_.reserve(512);
}

// Empties what the previous frame produced but leaves the camera values alone; Gather overwrites
// those when it has a camera. The lists of canvases and world texts are cleared by Gather itself.
void DrawList::Clear() {
  for (auto& v : opaque_) v.clear();
  seeThrough_.clear();
  figures_.Clear();
  shadows_.Clear();
  particles_.clear();
  ui_.clear();
  stats_ = {};
  hasCamera_ = false;
  lightingFound_ = false;
  lighting_ = {};
}

void DrawList::AddShape(Shape shape, const Mat4& model, const Color& color, const Color& emission) {
  ShapeInstance inst{model, ToVec4(color), ToVec4(emission)};
  ++stats_.instances;
  // See-through shapes are kept apart with their distance from the camera, since Gather has to
  // sort them, while opaque ones are grouped by shape. cameraPosition must therefore be set before
  // the first call.
  if (color.a < 0.999f) {
    const Vec3 at(model[3]);
    seeThrough_.push_back({shape, glm::length(at - cameraPosition), inst});
  } else {
    opaque_[static_cast<size_t>(shape)].push_back(inst);
  }
}

// Without a camera, meshes, particles, figures and world labels are skipped, but the scenes are
// still walked for canvases and lighting. The active scene goes first, so its lighting wins over
// that of the survivor scene, and its canvases come first among equal sort orders.
void DrawList::Gather(Engine& engine, const Camera* camera, float dt, const FontAtlas* font) {
  Clear();
  font_ = font;
  hasCamera_ = camera != nullptr;
  Frustum frustum;
  if (camera != nullptr) {
    viewProjection = camera->ViewProjectionMatrix();
    cameraPosition = camera->Position();
    const Quat r = glm::normalize(camera->Rotation());
    cameraRight = r * kRight;
    cameraUp = r * kUp;
    frustum = Frustum::FromViewProjection(viewProjection);
  }
  canvases_.clear();
  worldTexts_.clear();
  auto walkScene = [&](Scene* scene) {
    if (scene == nullptr) return;
    for (size_t i = 0; i < scene->RootCount(); ++i)
      Walk(engine, *scene->Root(i), camera, &frustum, false, false);
  };
  walkScene(engine.ActiveScene());
  walkScene(&engine.SurvivorScene());

  if (camera != nullptr) {
    for (FigureRenderer* f : FigureRenderer::Active()) {
      // The list of active figures is not tied to one engine, so those of another are passed over.
      if (&f->GetEngine() != &engine || !f->ActiveAndEnabled()) continue;
      // The test box is centred half the reach above the object's position: a figure 1.8 tall at
      // scale 1 is tested around 0.9. The lower limits keep the box from vanishing for a tiny
      // height or scale.
      const float reach = std::max(f->height, 0.5f) * std::max(f->Object().LossyScale().y, 0.01f);
      const Vec3 at = f->Object().Position();
      if (!frustum.Intersects({at + Vec3(0, reach * 0.5f, 0), Vec3(reach)})) {
        ++stats_.culled;
        // A figure out of view still moves on in time, so it does not come back in an old pose.
        // AddFigure does the same for visible ones, so each gets dt once.
        f->Advance(dt);
        continue;
      }
      AddFigure(*f, dt);
    }
    // Farthest first, so that nearer see-through shapes blend over those behind them.
    std::sort(seeThrough_.begin(), seeThrough_.end(),
              [](const SeeThroughInstance& a, const SeeThroughInstance& b) { return a.depth > b.depth; });
  }

  // Lower sort orders first, ties in scene order; an insertion sort, as std::stable_sort
  // would take a buffer every frame.
  for (size_t i = 1; i < canvases_.size(); ++i)
    for (size_t j = i; j > 0 && canvases_[j - 1]->sortOrder > canvases_[j]->sortOrder; --j)
      std::swap(canvases_[j - 1], canvases_[j]);
  // World labels first, so that the interface lies above them.
  if (camera != nullptr && font_ != nullptr) {
    const Vec2 screen(static_cast<float>(engine.ScreenWidth()), static_cast<float>(engine.ScreenHeight()));
    for (const Text* t : worldTexts_) AddWorldText(*t, screen);
  }
  for (const Canvas* c : canvases_) AddCanvas(*c);
}

// A text outside every canvas is a label standing in the world: drawn at its object's
// position, facing the camera, `fontSize` hundredths of a world unit tall (times the
// object's scale), over the world and under the interface. Behind the camera it is not drawn.
void DrawList::AddWorldText(const Text& text, Vec2 screenSize) {
  const SceneObject& object = text.Object();
  const Vec3 at = object.Position();
  // A font size of 50 at scale 1 gives a label 0.5 world units tall.
  const float worldHeight = static_cast<float>(text.fontSize) * 0.01f * std::abs(object.LossyScale().y);
  const Vec4 clip = viewProjection * Vec4(at, 1);
  const Vec4 clipTop = viewProjection * Vec4(at + cameraUp * worldHeight, 1);
  // Both points are divided by w below, so they must lie clearly in front of the camera; a w near
  // zero or negative would give huge or mirrored positions.
  if (clip.w <= 0.01f || clipTop.w <= 0.01f || worldHeight <= 0) return;
  const Vec2 point((clip.x / clip.w * 0.5f + 0.5f) * screenSize.x,
                   (clip.y / clip.w * 0.5f + 0.5f) * screenSize.y);
  const float top = (clipTop.y / clipTop.w * 0.5f + 0.5f) * screenSize.y;
  const float pixels = std::abs(top - point.y);
  // Labels under one pixel cannot be read, and ones over four screen heights would only produce
  // enormous glyphs.
  if (pixels < 1 || pixels > screenSize.y * 4) return;
  // A generous box centred on the point, one text height per byte plus one: 5 bytes at 20 pixels
  // give 120 by 40. It serves both the off-screen test and the centring in Layout.
  const float width = pixels * static_cast<float>(text.text.size() + 1);
  const Rect2D box{point.x - width * 0.5f, point.y - pixels, width, pixels * 2};
  if (box.x > screenSize.x || box.y > screenSize.y || box.x + box.width < 0 || box.y + box.height < 0) return;
  glyphs_.clear();
  font_->Layout(text.text, pixels, box, TextAlignment::MiddleCenter, glyphs_);
  const Color color = text.DrawColor();
  for (const AtlasQuad& g : glyphs_) AddUiQuad(g, color, nullptr);
}

// Visits an object, then its children in order; an inactive object ends the walk for its whole
// subtree. inFigure and inCanvas are passed by value, so what is found here reaches the
// descendants but not the siblings. inFigure hides only meshes: particles, canvases and lighting
// below a figure still count.
void DrawList::Walk(Engine& engine, SceneObject& object, const Camera* camera, const void* frustumPtr,
                    bool inFigure, bool inCanvas) {
  if (!object.ActiveInHierarchy()) return;
  const Frustum& frustum = *static_cast<const Frustum*>(frustumPtr);
  // A figure stands in for the model it is on: the shapes below it (hit zones, stand-ins)
  // are not drawn.
  if (!inFigure) {
    auto* figure = object.FindComponent<FigureRenderer>();
    inFigure = figure != nullptr && figure->ActiveAndEnabled();
  }
  for (const auto& c : object.Components()) {
    Component* component = c.get();
    if (!component->ActiveAndEnabled()) continue;
    if (auto* mesh = dynamic_cast<MeshRenderer*>(component)) {
      if (camera == nullptr || inFigure) continue;
      if (!frustum.Intersects(mesh->WorldBounds())) {
        ++stats_.culled;
        continue;
      }
      Mat4 model = object.LocalToWorld();
      // Moves the unit box to the mesh's centre and stretches it to the mesh's size; the absolute
      // value keeps a negative size from mirroring it.
      if (mesh->primitive == PrimitiveShape::Mesh)
        model = glm::scale(glm::translate(model, mesh->meshCenter), glm::abs(mesh->meshSize));
      const Material* material = mesh->material.get();
      Color color = mesh->color;
      Color emission{0, 0, 0, 0};
      if (material != nullptr) {
        color = Times(material->MainColor(), color);
        if (material->IsKeywordEnabled("_EMISSION")) emission = material->GetColor("_EmissionColor");
        // An unlit material moves its colour into emission and leaves the base black, so lighting
        // adds nothing to it. Alpha stays in the base colour, where AddShape looks for
        // transparency, and any emission set above is replaced.
        if (HasWord(material->Shader(), "unlit")) {
          emission = {color.r, color.g, color.b, 1};
          color = {0, 0, 0, color.a};
        }
      }
      ++stats_.meshes;
      AddShape(ShapeOf(mesh->primitive), model, color, emission);
    } else if (auto* particles = dynamic_cast<ParticleSystem*>(component)) {
      if (camera == nullptr) continue;
      auto positions = particles->Positions();
      auto sizes = particles->Sizes();
      auto colors = particles->Colors();
      const size_t n = std::min({positions.size(), sizes.size(), colors.size()});
      for (size_t i = 0; i < n; ++i) particles_.push_back({Vec4(positions[i], sizes[i]), ToVec4(colors[i])});
      stats_.particles += static_cast<int>(n);
    } else if (auto* canvas = dynamic_cast<Canvas*>(component)) {
      canvases_.push_back(canvas);
      inCanvas = true;
    } else if (auto* text = dynamic_cast<Text*>(component); text != nullptr && !inCanvas) {
      // A canvas on the same object is listed first, so its own texts are the canvas's.
      if (object.FindComponent<Canvas>() == nullptr && camera != nullptr) worldTexts_.push_back(text);
    } else if (auto* light = dynamic_cast<SceneLighting*>(component); light != nullptr && !lightingFound_) {
      // The first enabled lighting met in the walk is used and later ones are ignored.
      lightingFound_ = true;
      const Vec3 along = glm::normalize(object.Forward());
      lighting_.towardsSun = -along;
      lighting_.sunColor = ToVec3(light->sunColor);
      lighting_.skyColor = ToVec3(light->skyColor);
      lighting_.groundColor = ToVec3(light->groundColor);
      lighting_.fogColor = ToVec3(light->fogColor);
      lighting_.fogStart = light->fogStart;
      // Keeps the end past the start so that the fog range is never zero or reversed: start 50
      // with end 20 becomes 50 to 50.01.
      lighting_.fogEnd = std::max(light->fogEnd, light->fogStart + 0.01f);
      lighting_.background = ToVec3(light->backgroundColor);
    }
  }
  for (size_t i = 0; i < object.ChildCount(); ++i)
    Walk(engine, *object.Child(i), camera, frustumPtr, inFigure, inCanvas);
}

// Advances the figure, poses it into parts_ and merges the parts into figures_, with one blob
// added to shadows_.
void DrawList::AddFigure(FigureRenderer& figure, float dt) {
  figure.Advance(dt);
  parts_.clear();
  PoseFigure(figure.Style(), figure.Motion(), parts_);
  const Mat4& world = figure.Object().LocalToWorld();
  const ShapeMeshes& shapes = SharedShapeMeshes();
  // Far away, the rounded parts are drawn as boxes of the same size: a fifth of the triangles.
  const bool far = glm::length(figure.Object().Position() - cameraPosition) > kFigureDetailDistance;
  for (const FigurePart& p : parts_) {
    const Vec4 color = ToVec4(p.color);
    Shape shape = p.shape;
    Mat4 model = world * p.transform;
    if (far && shape == Shape::CoarseCapsule) {
      shape = Shape::Box;
      // Only the capsule needs the doubled y to keep its size as a box; the sphere is swapped
      // unchanged.
      model = glm::scale(model, Vec3(1, 2, 1));
    } else if (far && shape == Shape::CoarseSphere) {
      shape = Shape::Box;
    }
    // Alpha is forced to 1 because the merged figure mesh is not part of the sorted see-through
    // list.
    figures_.Add(shapes, shape, model, {color.r, color.g, color.b, 1},
                 p.emissive ? Vec4(color.r, color.g, color.b, 1) : Vec4(0));
    ++stats_.instances;
  }
  // A soft shadow on the ground below the feet.
  const Vec3 feet = figure.Object().Position();
  // A figure 1.8 tall with shadowScale 1 gets a disc scaled by 0.9. Only the position enters the
  // matrix, so the shadow lies flat even if the figure leans, and the 0.02 lift keeps it from
  // flickering against the ground.
  const float across = 0.9f * std::max(figure.height, 0.5f) / 1.8f * figure.Description().shadowScale;
  const Mat4 disc = glm::scale(glm::translate(Mat4(1.0f), feet + Vec3(0, 0.02f, 0)), Vec3(across, 1, across));
  shadows_.Add(shapes, Shape::Disc, disc, {0, 0, 0, 0.35f}, Vec4(0));
  ++stats_.figures;
}

// Adds two triangles, cut to clip when one is given; nothing is added if no area is left. The
// texture is cut in proportion: screen y runs up and v runs down, so v is measured from the top
// edge. For a quad from y 0 to 50 clipped below 10, the lower v ends 40/50 = 0.8 of the way from
// uv0 to uv1.
void DrawList::AddUiQuad(const AtlasQuad& q, const Color& color, const Rect2D* clip) {
  Rect2D r = q.rect;
  Vec2 uv0 = q.uv0, uv1 = q.uv1;  // uv0 at the top left, uv1 at the bottom right
  if (r.width <= 0 || r.height <= 0) return;
  if (clip != nullptr) {
    Rect2D c = Rect2D::Intersect(r, *clip);
    if (c.width <= 0 || c.height <= 0) return;
    const float du = (uv1.x - uv0.x) / r.width, dv = (uv1.y - uv0.y) / r.height;
    Vec2 n0{uv0.x + (c.x - r.x) * du, uv0.y + ((r.y + r.height) - (c.y + c.height)) * dv};
    Vec2 n1{uv0.x + (c.x + c.width - r.x) * du, uv0.y + ((r.y + r.height) - c.y) * dv};
    uv0 = n0;
    uv1 = n1;
    r = c;
  }
  const Vec4 col = ToVec4(color);
  const UiVertex bl{{r.x, r.y}, {uv0.x, uv1.y}, col}, br{{r.x + r.width, r.y}, {uv1.x, uv1.y}, col},
      tr{{r.x + r.width, r.y + r.height}, {uv1.x, uv0.y}, col},
      tl{{r.x, r.y + r.height}, {uv0.x, uv0.y}, col};
  ui_.push_back(bl);
  ui_.push_back(br);
  ui_.push_back(tr);
  ui_.push_back(bl);
  ui_.push_back(tr);
  ui_.push_back(tl);
  ++stats_.uiQuads;
}

// Adds a canvas's graphics in the order they were collected. Without a font, images still become
// plain rectangles but texts are left out.
void DrawList::AddCanvas(const Canvas& canvas) {
  uiItems_.clear();
  CollectDrawItems(canvas, uiItems_);
  const float scale = canvas.ScaleFactor();
  for (const UiDrawItem& item : uiItems_) {
    const Rect2D* clip = item.clipped ? &item.clip : nullptr;
    if (item.graphic == nullptr) continue;
    if (item.graphic->Kind() == GraphicKind::Image) {
      const auto* image = static_cast<const Image*>(item.graphic);
      if (const AtlasSprite* sprite = font_ != nullptr ? font_->FindSprite(image->sprite) : nullptr) {
        AddSpriteImage(*image, *sprite, item, scale);
        continue;
      }
      // No file for the sprite: a soft disc for the round names, else a plain rectangle.
      AtlasQuad q;
      q.rect = item.rect;
      if (font_ != nullptr && RoundSprite(image->sprite)) {
        AtlasQuad disc = font_->DiscUv();
        q.uv0 = disc.uv0;
        q.uv1 = disc.uv1;
      } else {
        const Vec2 white = font_ != nullptr ? font_->WhiteUv() : Vec2(0);
        // All four corners share one texture point, so the quad shows just its own colour.
        q.uv0 = q.uv1 = white;
      }
      AddUiQuad(q, item.color, clip);
    } else if (font_ != nullptr) {
      // Every kind other than Image is taken to be a Text here, so a further kind would need its
      // own branch.
      const auto* text = static_cast<const Text*>(item.graphic);
      glyphs_.clear();
      font_->Layout(text->text, static_cast<float>(text->fontSize) * scale, item.rect, text->alignment,
                    glyphs_);
      for (const AtlasQuad& g : glyphs_) AddUiQuad(g, item.color, clip);
    }
  }
}

void DrawList::AddSpriteImage(const Image& image, const AtlasSprite& sprite, const UiDrawItem& item,
                              float scale) {
  const Rect2D* clip = item.clipped ? &item.clip : nullptr;
  // A sprite with a border always goes the nine-slice way, whatever the image's type: its slices
  // fit the rectangle given, even when that is a filled part.
  if (sprite.borderInset > 0) {
    AddNineSlice(sprite, item.rect, sprite.borderSize * scale, item.color, clip);
    return;
  }
  AtlasQuad q;
  q.rect = item.rect;
  q.uv0 = sprite.uv0;
  q.uv1 = sprite.uv1;
  const float fill = Clamp01(image.fillAmount);
  if (image.type != ImageType::Filled || fill >= 1) {
    AddUiQuad(q, item.color, clip);
    return;
  }
  // A filled image's rectangle is its filled part: the mask lies over the whole rectangle
  // and is cut to that part, so it is uncovered rather than squeezed.
  if (fill <= 0) return;
  const Rect2D& part = item.rect;
  if (image.fillMethod == FillMethod::Horizontal) {
    // Rebuilds the full width from the filled part: 50 pixels at a fill of 0.25 means 200. With
    // origin 1 the right edges are lined up, so the picture is uncovered from the right.
    q.rect.width = part.width / fill;
    if (image.fillOrigin == 1) q.rect.x = part.x + part.width - q.rect.width;
  } else {
    q.rect.height = part.height / fill;
    if (image.fillOrigin == 1) q.rect.y = part.y + part.height - q.rect.height;
  }
  const Rect2D cut = clip != nullptr ? Rect2D::Intersect(part, *clip) : part;
  AddUiQuad(q, item.color, &cut);
}

// Nine quads: the corners keep `border` pixels on screen, the edges stretch one way, the
// middle both.
void DrawList::AddNineSlice(const AtlasSprite& s, const Rect2D& r, float border, const Color& color,
                            const Rect2D* clip) {
  // The border is at most half of either side, so opposite corners meet but never overlap: 20
  // pixels in a rectangle 30 high become 15.
  const float b = std::max(0.0f, std::min({border, r.width * 0.5f, r.height * 0.5f}));
  // borderInset is a fraction of the sprite's height, so across the width it is divided by the
  // aspect: an inset of 0.25 at aspect 2 takes a quarter of the height and an eighth of the width.
  const float du = (s.uv1.x - s.uv0.x) * s.borderInset / s.aspect;
  const float dv = (s.uv1.y - s.uv0.y) * s.borderInset;
  const float xs[4] = {r.x, r.x + b, r.x + r.width - b, r.x + r.width};
  const float us[4] = {s.uv0.x, s.uv0.x + du, s.uv1.x - du, s.uv1.x};
  const float ys[4] = {r.y, r.y + b, r.y + r.height - b, r.y + r.height};  // up the screen
  const float vs[4] = {s.uv1.y, s.uv1.y - dv, s.uv0.y + dv, s.uv0.y};      // down the atlas
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column) {
      AtlasQuad q;
      q.rect = {xs[column], ys[row], xs[column + 1] - xs[column], ys[row + 1] - ys[row]};
      // Rows count up the screen while v counts down the atlas, so a cell's top edge takes vs[row
      // + 1].
      q.uv0 = {us[column], vs[row + 1]};
      q.uv1 = {us[column + 1], vs[row]};
      AddUiQuad(q, color, clip);
    }
}

// Adds text straight in screen pixels, unclipped, above whatever ui_ already holds. A backing with
// zero alpha is left out, as is one for a text that yields no glyphs.
void DrawList::AddOverlayText(std::string_view text, float size, const Rect2D& box, TextAlignment alignment,
                              const Color& color, const Color& backing) {
  if (font_ == nullptr) return;
  glyphs_.clear();
  font_->Layout(text, size, box, alignment, glyphs_);
  if (glyphs_.empty()) return;
  if (backing.a > 0) {
    // Grows from the first glyph's rectangle to enclose them all, so the backing fits the text
    // drawn and not the box passed in.
    Rect2D around = glyphs_.front().rect;
    for (const AtlasQuad& g : glyphs_) {
      const float x0 = std::min(around.x, g.rect.x), y0 = std::min(around.y, g.rect.y);
      const float x1 = std::max(around.x + around.width, g.rect.x + g.rect.width);
      const float y1 = std::max(around.y + around.height, g.rect.y + g.rect.height);
      around = {x0, y0, x1 - x0, y1 - y0};
    }
    AtlasQuad back;
    // Pads 6 pixels on the left and right and 4 above and below: 100 by 20 becomes 112 by 28. It
    // is added before the glyphs so that it lies under them.
    back.rect = {around.x - 6, around.y - 4, around.width + 12, around.height + 8};
    back.uv0 = back.uv1 = font_->WhiteUv();
    AddUiQuad(back, backing, nullptr);
  }
  for (const AtlasQuad& g : glyphs_) AddUiQuad(g, color, nullptr);
}

}  // namespace engine
