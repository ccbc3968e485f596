/*
 * Turns JSON text into shared materials and keeps them in one map keyed by name. Text from a
 * caller or from the files of a folder goes through Parse, and the result is registered by Add,
 * which refuses a null pointer, an empty name and a taken name. LoadFolder reads and checks the
 * whole folder before it touches the map. Find hands out the stored shared pointer, so callers
 * that ask for one name share one Material.
 */
#include "engine/effects/MaterialLibrary.h"

#include "engine/core/Files.h"

#include <algorithm>
#include <filesystem>

#include "engine/core/JsonReader.h"
#include "engine/core/Log.h"
#include "engine/core/Value.h"

namespace engine {

namespace {

MaterialPtr Parse(const std::string& name, std::string_view json, const std::string& label,
                  std::string& error) {
  Value root;
  if (!JsonReader::Parse(json, label, root, error)) return nullptr;
  auto material = std::make_shared<Material>(name);
  if (!ReadMaterial(JsonReader(root, label, error), *material, false)) return nullptr;
  return material;
}

}  // namespace

bool MaterialLibrary::Add(MaterialPtr material, std::string* error) {
  std::string problem;
  if (!material)
    problem = "cannot add a missing material to the library";
  else if (material->Name().empty())
    problem = "a material in the library needs a name";
  else if (materials_.count(material->Name()) != 0)
    problem = "a material named \"" + material->Name() + "\" is already in the library";
  // Without an error string the reason goes to the log, so a caller that passes none still leaves
  // a trace.
  if (!problem.empty()) {
    if (error != nullptr)
      *error = problem;
    else
      Log::Main().Error(problem);
    return false;
  }
  // The key is copied out first, because the pointer it is read from is moved in the same call.
  std::string name = material->Name();
  materials_.emplace(std::move(name), std::move(material));
  return true;
}

bool MaterialLibrary::AddFromText(const std::string& name, std::string_view json, const std::string& label,
                                  std::string& error) {
  MaterialPtr material = Parse(name, json, label, error);
  if (!material) return false;
  if (!Add(material, &error)) {
    error = label + ": " + error;
    return false;
  }
  return true;
}

bool MaterialLibrary::LoadFolder(const std::string& dir, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::exists(dir, ec)) return true;
  if (!fs::is_directory(dir, ec)) {
    error = dir + ": not a folder";
    return false;
  }
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(dir, ec))
    if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
  if (ec) {
    error = dir + ": " + ec.message();
    return false;
  }
  // Directory iteration has no set order; sorting makes the first file to fail the same on each
  // run.
  std::sort(files.begin(), files.end());

  std::vector<MaterialPtr> loaded;
  for (const fs::path& file : files) {
    std::string text;
    if (!ReadTextFile(file.string(), text, error)) return false;
    MaterialPtr material = Parse(file.stem().string(), text, file.string(), error);
    if (!material) return false;
    // Checked against the map alone: two .json files in one folder have different stems, so they
    // cannot clash with each other.
    if (materials_.count(material->Name()) != 0) {
      error = file.string() + ": a material named \"" + material->Name() + "\" is already in the library";
      return false;
    }
    loaded.push_back(std::move(material));
  }
  for (MaterialPtr& material : loaded) Add(std::move(material));
  return true;
}

MaterialPtr MaterialLibrary::Find(std::string_view name) const {
  // The map's std::less<> compares a string_view with the keys directly, with no temporary string.
  auto it = materials_.find(name);
  return it == materials_.end() ? nullptr : it->second;
}

std::vector<std::string> MaterialLibrary::Names() const {
  std::vector<std::string> names;
  for (const auto& [name, material] : materials_) names.push_back(name);
  return names;
}

}  // namespace engine
