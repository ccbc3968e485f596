/*
 * Builds a tree of volume groups from JSON and lets the game change exposed levels by name.
 * Loading works on local lists and moves them into the mixer at the very end, so a failed load
 * leaves the mixer as it was. From then on each change of level runs through SetLevel, which keeps
 * the decibels and the cached linear gain in step before it tells the observer. The codec at the
 * end resolves group names in loaded fields through the engine's mixer service, so the mixer has
 * to be loaded before such fields are.
 */
#include "engine/audio/AudioMixer.h"

#include "engine/core/Files.h"
#include "engine/core/JsonReader.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Value.h"

namespace engine {

// Multiplies the cached gains from this group up to the root on each call, so a change to a parent
// needs no update of its children. Two nested groups at -20 dB give 0.1 x 0.1 = 0.01, and one
// silent parent mutes everything below it.
float AudioMixerGroup::Gain() const {
  float g = 1;
  for (const AudioMixerGroup* group = this; group != nullptr; group = group->parent_) g *= group->gain_;
  return g;
}

std::string AudioMixerGroup::Path() const {
  return parent_ != nullptr ? parent_->Path() + "/" + name_ : name_;
}

AudioMixer::AudioMixer() = default;
AudioMixer::~AudioMixer() = default;

// 20 dB gives 10, 0 dB gives 1 and -20 dB gives 0.1. At -80 dB the formula would still give
// 0.0001, so that level is cut to an exact 0.
float AudioMixer::DecibelsToGain(float decibels) {
  return decibels <= kSilenceDecibels ? 0.0f : std::pow(10.0f, decibels / 20.0f);
}

// A second load is refused because replacing groups_ would leave dangling the raw group pointers
// handed out by FindGroup and Group. After a failed load another try is allowed, since groups_ is
// still empty.
bool AudioMixer::LoadFromText(std::string_view json, const std::string& label, std::string& error) {
  if (IsLoaded()) {
    error = label + ": the mixer \"" + name_ + "\" is already loaded";
    return false;
  }
  Value root;
  if (!JsonReader::Parse(json, label, root, error)) return false;
  JsonReader r(root, label, error);
  if (!r.Keys({"name", "groups", "exposed"}, "a mixer")) return false;

  std::string name = "Mixer";
  if (!r["name"].Optional(name)) return false;
  JsonReader groupList = r["groups"];
  if (!groupList.IsList()) return false;
  if (groupList.Size() == 0) return groupList.Fail("expects one or more groups");

  std::vector<std::unique_ptr<AudioMixerGroup>> groups;
  // Sees only the groups read so far. A parent therefore has to come earlier in the list, and a
  // group can name neither itself nor a later one, which rules out cycles and lets Gain and Path
  // end at a root.
  auto find = [&](std::string_view n) -> AudioMixerGroup* {
    for (auto& g : groups)
      if (g->name_ == n) return g.get();
    return nullptr;
  };
  const bool groupsRead = groupList.EachItem([&](const JsonReader& at) {
    if (!at.Keys({"name", "parent", "volume"}, "a group")) return false;
    auto group = std::make_unique<AudioMixerGroup>();
    group->mixer_ = this;
    if (!at["name"].Text(group->name_)) return false;
    if (find(group->name_) != nullptr)
      return at.Fail("a group named \"" + group->name_ + "\" is defined twice");
    std::string parent;
    if (!at["parent"].Optional(parent)) return false;
    // The first group cannot have a parent, as nothing is defined before it, and the others must
    // have one. The result is a single tree.
    if (at["parent"].Has()) {
      if ((group->parent_ = find(parent)) == nullptr)
        return at["parent"].Fail("\"" + parent + "\" is not a group defined before it");
    } else if (!groups.empty()) {
      return at.Labelled("\"" + group->name_ + "\"").Fail("every group but the first needs a parent");
    }
    // A group without a volume keeps the default of 0 dB. A level out of range is an error in the
    // file, while SetLevel clamps one that comes from the game.
    double volume = group->volume_;
    if (!at["volume"].Optional(volume)) return false;
    if (volume < kSilenceDecibels || volume > kMaxDecibels)
      return at["volume"].Fail("must be a number of decibels within [-80, 20], not " +
                               JsonReader::Number(volume));
    group->volume_ = static_cast<float>(volume);
    group->gain_ = DecibelsToGain(group->volume_);
    groups.push_back(std::move(group));
    return true;
  });
  if (!groupsRead) return false;

  std::vector<Parameter> parameters;
  const bool exposedRead = r["exposed"].EachItem([&](const JsonReader& at) {
    if (!at.Keys({"name", "group", "property"}, "an exposed parameter")) return false;
    Parameter p{};
    std::string groupName, property = "volume";
    if (!at["name"].Text(p.name) || !at["group"].Text(groupName) || !at["property"].Optional(property))
      return false;
    if (property != "volume") return at["property"].Fail("only the \"volume\" of a group can be exposed");
    p.group = find(groupName);
    if (p.group == nullptr) return at["group"].Fail("unknown group \"" + groupName + "\"");
    // Names are unique and a group's volume is exposed at most once, so no two parameters can set
    // the same level.
    for (const Parameter& other : parameters) {
      if (other.name == p.name) return at.Fail("the parameter \"" + p.name + "\" is exposed twice");
      if (other.group == p.group)
        return at.Fail("the volume of \"" + groupName + "\" is already exposed as \"" + other.name + "\"");
    }
    // Remembers the level from the file, which SetLevel later overwrites in the group and
    // ClearFloat restores.
    p.authored = p.group->volume_;
    parameters.push_back(std::move(p));
    return true;
  });
  if (!exposedRead) return false;
  // Moving the list keeps each group at its address, so the parent_ and Parameter::group pointers
  // taken while reading stay valid.
  name_ = std::move(name);
  groups_ = std::move(groups);
  parameters_ = std::move(parameters);
  ++version_;
  return true;
}

bool AudioMixer::Load(const std::string& path, std::string& error) {
  std::string text;
  if (!ReadTextFile(path, text, error)) return false;
  return LoadFromText(text, path, error);
}

AudioMixerGroup* AudioMixer::FindGroup(std::string_view name) const {
  for (const auto& g : groups_)
    if (g->name_ == name) return g.get();
  return nullptr;
}

const AudioMixer::Parameter* AudioMixer::FindParameter(std::string_view name) const {
  for (const Parameter& p : parameters_)
    if (p.name == name) return &p;
  return nullptr;
}

std::vector<std::string> AudioMixer::ParameterNames() const {
  std::vector<std::string> names;
  for (const Parameter& p : parameters_) names.push_back(p.name);
  return names;
}

// The group must be up to date before the observer is called, because AudioSystem recomputes the
// gains of its voices inside that call. The observer receives the clamped level: a request for 30
// dB is reported as 20. The version goes up even when the level is the same as before.
void AudioMixer::SetLevel(const Parameter& p, float decibels) {
  p.group->volume_ = std::clamp(decibels, kSilenceDecibels, kMaxDecibels);
  p.group->gain_ = DecibelsToGain(p.group->volume_);
  ++version_;
  if (observer_ != nullptr) observer_->OnMixerParameterSet(p.name, p.group->volume_);
}

bool AudioMixer::SetFloat(std::string_view name, float decibels) {
  const Parameter* p = FindParameter(name);
  if (p == nullptr) {
    Log::Main().Warning("audio mixer \"" + name_ + "\" has no exposed parameter \"" + std::string(name) +
                        "\"");
    return false;
  }
  // NaN has to be stopped here, since std::clamp would pass it through to the gain. Infinities
  // need no check: they end up at -80 or 20.
  if (std::isnan(decibels)) {
    Log::Main().Warning("audio mixer \"" + name_ + "\": parameter \"" + p->name + "\" cannot be set to NaN");
    return false;
  }
  SetLevel(*p, decibels);
  return true;
}

// Reads the level in force after clamping, so SetFloat with 30 followed by GetFloat gives 20.
bool AudioMixer::GetFloat(std::string_view name, float& decibels) const {
  const Parameter* p = FindParameter(name);
  if (p == nullptr) return false;
  decibels = p->group->volume_;
  return true;
}

bool AudioMixer::ClearFloat(std::string_view name) {
  const Parameter* p = FindParameter(name);
  if (p == nullptr) return false;
  SetLevel(*p, p->authored);
  return true;
}

// A null group becomes a null value, which Write turns back into nullptr.
Value FieldCodec<AudioMixerGroup*>::Read(const AudioMixerGroup* group) {
  return group != nullptr ? Value(group->Name()) : Value();
}

// On failure `out` keeps its earlier value. Null is handled first, so clearing a field needs
// neither an engine nor a mixer.
bool FieldCodec<AudioMixerGroup*>::Write(AudioMixerGroup*& out, const Value& v, FieldContext& ctx,
                                         std::string& err) {
  if (v.IsNull()) {
    out = nullptr;
    return true;
  }
  if (!v.IsString()) {
    err = std::string("expects the name of a mixer group, not ") + v.KindName();
    return false;
  }
  Engine* engine = ctx.TargetEngine();
  AudioMixer* mixer = engine != nullptr ? engine->Service<AudioMixer>() : nullptr;
  if (mixer == nullptr) {
    err = "cannot look up mixer group \"" + v.AsString() + "\": no audio mixer is installed";
    return false;
  }
  AudioMixerGroup* group = mixer->FindGroup(v.AsString());
  if (group == nullptr) {
    err = "unknown mixer group \"" + v.AsString() + "\" (mixer \"" + mixer->Name() + "\")";
    return false;
  }
  out = group;
  return true;
}

}  // namespace engine
