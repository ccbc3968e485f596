/*
 * Registers the fields of graphics and masks with the engine and works out what follows from them:
 * the tinted colour, the covered part of an image and a mask's clip. Padding passes through its
 * own codec as a list of four numbers. Results are computed afresh on each call, so a changed
 * field counts from the next one.
 */
#include "engine/ui/Graphics.h"

#include <algorithm>

#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Controls.h"

namespace engine {

BACKLINE_COMPONENT(Graphic) {
  type.Field("color", &Graphic::color);
  type.Field("raycastTarget", &Graphic::raycastTarget);
}

BACKLINE_COMPONENT(Image) {
  type.Base<Graphic>();
  type.Field("sprite", &Image::sprite);
  type.Field("type", &Image::type);
  type.Field("fillMethod", &Image::fillMethod);
  type.Field("fillOrigin", &Image::fillOrigin);
  type.Field("fillAmount", &Image::fillAmount);
  type.Operation("SetFillAmount", &Image::SetFillAmount);
}

BACKLINE_COMPONENT(Text) {
  type.Base<Graphic>();
  type.Field("text", &Text::text);
  type.Field("fontSize", &Text::fontSize);
  type.Field("alignment", &Text::alignment);
  type.Operation("SetText", &Text::SetText);
}

BACKLINE_COMPONENT(RectMask) {
  type.Field("padding", &RectMask::padding);
}

Color Graphic::DrawColor() const {
  const Control* source = tintSource_.Get();
  if (source == nullptr) return color;
  Color t = source->CurrentTint();
  return {color.r * t.r, color.g * t.g, color.b * t.b, color.a * t.a};
}

void Graphic::SetTintSource(const Control* control) {
  tintSource_ = Handle<Control>(control);
}

const Control* Graphic::TintSource() const {
  return tintSource_.Get();
}

Rect2D Image::FilledPart(const Rect2D& r) const {
  if (type != ImageType::Filled) return r;
  // The field can also be set directly, past the clamp in SetFillAmount, so it is clamped again.
  float fill = Clamp01(fillAmount);
  Rect2D out = r;
  if (fillMethod == FillMethod::Horizontal) {
    out.width = r.width * fill;
    // Moving x keeps the right edge fixed: x 10, width 200 and fill 0.25 give width 50 at x 160.
    if (fillOrigin == 1) out.x = r.x + r.width - out.width;
  } else {
    out.height = r.height * fill;
    if (fillOrigin == 1) out.y = r.y + r.height - out.height;
  }
  return out;
}

Value FieldCodec<Padding>::Read(const Padding& p) {
  return Value::MakeList({Value(p.left), Value(p.bottom), Value(p.right), Value(p.top)});
}

bool FieldCodec<Padding>::Write(Padding& out, const Value& v, FieldContext&, std::string& err) {
  if (!v.IsList() || v.Size() != 4) {
    err = "expects [left, bottom, right, top]";
    return false;
  }
  // Collected here first, so a bad element leaves `out` untouched.
  float f[4];
  for (size_t i = 0; i < 4; ++i) {
    if (!v.AsList()[i].IsNumber()) {
      err = "expects [left, bottom, right, top] as numbers, element " + std::to_string(i) + " is " +
            v.AsList()[i].KindName();
      return false;
    }
    f[i] = static_cast<float>(v.AsList()[i].AsDouble());
  }
  out = {f[0], f[1], f[2], f[3]};
  return true;
}

Rect2D RectMask::ClipRect(const UiFrame& frame) const {
  // The padding is in the rectangle's own units, so it comes off a copy before the conversion to
  // screen.
  UiFrame inset = frame;
  Rect2D& r = inset.rect;
  r.x += padding.left;
  r.y += padding.bottom;
  // Oversized padding gives an empty clip, not a negative one: width 100 less 60 and 60 becomes 0.
  r.width = std::max(0.0f, r.width - padding.left - padding.right);
  r.height = std::max(0.0f, r.height - padding.bottom - padding.top);
  return inset.ScreenRect();
}

}  // namespace engine
