#include "engine/effects/Material.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/effects/MaterialLibrary.h"

namespace engine {

namespace {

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

void Material::SetColor(std::string_view property, const Color& color) {
  if (Color* c = FindIn(colors_, property))
    *c = color;
  else
    colors_.emplace_back(std::string(property), color);
  ++version_;
}

Color Material::GetColor(std::string_view property) const {
  const Color* c = FindIn(colors_, property);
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
  static const std::string none;
  const std::string* t = FindIn(textures_, property);
  return t != nullptr ? *t : none;
}

void Material::EnableKeyword(std::string_view keyword) {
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

bool ReadMaterial(const Value& d, Material& out, bool allowName, std::string& error) {
  if (!d.IsMap()) {
    error = std::string("a material is described by a map, not ") + d.KindName();
    return false;
  }
  NoReferences ctx;
  for (const auto& [key, v] : d.AsMap()) {
    if (key == "name" && allowName) {
      if (!v.IsString() || v.AsString().empty()) {
        error = "name: expects a text";
        return false;
      }
      out.SetName(v.AsString());
    } else if (key == "shader") {
      if (!v.IsString()) {
        error = "shader: expects a text";
        return false;
      }
      out.SetShader(v.AsString());
    } else if (key == "colors" || key == "floats" || key == "textures") {
      if (!v.IsMap()) {
        error = key + ": expects a map of property names";
        return false;
      }
      for (const auto& [property, value] : v.AsMap()) {
        std::string err;
        if (key == "colors") {
          Color c;
          if (!FieldCodec<Color>::Write(c, value, ctx, err)) {
            error = key + "." + property + ": " + err;
            return false;
          }
          out.SetColor(property, c);
        } else if (key == "floats") {
          if (!value.IsNumber()) {
            error = key + "." + property + ": expects a number, not " + value.KindName();
            return false;
          }
          out.SetFloat(property, static_cast<float>(value.AsDouble()));
        } else {
          if (!value.IsString()) {
            error = key + "." + property + ": expects a texture name, not " + value.KindName();
            return false;
          }
          out.SetTexture(property, value.AsString());
        }
      }
    } else if (key == "keywords") {
      if (!v.IsList()) {
        error = "keywords: expects a list of keyword names";
        return false;
      }
      for (size_t i = 0; i < v.Size(); ++i) {
        const Value& k = v.AsList()[i];
        if (!k.IsString() || k.AsString().empty()) {
          error = "keywords[" + std::to_string(i) + "]: expects a keyword name";
          return false;
        }
        out.EnableKeyword(k.AsString());
      }
    } else {
      error = "unknown key \"" + key + "\" (expected " + (allowName ? "name, " : "") +
              "shader, colors, floats, textures, keywords)";
      return false;
    }
  }
  return true;
}

Value FieldCodec<MaterialPtr>::Read(const MaterialPtr& material) {
  return material ? Value(material->Name()) : Value();
}

bool FieldCodec<MaterialPtr>::Write(MaterialPtr& out, const Value& v, FieldContext& ctx, std::string& err) {
  if (v.IsNull()) {
    out.reset();
    return true;
  }
  if (v.IsMap()) {
    auto material = std::make_shared<Material>("Inline");
    if (!ReadMaterial(v, *material, true, err)) return false;
    out = std::move(material);
    return true;
  }
  if (!v.IsString()) {
    err = std::string("expects a material name or description, not ") + v.KindName();
    return false;
  }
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
