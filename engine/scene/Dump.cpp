/*
 * Turns the engine's current state into one Value tree: the scene name, the clock, an entry per
 * object, then the delayed calls and the routines. DumpState walks the engine and hands each
 * object to DumpObject, which reads component fields through the registry's FieldInfo readers, so
 * a newly registered field appears without a change here. Calls and routines refer to their object
 * by its path, the same text as in that object's entry.
 */
#include "engine/scene/Dump.h"

#include <map>

#include "engine/core/Engine.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/Layers.h"
#include "engine/core/Registry.h"
#include "engine/core/SceneObject.h"

namespace engine {

static Value DumpObject(const SceneObject& o) {
  Value entry = Value::MakeMap();
  entry["path"] = Value(o.Path());
  entry["name"] = Value(o.Name());
  entry["tag"] = Value(o.Tag());
  std::string_view layer = LayerName(o.Layer());
  // A layer without a name is written as its number, so a reader must accept both text and a
  // number here.
  entry["layer"] = layer.empty() ? Value(o.Layer()) : Value(layer);
  entry["activeSelf"] = Value(o.ActiveSelf());
  entry["activeInHierarchy"] = Value(o.ActiveInHierarchy());
  entry["position"] = FieldCodec<Vec3>::Read(o.Position());
  entry["rotation"] = FieldCodec<Vec3>::Read(o.EulerAngles());
  entry["scale"] = FieldCodec<Vec3>::Read(o.LocalScale());
  Value comps = Value::MakeMap();
  std::map<std::string, int> seen;
  std::vector<const FieldInfo*> fields;
  for (const auto& c : o.Components()) {
    if (c->Type() == nullptr) continue;
    std::string key = c->Type()->name;
    // Keeps keys apart when an object has several components of one type: the first takes the bare
    // name and later ones get a counter, so three Spinners become Spinner, Spinner#1 and
    // Spinner#2.
    int n = seen[key]++;
    if (n > 0) key.append("#").append(std::to_string(n));
    Value values = Value::MakeMap();
    values["enabled"] = Value(c->Enabled());
    // The vector is shared by the loop to reuse its storage, so it is emptied before the next
    // type's fields go in.
    fields.clear();
    c->Type()->AllFields(fields);
    for (const FieldInfo* f : fields) values[f->name] = f->read(*c);
    comps[key] = std::move(values);
  }
  entry["components"] = std::move(comps);
  return entry;
}

Value DumpState(Engine& engine) {
  Value root = Value::MakeMap();
  // With no active scene the key is still there, holding an empty Value.
  root["scene"] = engine.ActiveScene() != nullptr ? Value(engine.ActiveScene()->Name()) : Value();
  const Time& t = engine.GetTime();
  Value clock = Value::MakeMap();
  clock["time"] = Value(t.time);
  clock["unscaledTime"] = Value(t.unscaledTime);
  clock["frameCount"] = Value(t.frameCount);
  clock["timeScale"] = Value(t.timeScale);
  clock["deltaTime"] = Value(t.deltaTime);
  root["clock"] = std::move(clock);

  Value objects = Value::MakeList();
  engine.ForEachObject([&](SceneObject& o) { objects.Push(DumpObject(o)); });
  root["objects"] = std::move(objects);

  Value calls = Value::MakeList();
  for (const auto& call : engine.PendingCalls()) {
    Component* c = call.target.Get();
    // The path and type name are read through the component, so a call whose target no longer
    // resolves is left out.
    if (c == nullptr) continue;
    Value v = Value::MakeMap();
    v["object"] = Value(c->Object().Path());
    v["component"] = Value(std::string(c->TypeName()));
    v["operation"] = Value(call.operation->name);
    v["due"] = Value(call.due);
    calls.Push(std::move(v));
  }
  root["delayedCalls"] = std::move(calls);

  Value routines = Value::MakeList();
  for (const auto& r : engine.Routines()) {
    Component* c = r.owner.Get();
    // A finished routine can still be in the engine's list; it is passed over, as is one whose
    // owner is gone.
    if (r.finished || c == nullptr) continue;
    Value v = Value::MakeMap();
    v["object"] = Value(c->Object().Path());
    v["component"] = Value(std::string(c->TypeName()));
    v["name"] = Value(std::string(r.name));
    routines.Push(std::move(v));
  }
  root["routines"] = std::move(routines);
  return root;
}

}  // namespace engine
