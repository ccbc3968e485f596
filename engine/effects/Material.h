#pragma once
// A material: the shader it is drawn with, colour, number and texture properties by name
// ("_Color", "_EmissionColor", "_Glossiness", "_MainTex") and the shader keywords turned on
// ("_EMISSION"). Materials are shared: every renderer that names one draws with the same
// object, so a change shows on all of them, unless it is made through a renderer, which then
// draws with a copy of its own (see MeshRenderer).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/FieldCodec.h"
#include "engine/core/JsonReader.h"
#include "engine/core/Math.h"

namespace engine {

class Material {
 public:
  explicit Material(std::string name = "Material") : name_(std::move(name)) {}

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& Shader() const { return shader_; }
  void SetShader(std::string shader);

  // Colours. A missing colour reads as (0, 0, 0, 0).
  void SetColor(std::string_view property, const Color& color);
  Color GetColor(std::string_view property) const;
  bool HasColor(std::string_view property) const;
  // "_Color", the main colour (white when unset).
  Color MainColor() const { return HasColor("_Color") ? GetColor("_Color") : Color{}; }

  void SetFloat(std::string_view property, float value);
  float GetFloat(std::string_view property) const;  // 0 when missing
  bool HasFloat(std::string_view property) const;

  void SetTexture(std::string_view property, std::string texture);
  const std::string& GetTexture(std::string_view property) const;  // "" when missing

  void EnableKeyword(std::string_view keyword);
  void DisableKeyword(std::string_view keyword);
  bool IsKeywordEnabled(std::string_view keyword) const;

  const std::vector<std::pair<std::string, Color>>& Colors() const { return colors_; }
  const std::vector<std::pair<std::string, float>>& Floats() const { return floats_; }
  const std::vector<std::pair<std::string, std::string>>& Textures() const { return textures_; }
  const std::vector<std::string>& Keywords() const { return keywords_; }

  // Bumped by every change, so a renderer can tell when to upload it again.
  std::uint64_t Version() const { return version_; }

 private:
  std::string name_;
  std::string shader_ = "Standard";
  std::vector<std::pair<std::string, Color>> colors_;
  std::vector<std::pair<std::string, float>> floats_;
  std::vector<std::pair<std::string, std::string>> textures_;
  std::vector<std::string> keywords_;
  std::uint64_t version_ = 1;
};

using MaterialPtr = std::shared_ptr<Material>;

// Fills a material from a description (a material file's contents or a scene's inline one):
//   {"shader": "Standard", "colors": {"_Color": "#B0B0B0", "_EmissionColor": [0, 0, 0]},
//    "floats": {"_Glossiness": 0.3}, "textures": {"_MainTex": "guns/revolver"},
//    "keywords": ["_EMISSION"]}
// Inline descriptions may carry a "name" as well (when `allowName`). False with the reader's
// message naming the key at fault ("Uzi_Skin2.json: colors._Color: expects ...").
bool ReadMaterial(const JsonReader& description, Material& out, bool allowName);

// A material field: the name of a material of the engine's MaterialLibrary, or an inline
// description (see ReadMaterial) that makes a material of the field's own. An unknown name
// fails the load. A scene load offers its cursor (ReaderContext), so a bad inline material
// names the scene file, the object and the field: "arena.json: Crate: MeshRenderer.material.
// colors._Color: ...".
template <>
struct FieldCodec<MaterialPtr> {
  static const char* TypeName() { return "material"; }
  static Value Read(const MaterialPtr& material);
  static bool Write(MaterialPtr& out, const Value& v, FieldContext& ctx, std::string& err);
};

}  // namespace engine
