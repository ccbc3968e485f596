/*
 * Moves two axis values by their held inputs, keeps them in range and writes them as a rotation to
 * the driven object. While active, a PanTiltAim is registered with the camera system, which calls
 * Advance from its late frame step. Scene data reaches an axis through the FieldCodec, which
 * checks a whole map before changing anything.
 */
#include "engine/camera/PanTiltAim.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/camera/CameraSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"

namespace engine {

BACKLINE_COMPONENT(PanTiltAim) {
  type.Field("horizontalAxis", &PanTiltAim::horizontalAxis);
  type.Field("verticalAxis", &PanTiltAim::verticalAxis);
  type.Field("target", &PanTiltAim::target);
}

AimAxis HorizontalAimAxis() {
  return AimAxis{};
}

AimAxis VerticalAimAxis() {
  AimAxis axis;
  axis.minValue = -70;
  axis.maxValue = 70;
  axis.wrap = false;
  return axis;
}

void AimAxis::ApplyRange() {
  // A value that is not finite (a swipe's delta gone wild) is ignored: the axis keeps the
  // value it had after its last step.
  if (!std::isfinite(value)) value = std::isfinite(settled) ? settled : 0;
  if (!std::isfinite(minValue) || !std::isfinite(maxValue)) {  // no range to keep to
    settled = value;
    return;
  }
  // A range given the wrong way round is put in order, so clamp gets valid bounds.
  const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  // Both ends count as inside, so on a wrapping axis 180 stays 180 and -180 stays -180.
  if (value >= lo && value <= hi) {
    settled = value;
    return;
  }
  const float span = hi - lo;
  // A span of 0 would make fmod return NaN, so such a range clamps even when wrap is set.
  if (!wrap || span <= 0 || !std::isfinite(span)) {
    value = std::clamp(value, lo, hi);
  } else {
    // In [-180, 180], 190 becomes -180 + fmod(370, 360) = -170.
    value = lo + std::fmod(value - lo, span);
    // fmod keeps the sign of its first argument: -190 gives -10, so the value is still -190 here
    // and one span brings it to 170.
    if (value < lo) value += span;
  }
  settled = value;
}

void AimAxis::Advance(float dt) {
  if (!std::isfinite(speed)) speed = 0;
  // A bad time step or input skips the movement, but the range is still applied below, so values
  // written directly are kept in range.
  if (dt > 0 && std::isfinite(dt) && std::isfinite(input)) {
    const float top = std::max(maxSpeed, 0.0f);
    const float wanted = std::clamp(input, -1.0f, 1.0f) * top;
    // Speeding up in the same direction takes accelTime from rest; anything else is slowing down.
    const bool speedingUp = std::fabs(wanted) > std::fabs(speed) && wanted * speed >= 0;
    // Reversing counts as slowing down until the speed reaches zero; after that accelTime applies.
    const float time = speedingUp ? accelTime : decelTime;
    // With top speed 300, time 0.1 and dt 0.02, the speed may change by 60 in this step; from rest
    // at full input the value then moves 1.2 degrees.
    speed = time > 0 ? MoveTowards(speed, wanted, top / time * dt) : wanted;
    value += speed * dt;
  }
  ApplyRange();
}

// Leaves out speed and settled, which are running state rather than settings.
Value FieldCodec<AimAxis>::Read(const AimAxis& a) {
  Value v = Value::MakeMap();
  v["value"] = a.value;
  v["min"] = a.minValue;
  v["max"] = a.maxValue;
  v["wrap"] = a.wrap;
  v["maxSpeed"] = a.maxSpeed;
  v["accelTime"] = a.accelTime;
  v["decelTime"] = a.decelTime;
  v["input"] = a.input;
  return v;
}

bool FieldCodec<AimAxis>::Write(AimAxis& out, const Value& v, FieldContext&, std::string& err) {
  if (!v.IsMap()) {
    err = std::string("expects a map of axis settings, not ") + v.KindName();
    return false;
  }
  // Works on a copy, so a failed write leaves the axis as it was, and keys left out keep their
  // values.
  AimAxis axis = out;
  for (const auto& [key, item] : v.AsMap()) {
    float* number = key == "value"       ? &axis.value
                    : key == "min"       ? &axis.minValue
                    : key == "max"       ? &axis.maxValue
                    : key == "maxSpeed"  ? &axis.maxSpeed
                    : key == "accelTime" ? &axis.accelTime
                    : key == "decelTime" ? &axis.decelTime
                    : key == "input"     ? &axis.input
                                         : nullptr;
    if (key == "wrap") {
      if (!item.IsBool()) {
        err = "wrap: expects true or false";
        return false;
      }
      axis.wrap = item.AsBool();
    } else if (number == nullptr) {
      err = "unknown axis setting \"" + key +
            "\" (expected value, min, max, wrap, maxSpeed, accelTime, decelTime, input)";
      return false;
    } else if (!item.IsNumber()) {
      err = key + ": expects a number, not " + item.KindName();
      return false;
    } else if (const double number64 = item.AsDouble();
               !std::isfinite(number64) || std::fabs(number64) > std::numeric_limits<float>::max()) {
      // The limit is the largest float, so a finite double such as 1e39 is refused before the
      // cast.
      err = key + ": expects a finite number, not " + std::to_string(number64);
      return false;
    } else {
      *number = static_cast<float>(number64);
    }
  }
  // Checked after the loop, because the keys may come in any order and a lone min must be compared
  // with the max already held.
  if (axis.minValue > axis.maxValue) {
    err = "min " + std::to_string(axis.minValue) + " is above max " + std::to_string(axis.maxValue);
    return false;
  }
  if (axis.maxSpeed < 0 || axis.accelTime < 0 || axis.decelTime < 0) {
    err = "maxSpeed, accelTime and decelTime cannot be negative";
    return false;
  }
  // Makes the new value the one ApplyRange falls back to. The range itself is not applied until
  // the next step.
  axis.settled = axis.value;
  out = axis;
  return true;
}

void PanTiltAim::OnCreate() {
  system_ = GetEngine().Service<CameraSystem>();
  if (system_ == nullptr)
    Log::Main().Error("PanTiltAim on " + Object().Path() +
                      ": no camera system is installed; the aim stays still");
}

void PanTiltAim::OnActivate() {
  if (system_ != nullptr) system_->AddAim(*this);
}

void PanTiltAim::OnDeactivate() {
  if (system_ != nullptr) system_->RemoveAim(*this);
}

SceneObject& PanTiltAim::Driven() const {
  SceneObject* t = target.Get();
  return t != nullptr ? *t : Object();
}

Quat PanTiltAim::AimRotation() const {
  return EulerDegrees(verticalAxis.value, horizontalAxis.value, 0);
}

void PanTiltAim::Advance(float dt) {
  horizontalAxis.Advance(dt);
  verticalAxis.Advance(dt);
  // Written even when neither axis moved, so the aim replaces any rotation set on the driven
  // object earlier in the frame.
  Driven().SetRotation(AimRotation());
}

}  // namespace engine
