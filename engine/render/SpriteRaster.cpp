// Rasterising a vector sprite into an alpha mask. Every shape gives each pixel of its bounds
// a coverage from the signed distance of the pixel's centre to its edge (half a pixel inside
// the edge: full, half a pixel outside: none), which antialiases edges over one pixel and
// keeps the covered area what it should be. Shapes are laid down in order: a shape adds its
// coverage times its alpha over what is there, a hole takes that much away.
#include <algorithm>
#include <cmath>

#include "engine/render/Sprites.h"

namespace engine {

namespace {

float Cross(Vec2 a, Vec2 b) {
  return a.x * b.y - a.y * b.x;
}

// Distance from p to the segment ab.
float SegmentDistance(Vec2 p, Vec2 a, Vec2 b) {
  const Vec2 ab = b - a, ap = p - a;
  const float len2 = glm::dot(ab, ab);
  const float t = len2 > 0 ? std::clamp(glm::dot(ap, ab) / len2, 0.0f, 1.0f) : 0.0f;
  return glm::length(ap - ab * t);
}

// Signed distance to a polygon's outline: negative inside (non-zero winding).
float PolygonDistance(Vec2 p, const std::vector<Vec2>& points) {
  float best = 1e9f;
  int winding = 0;
  const size_t n = points.size();
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const Vec2 a = points[j], b = points[i];
    best = std::min(best, SegmentDistance(p, a, b));
    if (a.y <= p.y) {
      if (b.y > p.y && Cross(b - a, p - a) > 0) ++winding;
    } else if (b.y <= p.y && Cross(b - a, p - a) < 0) {
      --winding;
    }
  }
  return winding != 0 ? -best : best;
}

float StrokeDistance(Vec2 p, const SpriteShape& s) {
  float best = 1e9f;
  for (size_t i = 1; i < s.points.size(); ++i)
    best = std::min(best, SegmentDistance(p, s.points[i - 1], s.points[i]));
  if (s.closed && s.points.size() > 2)
    best = std::min(best, SegmentDistance(p, s.points.back(), s.points.front()));
  return best - 0.5f * s.width;
}

float ArcDistance(Vec2 p, const SpriteShape& s) {
  const float sweep = s.to - s.from;
  const Vec2 d = p - s.center;
  const float r = glm::length(d);
  bool inside = std::abs(sweep) >= 360;
  if (!inside) {
    const float angle = std::atan2(d.y, d.x) * kRadToDeg;
    float along = sweep > 0 ? angle - s.from : s.from - angle;
    along = std::fmod(along, 360.0f);
    if (along < 0) along += 360;
    inside = along <= std::abs(sweep);
  }
  if (inside) return std::abs(r - s.radius) - 0.5f * s.width;
  const auto end = [&](float degrees) {
    return s.center + s.radius * Vec2(std::cos(degrees * kDegToRad), std::sin(degrees * kDegToRad));
  };
  return std::min(glm::length(p - end(s.from)), glm::length(p - end(s.to))) - 0.5f * s.width;
}

float RectDistance(Vec2 p, const SpriteShape& s) {
  const Vec2 centre = 0.5f * (s.min + s.max), half = 0.5f * (s.max - s.min);
  const Vec2 q = glm::abs(p - centre) - (half - Vec2(s.radius));
  return glm::length(glm::max(q, Vec2(0))) + std::min(std::max(q.x, q.y), 0.0f) - s.radius;
}

float Distance(Vec2 p, const SpriteShape& s) {
  switch (s.kind) {
    case SpriteShapeKind::Polygon:
      return PolygonDistance(p, s.points);
    case SpriteShapeKind::Circle:
      return glm::length(p - s.center) - s.radius;
    case SpriteShapeKind::Ring:
      return std::abs(glm::length(p - s.center) - s.radius) - 0.5f * s.width;
    case SpriteShapeKind::Rect:
      return RectDistance(p, s);
    case SpriteShapeKind::Stroke:
      return StrokeDistance(p, s);
    case SpriteShapeKind::Arc:
      return ArcDistance(p, s);
  }
  return 1e9f;
}

// The shape's bounds in box units: [lo, hi].
void Bounds(const SpriteShape& s, Vec2& lo, Vec2& hi) {
  switch (s.kind) {
    case SpriteShapeKind::Polygon:
    case SpriteShapeKind::Stroke: {
      lo = hi = s.points.front();
      for (Vec2 p : s.points) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
      }
      const float pad = s.kind == SpriteShapeKind::Stroke ? 0.5f * s.width : 0.0f;
      lo -= Vec2(pad);
      hi += Vec2(pad);
      return;
    }
    case SpriteShapeKind::Circle:
      lo = s.center - Vec2(s.radius);
      hi = s.center + Vec2(s.radius);
      return;
    case SpriteShapeKind::Ring:
    case SpriteShapeKind::Arc:
      lo = s.center - Vec2(s.radius + 0.5f * s.width);
      hi = s.center + Vec2(s.radius + 0.5f * s.width);
      return;
    case SpriteShapeKind::Rect:
      lo = s.min;
      hi = s.max;
      return;
  }
}

}  // namespace

void RasteriseSprite(const VectorSprite& sprite, int width, int height, std::vector<std::uint8_t>& mask) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  std::vector<float> cover(static_cast<size_t>(width) * static_cast<size_t>(height), 0.0f);
  const float sx = static_cast<float>(width) / sprite.aspect;  // pixels per box unit
  const float sy = static_cast<float>(height);
  const float pixelsPerUnit = 0.5f * (sx + sy);
  for (const SpriteShape& shape : sprite.shapes) {
    Vec2 lo{0, 0}, hi{0, 0};
    Bounds(shape, lo, hi);
    // Rows run down from the top of the box; one pixel more all round for the soft edge.
    const int x0 = std::max(0, static_cast<int>(std::floor(lo.x * sx)) - 1);
    const int x1 = std::min(width, static_cast<int>(std::ceil(hi.x * sx)) + 1);
    const int y0 = std::max(0, static_cast<int>(std::floor((1 - hi.y) * sy)) - 1);
    const int y1 = std::min(height, static_cast<int>(std::ceil((1 - lo.y) * sy)) + 1);
    for (int y = y0; y < y1; ++y) {
      const float by = 1 - (static_cast<float>(y) + 0.5f) / sy;
      float* row = cover.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
      for (int x = x0; x < x1; ++x) {
        const Vec2 p{(static_cast<float>(x) + 0.5f) / sx, by};
        const float c = std::clamp(0.5f - Distance(p, shape) * pixelsPerUnit, 0.0f, 1.0f) * shape.alpha;
        if (c <= 0) continue;
        row[x] = shape.hole ? row[x] * (1 - c) : row[x] + (1 - row[x]) * c;
      }
    }
  }
  mask.resize(cover.size());
  for (size_t i = 0; i < cover.size(); ++i)
    mask[i] = static_cast<std::uint8_t>(std::lround(std::clamp(cover[i], 0.0f, 1.0f) * 255.0f));
}

}  // namespace engine
