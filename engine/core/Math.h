#pragma once
// Vectors, quaternions and colours. The world is y-up with +z forward and +x right;
// a positive rotation about y turns +z towards +x, a positive rotation about x looks down.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  friend bool operator==(const Color&, const Color&) = default;
};

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDegToRad = kPi / 180.0f;
constexpr float kRadToDeg = 180.0f / kPi;

inline const Quat kIdentityRotation{1, 0, 0, 0};
inline const Vec3 kForward{0, 0, 1};
inline const Vec3 kUp{0, 1, 0};
inline const Vec3 kRight{1, 0, 0};

// Rotation from Euler angles in degrees: roll about z, then pitch about x, then yaw about y.
Quat EulerDegrees(float x, float y, float z);
inline Quat EulerDegrees(const Vec3& e) { return EulerDegrees(e.x, e.y, e.z); }
// Euler angles in degrees, each in [0, 360), inverting EulerDegrees.
Vec3 ToEulerDegrees(const Quat& q);
// A rotation whose forward is `forward` and whose up is as close to `up` as it can be.
Quat LookRotation(const Vec3& forward, const Vec3& up = kUp);
Quat AngleAxisDegrees(float degrees, const Vec3& axis);
float AngleDegrees(const Quat& a, const Quat& b);
Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees);
Vec3 MoveTowards(const Vec3& from, const Vec3& to, float maxDistance);
float MoveTowards(float from, float to, float maxDelta);
float Clamp01(float v);
float Lerp(float a, float b, float t);
Color LerpColor(const Color& a, const Color& b, float t);
// The TRS matrix of a position, rotation and scale.
Mat4 ComposeTrs(const Vec3& position, const Quat& rotation, const Vec3& scale);

}  // namespace engine
