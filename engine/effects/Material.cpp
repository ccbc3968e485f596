/*
 * Stores a material's properties as short lists of name and value pairs, and fills materials from
 * JSON descriptions or scene fields. Changes to the shader, properties and keywords go through
 * setters that raise the version, which is how a renderer notices them. ReadMaterial uses those
 * same setters for each key it meets. The field codec takes null, an inline description, which it
 * hands to ReadMaterial, or a name, which it looks up in the engine's MaterialLibrary.
 */
#include "engine/effects/Material.h"

#include <algorithm>
#include <iterator>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/effects/MaterialLibrary.h"

namespace engine {

namespace {

// A linear search that gives a pointer into the list, or nullptr when the name is missing. The
// pointer holds only until the list grows, so callers use it at once.
template <typename T>
T* FindIn(std::vector<std::pair<std::string, T>>& list, std::string_view key) {
  for (auto& [k, v] : list)
    if (k == key) return &v;
  return nullptr;
}

template <typename T>
const T* FindIn(const std::vector<std::pair<std::string, T>>& list, std::string_view key) {
  for (const auto& [k, v] : list)
    if (k == key) return &v;
  return nullptr;
}

}  // namespace

void Material::SetShader(std::string shader) {
  shader_ = std::move(shader);
  ++version_;
}

// Overwrites the property in place or appends it, so a name occurs once in the list. The version
// rises even when the new colour equals the old one.
void Material::SetColor(std::string_view property, const Color& color) {
  if (Color* c = FindIn(colors_, property))
    *c = color;
  else
    colors_.emplace_back(std::string(property), color);
  ++version_;
}

Color Material::GetColor(std::string_view property) const {
  const Color* c = FindIn(colors_, property);
  // The zeros are spelled out because a default Color is white. HasColor tells a missing colour
  // from one stored as all zeros.
  return c != nullptr ? *c : Color{0, 0, 0, 0};
}

bool Material::HasColor(std::string_view property) const {
  return FindIn(colors_, property) != nullptr;
}

void Material::SetFloat(std::string_view property, float value) {
  if (float* f = FindIn(floats_, property))
    *f = value;
  else
    floats_.emplace_back(std::string(property), value);
  ++version_;
}

float Material::GetFloat(std::string_view property) const {
  const float* f = FindIn(floats_, property);
  return f != nullptr ? *f : 0.0f;
}

bool Material::HasFloat(std::string_view property) const {
  return FindIn(floats_, property) != nullptr;
}

void Material::SetTexture(std::string_view property, std::string texture) {
  if (std::string* t = FindIn(textures_, property))
    *t = std::move(texture);
  else
    textures_.emplace_back(std::string(property), std::move(texture));
  ++version_;
}

const std::string& Material::GetTexture(std::string_view property) const {
  // Static, so the reference returned for a missing texture stays valid. A reference to a found
  // texture points into the material's own list and can go stale when another texture is added.
  static const std::string none;
  const std::string* t = FindIn(textures_, property);
  return t != nullptr ? *t : none;
}

void Material::EnableKeyword(std::string_view keyword) {
  // Keeps each keyword in the list once, so DisableKeyword needs to erase a single entry. Enabling
  // one that is already on leaves the version alone, which spares renderers an upload.
  if (IsKeywordEnabled(keyword)) return;
  keywords_.emplace_back(keyword);
  ++version_;
}

void Material::DisableKeyword(std::string_view keyword) {
  auto it = std::find(keywords_.begin(), keywords_.end(), keyword);
  if (it == keywords_.end()) return;
  keywords_.erase(it);
  ++version_;
}

bool Material::IsKeywordEnabled(std::string_view keyword) const {
  return std::find(keywords_.begin(), keywords_.end(), keyword) != keywords_.end();
}

// Changes only what the description mentions; other properties of the material keep their values.
// A failure part way leaves the earlier keys applied, so a caller that needs all or nothing must
// read into a fresh material.
bool ReadMaterial(const JsonReader& d, Material& out, bool allowName) {
  static constexpr std::string_view kKeys[] = {"name", "shader", "colors", "floats", "textures", "keywords"};
  // "name" must stay first in the list: without allowName the pointer starts one further on and
  // the count drops from 6 to 5, which leaves out just that key.
  if (!d.Keys(allowName ? kKeys : kKeys + 1, allowName ? std::size(kKeys) : std::size(kKeys) - 1,
              "a material"))
    return false;
  // The keys in the order they are written, as a material is changed in that order.
  return d.EachKey([&](const std::string& key, const JsonReader& v) {
    std::string text;
    if (key == "name") {
      if (!v.Text(text)) return false;
      out.SetName(std::move(text));
    } else if (key == "shader") {
      if (!v.Read(text)) return false;
      out.SetShader(std::move(text));
    } else if (key == "colors") {
      NoReferences none;
      return v.EachKey([&](const std::string& property, const JsonReader& value) {
        Color c;
        std::string err;
        // Colours go through the colour field codec, so they take the same forms as any colour
        // field. Its bare message is passed to the reader of this value, which reports the
        // failure.
        if (!FieldCodec<Color>::Write(c, value.Ref(), none, err)) return value.Fail(err);
        out.SetColor(property, c);
        return true;
      });
    } else if (key == "floats") {
      return v.EachKey([&](const std::string& property, const JsonReader& value) {
        float f = 0;
        if (!value.Read(f)) return false;
        out.SetFloat(property, f);
        return true;
      });
    } else if (key == "textures") {
      return v.EachKey([&](const std::string& property, const JsonReader& value) {
        std::string texture;
        if (!value.Read(texture)) return false;
        out.SetTexture(property, std::move(texture));
        return true;
      });
    } else {
      // This branch handles "keywords", the one listed key not tested above. A keyword written
      // twice is enabled once.
      return v.EachItem([&](const JsonReader& keyword) {
        std::string name;
        if (!keyword.Text(name)) return false;
        out.EnableKeyword(name);
        return true;
      });
    }
    return true;
  });
}

// Gives the name alone, without the properties. An inline material that was given no name reads as
// "Inline", and an empty pointer as null.
Value FieldCodec<MaterialPtr>::Read(const MaterialPtr& material) {
  return material ? Value(material->Name()) : Value();
}

// Assigns the field only on success, so a bad description or an unknown name leaves the material
// it had.
bool FieldCodec<MaterialPtr>::Write(MaterialPtr& out, const Value& v, FieldContext& ctx, std::string& err) {
  if (v.IsNull()) {
    out.reset();
    return true;
  }
  if (v.IsMap()) {
    // Through the load's cursor when it offers one (its message is then the whole message),
    // else through one of our own whose message the caller puts after its own place.
    auto* loader = dynamic_cast<ReaderContext*>(&ctx);
    const JsonReader* at = loader != nullptr ? loader->CursorAt(v) : nullptr;
    static const std::string kNoFile;
    JsonReader own(v, kNoFile, err);
    // Each inline description makes a new material that is not added to the library, so two fields
    // with the same text do not share one. "Inline" stands unless the description has a name.
    auto material = std::make_shared<Material>("Inline");
    if (!ReadMaterial(at != nullptr ? *at : own, *material, true)) return false;
    out = std::move(material);
    return true;
  }
  if (!v.IsString()) {
    err = "expects a material name or description, not " + JsonReader::Describe(v);
    return false;
  }
  // A name can be resolved only with an engine that has a material library; null and inline
  // descriptions are handled above and work without either.
  Engine* engine = ctx.TargetEngine();
  MaterialLibrary* library = engine != nullptr ? engine->Service<MaterialLibrary>() : nullptr;
  if (library == nullptr) {
    err = "cannot look up material \"" + v.AsString() + "\": no material library is installed";
    return false;
  }
  MaterialPtr material = library->Find(v.AsString());
  if (!material) {
    err = "unknown material \"" + v.AsString() + "\"";
    return false;
  }
  out = std::move(material);
  return true;
}

}  // namespace engine
