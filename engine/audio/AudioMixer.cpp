#include "engine/audio/AudioMixer.h"

#include "engine/core/Files.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Value.h"

namespace engine {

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

float AudioMixer::DecibelsToGain(float decibels) {
  return decibels <= kSilenceDecibels ? 0.0f : std::pow(10.0f, decibels / 20.0f);
}

namespace {

bool CheckKeys(const Value& entry, std::initializer_list<std::string_view> allowed, const std::string& where,
               std::string& error) {
  if (!entry.IsMap()) {
    error = where + ": expects a map, not " + entry.KindName();
    return false;
  }
  for (const auto& [key, value] : entry.AsMap()) {
    if (std::find(allowed.begin(), allowed.end(), key) != allowed.end()) continue;
    std::string list;
    for (std::string_view a : allowed) list += (list.empty() ? "" : ", ") + std::string(a);
    error = where + ": unknown key \"" + key + "\" (expected " + list + ")";
    return false;
  }
  return true;
}

bool ReadName(const Value& entry, const char* key, const std::string& where, std::string& out,
              std::string& error) {
  const Value* v = entry.Find(key);
  if (v == nullptr || !v->IsString() || v->AsString().empty()) {
    error = where + ": needs a \"" + key + "\" text";
    return false;
  }
  out = v->AsString();
  return true;
}

}  // namespace

bool AudioMixer::LoadFromText(std::string_view json, const std::string& label, std::string& error) {
  if (IsLoaded()) {
    error = label + ": the mixer \"" + name_ + "\" is already loaded";
    return false;
  }
  Value root;
  std::string parseError;
  if (!ParseJson(json, root, parseError)) {
    error = label + ": " + parseError;
    return false;
  }
  if (!CheckKeys(root, {"name", "groups", "exposed"}, label, error)) return false;

  std::string name = "Mixer";
  if (const Value* n = root.Find("name")) {
    if (!n->IsString()) {
      error = label + ": name: expects a text";
      return false;
    }
    name = n->AsString();
  }
  const Value* groupList = root.Find("groups");
  if (groupList == nullptr || !groupList->IsList() || groupList->Size() == 0) {
    error = label + ": needs a non-empty \"groups\" list";
    return false;
  }

  std::vector<std::unique_ptr<AudioMixerGroup>> groups;
  auto find = [&](std::string_view n) -> AudioMixerGroup* {
    for (auto& g : groups)
      if (g->name_ == n) return g.get();
    return nullptr;
  };
  for (size_t i = 0; i < groupList->Size(); ++i) {
    const Value& entry = groupList->AsList()[i];
    const std::string where = label + ": groups[" + std::to_string(i) + "]";
    if (!CheckKeys(entry, {"name", "parent", "volume"}, where, error)) return false;
    auto group = std::make_unique<AudioMixerGroup>();
    group->mixer_ = this;
    if (!ReadName(entry, "name", where, group->name_, error)) return false;
    if (find(group->name_) != nullptr) {
      error = where + ": a group named \"" + group->name_ + "\" is defined twice";
      return false;
    }
    if (const Value* parent = entry.Find("parent")) {
      if (!parent->IsString() || (group->parent_ = find(parent->AsString())) == nullptr) {
        error = where + ": parent " + (parent->IsString() ? "\"" + parent->AsString() + "\"" : "") +
                " is not a group defined before it";
        return false;
      }
    } else if (i > 0) {
      error = where + " (\"" + group->name_ + "\"): every group but the first needs a parent";
      return false;
    }
    if (const Value* volume = entry.Find("volume")) {
      if (!volume->IsNumber() || volume->AsDouble() < kSilenceDecibels || volume->AsDouble() > kMaxDecibels) {
        error = where + ": volume must be a number of decibels within [-80, 20]";
        return false;
      }
      group->volume_ = static_cast<float>(volume->AsDouble());
    }
    group->gain_ = DecibelsToGain(group->volume_);
    groups.push_back(std::move(group));
  }

  std::vector<Parameter> parameters;
  if (const Value* exposed = root.Find("exposed")) {
    if (!exposed->IsList()) {
      error = label + ": exposed: expects a list";
      return false;
    }
    for (size_t i = 0; i < exposed->Size(); ++i) {
      const Value& entry = exposed->AsList()[i];
      const std::string where = label + ": exposed[" + std::to_string(i) + "]";
      if (!CheckKeys(entry, {"name", "group", "property"}, where, error)) return false;
      Parameter p{};
      std::string groupName;
      if (!ReadName(entry, "name", where, p.name, error) ||
          !ReadName(entry, "group", where, groupName, error))
        return false;
      if (const Value* property = entry.Find("property");
          property != nullptr && !(*property == Value("volume"))) {
        error = where + ": only the \"volume\" of a group can be exposed";
        return false;
      }
      p.group = find(groupName);
      if (p.group == nullptr) {
        error = where + ": unknown group \"" + groupName + "\"";
        return false;
      }
      for (const Parameter& other : parameters) {
        if (other.name == p.name) {
          error = where + ": the parameter \"" + p.name + "\" is exposed twice";
          return false;
        }
        if (other.group == p.group) {
          error =
              where + ": the volume of \"" + groupName + "\" is already exposed as \"" + other.name + "\"";
          return false;
        }
      }
      p.authored = p.group->volume_;
      parameters.push_back(std::move(p));
    }
  }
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
  if (std::isnan(decibels)) {
    Log::Main().Warning("audio mixer \"" + name_ + "\": parameter \"" + p->name + "\" cannot be set to NaN");
    return false;
  }
  SetLevel(*p, decibels);
  return true;
}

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

Value FieldCodec<AudioMixerGroup*>::Read(const AudioMixerGroup* group) {
  return group != nullptr ? Value(group->Name()) : Value();
}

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
