#pragma once
// What the interface draws: images and texts (graphics), and rectangle masks that clip the
// graphics below them. A graphic with raycastTarget set is what a finger can hit (see
// EventSystem.h); a mask also clips those hits.

#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/ui/Canvas.h"

namespace engine {

class Control;

enum class GraphicKind { Image, Text };

class Graphic : public Component {
 public:
  Color color;
  bool raycastTarget = true;

  virtual GraphicKind Kind() const = 0;
  // The colour drawn: `color` times the tint of the control that shows through it.
  Color DrawColor() const;
  // The control whose state tints this graphic (set by the control).
  void SetTintSource(const Control* control);
  const Control* TintSource() const;

 private:
  Handle<Control> tintSource_;
};

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical };

class Image : public Graphic {
 public:
  std::string sprite;
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  int fillOrigin = 0;    // 0: fills from the left (bottom), 1: from the right (top)
  float fillAmount = 1;  // 0..1, used when the type is Filled

  GraphicKind Kind() const override { return GraphicKind::Image; }
  void SetFillAmount(float amount) { fillAmount = Clamp01(amount); }
  // The part of a screen rectangle this image covers (all of it unless filled).
  Rect2D FilledPart(const Rect2D& screenRect) const;
};

enum class TextAlignment {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

// A label. Whatever drives its string (a localized-text binding, a counter) sets it through
// SetText; the text shown is always `text`.
class Text : public Graphic {
 public:
  std::string text;
  int fontSize = 14;
  TextAlignment alignment = TextAlignment::UpperLeft;

  GraphicKind Kind() const override { return GraphicKind::Text; }
  const std::string& GetText() const { return text; }
  // Unchanged text writes nothing; a new one reuses the room the old one had, so a label that
  // shows the same few texts again and again allocates nothing once it has held the longest.
  void SetText(const std::string& value) {
    if (text != value) text.assign(value);
  }
};

// Insets of a rectangle, in its own units.
struct Padding {
  float left = 0, bottom = 0, right = 0, top = 0;
  friend bool operator==(const Padding&, const Padding&) = default;
};

template <>
struct FieldCodec<Padding> {
  static const char* TypeName() { return "padding"; }
  static Value Read(const Padding& p);
  // [left, bottom, right, top]
  static bool Write(Padding& out, const Value& v, FieldContext&, std::string& err);
};

// Clips the graphics below it (not its own object's) to its rectangle less the padding, for
// drawing and for hits.
class RectMask : public Component {
 public:
  Padding padding;

  void SetPadding(const Padding& p) { padding = p; }
  // The clip on screen for this mask's frame.
  Rect2D ClipRect(const UiFrame& frame) const;
};

}  // namespace engine

BACKLINE_ENUM_NAMES(engine::ImageType, "Simple", "Filled");
BACKLINE_ENUM_NAMES(engine::FillMethod, "Horizontal", "Vertical");
BACKLINE_ENUM_NAMES(engine::TextAlignment, "UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft",
                    "MiddleCenter", "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight");
