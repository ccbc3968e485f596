/*
 * Builds and takes apart rotations, and steps or blends values. Angles are degrees at the
 * interface and radians inside. Degenerate input, such as a zero direction or equal endpoints, is
 * caught before a division or a normalize could give NaN.
 */
#include "engine/core/Math.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

Quat EulerDegrees(float x, float y, float z) {
  Quat qx = glm::angleAxis(x * kDegToRad, kRight);
  Quat qy = glm::angleAxis(y * kDegToRad, kUp);
  Quat qz = glm::angleAxis(z * kDegToRad, kForward);
  // The rightmost factor acts first; ToEulerDegrees relies on this order.
  return qy * qx * qz;
}

static float WrapDegrees(float d) {
  d = std::fmod(d, 360.0f);
  if (d < 0) d += 360.0f;
  // Values a rounding error below a full turn become 0, so 359.99995 gives 0, while -90 gives 270.
  if (d >= 360.0f - 1e-4f) d = 0;
  d += 0.0f;  // no negative zero
  return d;
}

Vec3 ToEulerDegrees(const Quat& qIn) {
  Quat q = glm::normalize(qIn);
  // Matrix of q = Ry * Rx * Rz; read pitch from the forward axis' y component.
  glm::mat3 m = glm::mat3_cast(q);
  float sinPitch = -m[2][1];
  // Rounding can push the sine just past 1, where asin gives NaN.
  sinPitch = std::clamp(sinPitch, -1.0f, 1.0f);
  float pitch = std::asin(sinPitch);
  float yaw, roll;
  if (std::fabs(sinPitch) < 0.9999f) {
    yaw = std::atan2(m[2][0], m[2][2]);
    roll = std::atan2(m[0][1], m[1][1]);
  } else {
    // Near straight up or down (pitch beyond about 89.2 degrees) yaw and roll turn about the same
    // axis. Roll is set to 0 and yaw takes the whole turn.
    yaw = std::atan2(-m[0][2], m[0][0]);
    roll = 0;
  }
  return {WrapDegrees(pitch * kRadToDeg), WrapDegrees(yaw * kRadToDeg), WrapDegrees(roll * kRadToDeg)};
}

Quat LookRotation(const Vec3& forwardIn, const Vec3& upIn) {
  float len = glm::length(forwardIn);
  if (len < 1e-6f) return kIdentityRotation;
  Vec3 f = forwardIn / len;
  Vec3 r = glm::cross(upIn, f);
  // With `up` parallel to the forward the cross product vanishes, so another axis stands in: world
  // up, or world forward when looking nearly straight up or down.
  if (glm::length(r) < 1e-6f) r = glm::cross(std::fabs(f.y) < 0.99f ? kUp : kForward, f);
  r = glm::normalize(r);
  Vec3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);
  return glm::normalize(glm::quat_cast(m));
}

Quat AngleAxisDegrees(float degrees, const Vec3& axis) {
  return glm::angleAxis(degrees * kDegToRad, glm::normalize(axis));
}

float AngleDegrees(const Quat& a, const Quat& b) {
  // q and -q are the same rotation, hence the absolute value.
  float d = std::fabs(glm::dot(glm::normalize(a), glm::normalize(b)));
  d = std::min(d, 1.0f);
  return 2.0f * std::acos(d) * kRadToDeg;
}

Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
  float angle = AngleDegrees(from, to);
  if (angle < 1e-5f) return to;
  // The share of the arc to cover: 90 degrees apart with a limit of 30 gives t = 1/3.
  float t = std::min(1.0f, maxDegrees / angle);
  return glm::normalize(glm::slerp(from, to, t));
}

Vec3 MoveTowards(const Vec3& from, const Vec3& to, float maxDistance) {
  Vec3 d = to - from;
  float len = glm::length(d);
  // Returns the target itself when within reach, which prevents overshoot and a division by zero.
  if (len <= maxDistance || len < 1e-9f) return to;
  return from + d / len * maxDistance;
}

float MoveTowards(float from, float to, float maxDelta) {
  if (std::fabs(to - from) <= maxDelta) return to;
  return from + (to > from ? maxDelta : -maxDelta);
}

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
// `t` is clamped, so the result doesn't go beyond the ends: t = 1.5 gives b.
float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }

Color LerpColor(const Color& a, const Color& b, float t) {
  t = Clamp01(t);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Mat4 ComposeTrs(const Vec3& position, const Quat& rotation, const Vec3& scale) {
  Mat4 m = glm::mat4_cast(rotation);
  // Scaling the rotation's columns equals multiplying by a scale matrix on the right, so scale
  // acts first, then rotation, then translation.
  m[0] *= scale.x;
  m[1] *= scale.y;
  m[2] *= scale.z;
  m[3] = Vec4(position, 1.0f);
  return m;
}

}  // namespace engine
