/*
 * Turns the press, drag and release events of an object into clicks and values, then tells the
 * listeners. Control counts the fingers it holds and passes the steps on to overrides, which is
 * where the button, slider, toggle and dropdown differ. A new value is stored and shown first;
 * then the targets from scene files run, and the listeners added in code come last. Those targets
 * are checked when they are read and bound to a component once their object is resolved. The
 * dropdown keeps its list and blocker hidden under the outermost canvas between openings and
 * rebuilds them when its options differ.
 */
#include "engine/ui/Controls.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphics.h"

namespace engine {

namespace {

// The invisible cover below an open dropdown list: a press on it closes the list.
class DropdownBlocker final : public Component, public PointerHandler {
 public:
  // A handle rather than a pointer: once the dropdown is gone, a press finds nothing and does
  // nothing.
  Handle<Dropdown> owner;
  void OnPress(const PointerEvent&) override {
    if (Dropdown* d = owner.Get()) d->Hide();
  }
};

}  // namespace

// The strings registered here and below are the names scene files use. WriteTarget looks
// operations up by them, so renaming one makes existing targets fail when they are read.
BACKLINE_COMPONENT(Control) {
  type.Field("interactable", &Control::interactable);
  type.Field("tintedGraphic", &Control::tintedGraphic);
  type.Field("normalColor", &Control::normalColor);
  type.Field("pressedColor", &Control::pressedColor);
  type.Field("disabledColor", &Control::disabledColor);
  type.Operation("SetInteractable", &Control::SetInteractable);
}

BACKLINE_COMPONENT(Button) {
  type.Base<Control>();
  type.Field("onClick", &Button::onClick);
  type.Operation("Click", &Button::Click);
}

BACKLINE_COMPONENT(Slider) {
  type.Base<Control>();
  type.Field("value", &Slider::value);
  type.Field("fillRect", &Slider::fillRect);
  type.Field("handleRect", &Slider::handleRect);
  type.Field("onValueChanged", &Slider::onValueChanged);
  type.Operation("SetValue", &Slider::SetValue);
}

BACKLINE_COMPONENT(Toggle) {
  type.Base<Control>();
  type.Field("isOn", &Toggle::isOn);
  type.Field("graphic", &Toggle::graphic);
  type.Field("onValueChanged", &Toggle::onValueChanged);
  type.Operation("SetIsOn", &Toggle::SetIsOn);
}

BACKLINE_COMPONENT(Dropdown) {
  type.Base<Control>();
  type.Field("options", &Dropdown::options);
  type.Field("value", &Dropdown::value);
  type.Field("captionText", &Dropdown::captionText);
  type.Field("onValueChanged", &Dropdown::onValueChanged);
  type.Field("listSprite", &Dropdown::listSprite);
  type.Field("itemColor", &Dropdown::itemColor);
  type.Field("chosenItemColor", &Dropdown::chosenItemColor);
  type.Field("itemTextColor", &Dropdown::itemTextColor);
  // A negative inset would give the label a positive size delta in BuildList and make it wider
  // than its item.
  type.Field("itemTextInset", &Dropdown::itemTextInset).AtLeast(0);
  type.Operation("SetValue", &Dropdown::SetValue);
  type.Operation("Show", &Dropdown::Show);
  type.Operation("Hide", &Dropdown::Hide);
}

BACKLINE_COMPONENT(DropdownBlocker) {}

bool PointerIsOver(const PointerEvent& event, const SceneObject& object) {
  // An empty hit counts as not over the object. A cancelled touch is released with an empty hit,
  // so it ends a press without a click.
  const SceneObject* hit = event.currentHit.Get();
  return hit != nullptr && (hit == &object || hit->IsDescendantOf(&object));
}

// ---------------------------------------------------------------------------------------
// Click targets

namespace {

// Cuts at the last colon, so the path itself may hold colons and dots, then at the first dot after
// it. "Menu/Play:Button.Click" gives "Menu/Play", "Button" and "Click". An empty part or a second
// dot after the colon is refused.
bool SplitTarget(const std::string& text, std::string& path, std::string& component, std::string& operation) {
  auto colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  auto dot = text.find('.', colon + 1);
  if (dot == std::string::npos) return false;
  path = text.substr(0, colon);
  component = text.substr(colon + 1, dot - colon - 1);
  operation = text.substr(dot + 1);
  return !component.empty() && !operation.empty() && operation.find('.') == std::string::npos;
}

// What a scene file's listener entry names: the target text, the argument written with it, the
// operation and the component found for it once the object exists. A click target must be
// given the argument its operation takes; a value-change target may leave it out (the new value
// goes in its place).
template <typename Target>
bool WriteTarget(Target& out, const Value& v, FieldContext& ctx, std::string& err, bool valueFillsArgument) {
  // Clearing first means a refused value leaves no stale operation or component behind.
  out = Target{};
  const Value* text = &v;
  Value argument;
  const char* kind = valueFillsArgument ? "a value-change target" : "a click target";
  if (v.IsMap()) {
    for (const auto& [key, unused] : v.AsMap()) {
      (void)unused;
      if (key != "target" && key != "argument") {
        err = "unknown key \"" + key + "\" (" + kind + " has \"target\" and \"argument\")";
        return false;
      }
    }
    text = v.Find("target");
    if (text == nullptr) {
      err = "needs \"target\": \"Object/Path:Component.Operation\"";
      return false;
    }
    if (const Value* a = v.Find("argument")) argument = *a;
  }
  std::string path, componentName, operationName;
  if (!text->IsString() || !SplitTarget(text->AsString(), path, componentName, operationName)) {
    err = "expects \"Object/Path:Component.Operation\", not " + ToJson(*text, -1);
    return false;
  }
  const ComponentType* type = Registry::Main().Find(componentName);
  if (type == nullptr) {
    err = "no component type \"" + componentName + "\"";
    return false;
  }
  const OperationInfo* op = type->FindOperation(operationName);
  if (op == nullptr) {
    err = componentName + " has no operation \"" + operationName + "\"";
    return false;
  }
  // Only click targets are refused here: a value-change target without an argument falls back on
  // the control's new value.
  if (op->takesArgument && argument.IsNull() && !valueFillsArgument) {
    err = componentName + "." + operationName + " takes an argument: write {\"target\": \"" +
          text->AsString() + "\", \"argument\": ...}";
    return false;
  }
  if (!op->takesArgument && !argument.IsNull()) {
    err = componentName + "." + operationName + " takes no argument";
    return false;
  }
  out.target = text->AsString();
  out.argument = std::move(argument);
  out.operation = op;
  // The callback below writes through this pointer, so out must stay at the same address until the
  // path is resolved.
  Target* slot = &out;
  std::string needs = std::string(kind) + " needs an object";
  ctx.ResolveObject(path, [slot, type, componentName, needs](SceneObject* object, std::string& e) {
    if (object == nullptr) {
      e = needs;
      return false;
    }
    Component* c = object->FindComponentOfType(*type);
    if (c == nullptr) {
      e = "the object " + object->Path() + " has no " + componentName;
      return false;
    }
    slot->component = Handle<Component>(c);
    return true;
  });
  return true;
}

template <typename Target>
Value ReadTarget(const Target& t) {
  // Without an argument the short text form is written, otherwise the map form; WriteTarget takes
  // both back.
  if (t.argument.IsNull()) return Value(t.target);
  Value v = Value::MakeMap();
  v["target"] = Value(t.target);
  v["argument"] = t.argument;
  return v;
}

bool InvokeTarget(const std::string& target, const Handle<Component>& component,
                  const OperationInfo* operation, const Value& argument, const char* kind) {
  Component* c = component.Get();
  // The handle is read at each call because the component can be destroyed after loading. A target
  // that was never bound ends here too, with the same error.
  if (c == nullptr || operation == nullptr) {
    Log::Main().Error(std::string(kind) + " " + target + ": its component is gone");
    return false;
  }
  NoReferences ctx;
  std::string err;
  if (!operation->call(*c, argument, ctx, err)) {
    Log::Main().Error(std::string(kind) + " " + target + ": " + err);
    return false;
  }
  return true;
}

}  // namespace

bool ClickTarget::Invoke() const {
  return InvokeTarget(target, component, operation, argument, "click target");
}

Value FieldCodec<ClickTarget>::Read(const ClickTarget& t) {
  return ReadTarget(t);
}

bool FieldCodec<ClickTarget>::Write(ClickTarget& out, const Value& v, FieldContext& ctx, std::string& err) {
  return WriteTarget(out, v, ctx, err, false);
}

bool ChangeTarget::Invoke(const Value& changed) const {
  static const Value kNone;
  // For a slider moved to 0.4, an operation that takes an argument gets 0.4, or 1 if the target
  // was written with "argument": 1. One that takes none gets the null value.
  const Value& given = operation == nullptr || !operation->takesArgument ? kNone
                       : argument.IsNull()                               ? changed
                                                                         : argument;
  return InvokeTarget(target, component, operation, given, "value-change target");
}

Value FieldCodec<ChangeTarget>::Read(const ChangeTarget& t) {
  return ReadTarget(t);
}

bool FieldCodec<ChangeTarget>::Write(ChangeTarget& out, const Value& v, FieldContext& ctx, std::string& err) {
  return WriteTarget(out, v, ctx, err, true);
}

// ---------------------------------------------------------------------------------------
// Control

Control::~Control() = default;

void Control::OnCreate() {
  // A graphic set beforehand wins; otherwise the first one on this object is taken. With neither,
  // the control works untinted.
  if (!tintedGraphic) tintedGraphic = Handle<Graphic>(Object().FindComponent<Graphic>());
  if (Graphic* g = tintedGraphic.Get()) g->SetTintSource(this);
}

void Control::OnDeactivate() {
  // Presses held at this moment are forgotten, so a release that still arrives finds a zero count
  // and does nothing.
  pressCount_ = 0;
}

Color Control::CurrentTint() const {
  if (!IsUsable()) return disabledColor;
  return IsPressed() ? pressedColor : normalColor;
}

void Control::OnPress(const PointerEvent& event) {
  // A press that this object did not take (a control on it is not usable) changes nothing.
  if (event.pressTarget.Get() != &Object() || !IsUsable()) return;
  // A count rather than a flag, since several fingers can hold one control: with two down, lifting
  // one leaves it pressed.
  ++pressCount_;
  Pressed(event);
}

void Control::OnDrag(const PointerEvent& event) {
  if (pressCount_ > 0 && IsUsable()) Dragged(event);
}

void Control::OnRelease(const PointerEvent& event) {
  if (pressCount_ == 0) return;
  --pressCount_;
  // The count has already dropped, so the override sees the state after the lift. Usability is
  // asked again here: a button made non-interactable while held gets overSelf false and does not
  // click.
  Released(event, IsUsable() && PointerIsOver(event, Object()));
}

// ---------------------------------------------------------------------------------------
// Button

void Button::Click() {
  if (!IsUsable()) return;
  for (const ClickTarget& t : onClick) t.Invoke();
  onClickListeners.Notify();
}

void Button::Released(const PointerEvent&, bool overSelf) {
  if (overSelf) Click();
}

// ---------------------------------------------------------------------------------------
// Slider

void Slider::OnActivate() {
  // The value may have been set straight from a scene file, past SetValue, so the rectangles are
  // brought in line here, without notifying.
  UpdateVisuals();
}

void Slider::SetValue(float v) {
  v = Clamp01(v);
  // Compared after clamping, so dragging on past the right end stays at 1 and notifies once. Since
  // the value is stored before the listeners run, one that sets the same value again returns here
  // instead of looping.
  if (v == value) return;
  value = v;
  UpdateVisuals();
  for (const ChangeTarget& t : onValueChanged) t.Invoke(Value(value));
  onValueChangedListeners.Notify(value);
}

void Slider::SetValueWithoutNotify(float v) {
  value = Clamp01(v);
  UpdateVisuals();
}

float Slider::ValueAt(Vec2 screenPoint) const {
  const UiRect* rect = Object().FindComponent<UiRect>();
  if (rect == nullptr) return value;
  Rect2D r = rect->WorldRect();
  // Without a width there is no position to measure; SetValue then receives the present value and
  // changes nothing.
  if (r.width <= 0) return value;
  // On a slider at x 200 and 400 wide, a point at x 300 gives 100 / 400 = 0.25, and one at x 700
  // gives 1.25, clamped to 1.
  return Clamp01((screenPoint.x - r.x) / r.width);
}

void Slider::Pressed(const PointerEvent& event) {
  SetValue(ValueAt(event.position));
}
void Slider::Dragged(const PointerEvent& event) {
  SetValue(ValueAt(event.position));
}

void Slider::UpdateVisuals() {
  // Moves anchors along x only, so size deltas and vertical layout stay as they were set. At 0.25
  // the fill's anchors span the left quarter of its parent and both handle anchors sit at that
  // quarter.
  if (UiRect* fill = fillRect.Get()) {
    fill->anchorMin.x = 0;
    fill->anchorMax.x = value;
  }
  if (UiRect* h = handleRect.Get()) h->anchorMin.x = h->anchorMax.x = value;
}

// ---------------------------------------------------------------------------------------
// Toggle

void Toggle::OnActivate() {
  UpdateVisuals();
}

void Toggle::SetIsOn(bool on) {
  if (on == isOn) return;
  isOn = on;
  UpdateVisuals();
  for (const ChangeTarget& t : onValueChanged) t.Invoke(Value(isOn));
  onValueChangedListeners.Notify(isOn);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
  isOn = on;
  UpdateVisuals();
}

void Toggle::Released(const PointerEvent&, bool overSelf) {
  // overSelf already includes the check that the toggle is usable. SetIsOn makes no such check, so
  // code can flip a toggle that refuses fingers.
  if (overSelf) SetIsOn(!isOn);
}

void Toggle::UpdateVisuals() {
  if (Graphic* g = graphic.Get()) g->SetEnabled(isOn);
}

// ---------------------------------------------------------------------------------------
// Dropdown

namespace {

// Overwrites its find on the way up, so the outermost canvas is returned, or null when there is
// none.
Canvas* RootCanvasOf(const SceneObject& o) {
  Canvas* found = nullptr;
  for (const SceneObject* p = &o; p != nullptr; p = p->Parent())
    if (Canvas* c = p->FindComponent<Canvas>()) found = c;
  return found;
}

UiRect* AddRect(SceneObject& o, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot) {
  auto* r = o.AddComponent<UiRect>();
  r->anchorMin = anchorMin;
  r->anchorMax = anchorMax;
  r->pivot = pivot;
  // Replaces the default size delta of 100 by 100, so a rectangle anchored from 0 to 1 matches its
  // parent exactly.
  r->sizeDelta = {0, 0};
  return r;
}

}  // namespace

void Dropdown::OnActivate() {
  RefreshShownValue();
}

void Dropdown::OnDeactivate() {
  // The base must still clear the presses. Hide is needed as well because the list hangs under the
  // canvas, not under the dropdown, and would stay open without it.
  Control::OnDeactivate();
  Hide();
}

void Dropdown::OnDestroy() {
  // When the canvas goes too (a scene unloading), the list goes with it; destroying it here
  // would pull it out of a hierarchy that is being taken down.
  Engine& engine = GetEngine();
  for (SceneObject* o : {list_.Get(), blocker_.Get()})
    if (o != nullptr && (o->Parent() == nullptr || !o->Parent()->IsDestroyed())) engine.Destroy(o);
}

void Dropdown::SetOptions(std::vector<std::string> list) {
  Hide();
  options = std::move(list);
  // A value moved by this clamp is not notified: index 4 with three new options becomes 2
  // silently. The empty case is split off because the upper bound would be -1, below the lower
  // one, which std::clamp does not allow.
  value = options.empty() ? 0 : std::clamp(value, 0, static_cast<int>(options.size()) - 1);
  RefreshShownValue();
}

void Dropdown::SetValue(int index) {
  index = options.empty() ? 0 : std::clamp(index, 0, static_cast<int>(options.size()) - 1);
  if (index == value) return;
  value = index;
  RefreshShownValue();
  for (const ChangeTarget& t : onValueChanged) t.Invoke(Value(value));
  onValueChangedListeners.Notify(value);
}

void Dropdown::SetValueWithoutNotify(int index) {
  value = options.empty() ? 0 : std::clamp(index, 0, static_cast<int>(options.size()) - 1);
  RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
  Text* caption = captionText.Get();
  if (caption == nullptr) return;
  // value is a public field and can be out of range without passing through a setter; the caption
  // is then emptied.
  bool valid = value >= 0 && static_cast<size_t>(value) < options.size();
  caption->SetText(valid ? options[static_cast<size_t>(value)] : std::string());
}

void Dropdown::Released(const PointerEvent&, bool overSelf) {
  if (!overSelf) return;
  if (expanded_)
    Hide();
  else
    Show();
}

void Dropdown::Show() {
  if (expanded_ || !IsUsable() || options.empty()) return;
  // The built objects are reused until the options differ from those they were built for, or until
  // one of the two is gone.
  if (!list_ || !blocker_ || builtOptions_ != options) BuildList();
  SceneObject* list = list_.Get();
  SceneObject* blocker = blocker_.Get();
  if (list == nullptr || blocker == nullptr) return;
  // Placed at each opening, before the list is shown, because the dropdown or the screen may have
  // changed since the last one.
  PlaceList();
  blocker->SetActive(true);
  list->SetActive(true);
  expanded_ = true;
}

void Dropdown::Hide() {
  if (!expanded_) return;
  expanded_ = false;
  if (SceneObject* l = list_.Get()) l->SetActive(false);
  if (SceneObject* b = blocker_.Get()) b->SetActive(false);
}

void Dropdown::Choose(int index) {
  // The listeners run while the list is still open. Hide follows even when the item was already
  // the value, so a tap on it just closes the list.
  SetValue(index);
  Hide();
}

void Dropdown::BuildList() {
  Canvas* canvas = RootCanvasOf(Object());
  if (canvas == nullptr) {
    Log::Main().Error("Dropdown on " + Object().Path() + " is not on a canvas; its list cannot open");
    return;
  }
  Engine& engine = GetEngine();
  if (SceneObject* old = list_.Get()) engine.Destroy(old);
  if (SceneObject* old = blocker_.Get()) engine.Destroy(old);

  // Both go last under the canvas, above everything drawn so far.
  SceneObject& root = canvas->Object();
  // Created before the list, so it lies under it: the items take their own presses, and a press
  // beside them reaches the blocker.
  SceneObject* blocker = engine.CreateObject("DropdownBlocker", &root);
  AddRect(*blocker, {0, 0}, {1, 1}, {0.5f, 0.5f});
  blocker->AddComponent<Image>()->color = {0, 0, 0, 0};
  blocker->AddComponent<DropdownBlocker>()->owner = Handle<Dropdown>(this);

  SceneObject* list = engine.CreateObject("DropdownList", &root);
  // Both anchors at the canvas's bottom-left corner make anchoredPosition a plain offset from
  // there, as PlaceList needs.
  AddRect(*list, {0, 0}, {0, 0}, {0, 1});
  auto* listImage = list->AddComponent<Image>();
  listImage->sprite = listSprite;
  listImage->color = itemColor;
  const Text* caption = captionText.Get();
  for (size_t i = 0; i < options.size(); ++i) {
    SceneObject* item = engine.CreateObject("Item" + std::to_string(i), list);
    AddRect(*item, {0, 1}, {1, 1}, {0.5f, 1});
    item->AddComponent<Image>()->sprite = listSprite;
    Handle<Dropdown> self(this);
    int index = static_cast<int>(i);
    item->AddComponent<Button>()->onClickListeners.Add([self, index] {
      if (Dropdown* d = self.Get()) d->Choose(index);
    });
    SceneObject* label = engine.CreateObject("Label", item);
    // The anchors cover the item, so the default inset of 20 gives a size delta of -40: in an item
    // 200 wide the label is 160, with 20 free on either side.
    AddRect(*label, {0, 0}, {1, 1}, {0.5f, 0.5f})->sizeDelta = {-2 * itemTextInset, 0};
    auto* text = label->AddComponent<Text>();
    text->text = options[i];
    text->fontSize = caption != nullptr ? caption->fontSize : 14;
    text->alignment = TextAlignment::MiddleLeft;
    text->color = itemTextColor;
    text->raycastTarget = false;
  }
  blocker->SetActive(false);
  list->SetActive(false);
  list_ = Handle<SceneObject>(list);
  blocker_ = Handle<SceneObject>(blocker);
  builtOptions_ = options;
}

void Dropdown::PlaceList() {
  SceneObject* list = list_.Get();
  Canvas* canvas = RootCanvasOf(Object());
  const UiRect* own = Object().FindComponent<UiRect>();
  if (list == nullptr || canvas == nullptr || own == nullptr) return;
  // The list hangs below the dropdown, as wide as it, one dropdown height per item; it opens
  // upwards when there is no room below. Canvas units from the canvas's bottom-left corner.
  const float scale = canvas->ScaleFactor();
  Rect2D r = own->WorldRect();
  float itemHeight = r.height / scale;
  float height = itemHeight * static_cast<float>(options.size());
  UiRect* listRect = list->FindComponent<UiRect>();
  // With scale 2, three options and a dropdown 80 pixels high, an item is 40 units and the list
  // 120. A bottom edge at 300 pixels gives 150 - 120 = 30, so the list hangs below; at 200 it
  // gives -20, so it opens upwards from the top edge, at 140 units.
  bool below = r.y / scale - height >= 0;
  listRect->pivot = below ? Vec2(0, 1) : Vec2(0, 0);
  listRect->anchoredPosition = below ? Vec2(r.x, r.y) / scale : Vec2(r.x, r.y + r.height) / scale;
  listRect->sizeDelta = {r.width / scale, height};
  for (size_t i = 0; i < list->ChildCount(); ++i) {
    SceneObject* item = list->Child(i);
    if (UiRect* itemRect = item->FindComponent<UiRect>()) {
      itemRect->sizeDelta = {0, itemHeight};
      // Offsets run down from the list's top edge: item 2 at height 40 sits at -80. The child
      // index serves as the option index, so the list must hold nothing but items, in option
      // order.
      itemRect->anchoredPosition = {0, -itemHeight * static_cast<float>(i)};
    }
    // The chosen option stands out, so the list shows where it opened from.
    if (Image* image = item->FindComponent<Image>())
      image->color = static_cast<int>(i) == value ? chosenItemColor : itemColor;
  }
}

}  // namespace engine
