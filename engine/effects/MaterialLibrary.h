#pragma once
// The game's shared materials by name: every content/materials/NAME.json file is the material
// NAME (see ReadMaterial for the contents), and code may define more.
//
//   engine::MaterialLibrary materials;        // declared before the engine: it must outlive it
//   materials.LoadFolder(contentDir + "/materials", error);
//   engine.SetService<engine::MaterialLibrary>(&materials);

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/effects/Material.h"

namespace engine {

class MaterialLibrary {
 public:
  // Reads every .json file of the folder, in name order. All or nothing: false with a
  // message naming the file and the key at fault, and none of the folder's materials are
  // added. A missing folder holds no materials and is no error.
  bool LoadFolder(const std::string& dir, std::string& error);
  // One material from JSON text; `label` names it in messages.
  bool AddFromText(const std::string& name, std::string_view json, const std::string& label,
                   std::string& error);
  // Registers a material under its name; false (and the reason) when the name is taken.
  bool Add(MaterialPtr material, std::string* error = nullptr);
  // nullptr for an unknown name.
  MaterialPtr Find(std::string_view name) const;
  std::vector<std::string> Names() const;  // sorted
  size_t Size() const { return materials_.size(); }

 private:
  std::map<std::string, MaterialPtr, std::less<>> materials_;
};

}  // namespace engine
