#pragma once
// The interface controls: button, slider, toggle and dropdown (the joystick is in
// Joystick.h). Each takes presses on its own object (the rules are in EventSystem.h); a
// control that is not usable (its component disabled, its object inactive or `interactable`
// false) takes none: the press handlers on its object hear the press, but neither it nor any
// other component there hears a release.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Pointer.h"
#include "engine/l10n/OptionsTarget.h"
#include "engine/ui/Listeners.h"

namespace engine {

class Graphic;
class SceneObject;
class Text;
class UiRect;
struct OperationInfo;

// A component that takes presses on its object although the object carries no control
// derives from PointerHandler as well as from Component. Controls are pointer handlers.
class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  // The finger that this object took the press of has moved.
  virtual void OnDrag(const PointerEvent& /*event*/) {}
};

// Whether the hit under the finger (event.currentHit) is `object` or lies below it: how a
// release over a button's own label still counts as over the button.
bool PointerIsOver(const PointerEvent& event, const SceneObject& object);

// One click listener of a scene file: "Object/Path:Component.Operation", or
// {"target": "Object/Path:Component.Operation", "argument": value} for an operation that
// takes an argument. The component and the operation are checked when the file is read.
struct ClickTarget {
  std::string target;  // as written
  Value argument;
  Handle<Component> component;
  const OperationInfo* operation = nullptr;
  // Calls the operation; false (and a logged error) when its component is gone or it fails.
  bool Invoke() const;
};

template <>
struct FieldCodec<ClickTarget> {
  static const char* TypeName() { return "click target"; }
  static Value Read(const ClickTarget& t);
  static bool Write(ClickTarget& out, const Value& v, FieldContext& ctx, std::string& err);
};

// One value-change listener of a scene file, written as a click target is. An operation that
// takes an argument and is given none receives the control's new value (a slider's float, a
// toggle's bool, a dropdown's index); one given an "argument" receives that; one that takes
// none is called with nothing.
struct ChangeTarget {
  std::string target;  // as written
  Value argument;      // null: the new value
  Handle<Component> component;
  const OperationInfo* operation = nullptr;
  // Calls the operation with the new value (or the written argument); false (and a logged
  // error) when its component is gone or it fails.
  bool Invoke(const Value& changed) const;
};

template <>
struct FieldCodec<ChangeTarget> {
  static const char* TypeName() { return "value-change target"; }
  static Value Read(const ChangeTarget& t);
  static bool Write(ChangeTarget& out, const Value& v, FieldContext& ctx, std::string& err);
};

// The base of the controls: whether it is usable, the tint of its graphic, the presses it
// holds.
class Control : public Component, public PointerHandler {
 public:
  bool interactable = true;
  Handle<Graphic> tintedGraphic;  // the first graphic on this object when empty
  Color normalColor{1, 1, 1, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

  ~Control() override = 0;

  void OnCreate() override;
  void OnDeactivate() override;
  void OnPress(const PointerEvent& event) final;
  void OnRelease(const PointerEvent& event) final;
  void OnDrag(const PointerEvent& event) final;

  void SetInteractable(bool on) { interactable = on; }
  // Takes presses: active, enabled and interactable.
  bool IsUsable() const { return ActiveAndEnabled() && interactable; }
  bool IsPressed() const { return pressCount_ > 0; }
  // The tint of the tinted graphic for the control's state now.
  Color CurrentTint() const;

 protected:
  // A finger pressed this control (only while it is usable).
  virtual void Pressed(const PointerEvent& /*event*/) {}
  virtual void Dragged(const PointerEvent& /*event*/) {}
  // The finger that pressed it was lifted; `overSelf` when the hit under the finger is this
  // object or lies below it and the control is still usable.
  virtual void Released(const PointerEvent& /*event*/, bool /*overSelf*/) {}

 private:
  int pressCount_ = 0;
};

class Button : public Control {
 public:
  std::vector<ClickTarget> onClick;  // from scene files, called before the listeners in code
  Listeners<> onClickListeners;

  // Clicks as a finger would: the targets and the listeners, if the button is usable.
  void Click();

 protected:
  void Released(const PointerEvent& event, bool overSelf) override;
};

// A horizontal slider from 0 (left) to 1 (right). A finger that presses it sets the value
// at its position and drags it; the release reaches every component on its object.
class Slider : public Control {
 public:
  float value = 0;
  Handle<UiRect> fillRect;                   // stretched from the left to the value
  Handle<UiRect> handleRect;                 // placed at the value
  std::vector<ChangeTarget> onValueChanged;  // from scene files, called before the listeners in code
  Listeners<float> onValueChangedListeners;

  void OnActivate() override;
  // Clamps to 0..1; notifies only when the value changes.
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  // The value at a screen point.
  float ValueAt(Vec2 screenPoint) const;

 protected:
  void Pressed(const PointerEvent& event) override;
  void Dragged(const PointerEvent& event) override;

 private:
  void UpdateVisuals();
};

// Flips on a release over itself; its graphic (a check mark) is shown while it is on.
class Toggle : public Control {
 public:
  bool isOn = false;
  Handle<Graphic> graphic;
  std::vector<ChangeTarget> onValueChanged;  // from scene files, called before the listeners in code
  Listeners<bool> onValueChangedListeners;

  void OnActivate() override;
  // Notifies only when the state changes.
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);

 protected:
  void Released(const PointerEvent& event, bool overSelf) override;

 private:
  void UpdateVisuals();
};

// A list of options, one chosen. A release over it opens the list above everything on its
// canvas ("<canvas>/DropdownList/Item0" ...); a release over an item chooses it, a press
// anywhere else closes the list.
class Dropdown : public Control, public OptionsTarget {
 public:
  std::vector<std::string> options;
  int value = 0;
  Handle<Text> captionText;                  // shows the chosen option
  std::vector<ChangeTarget> onValueChanged;  // from scene files, called before the listeners in code
  Listeners<int> onValueChangedListeners;
  // How the open list looks: its items' sprite (empty: plain rectangles), their colour, the
  // chosen item's colour, the colour of their labels, and the labels' inset from either side
  // (canvas units).
  std::string listSprite;
  Color itemColor{1, 1, 1, 1};
  Color chosenItemColor{0.82f, 0.88f, 1, 1};
  Color itemTextColor{0, 0, 0, 1};
  float itemTextInset = 20;

  void OnActivate() override;
  void OnDeactivate() override;
  void OnDestroy() override;

  void SetOptions(std::vector<std::string> list);
  void ClearOptions() { SetOptions({}); }
  // The entries' texts in the selected locale (a LocalizedOptions on the same object).
  void ShowLocalizedOptions(std::vector<std::string> list) override { SetOptions(std::move(list)); }
  // Clamps to the options; notifies only when the value changes.
  void SetValue(int index);
  void SetValueWithoutNotify(int index);
  // Writes the chosen option into the caption.
  void RefreshShownValue();

  void Show();
  void Hide();
  bool IsExpanded() const { return expanded_; }
  // The list's object while it exists (its items are "Item0", "Item1" ...).
  SceneObject* List() const { return list_.Get(); }

 protected:
  void Released(const PointerEvent& event, bool overSelf) override;

 private:
  void BuildList();
  void PlaceList();
  void Choose(int index);

  bool expanded_ = false;
  Handle<SceneObject> list_;
  Handle<SceneObject> blocker_;
  std::vector<std::string> builtOptions_;
};

}  // namespace engine
