#pragma once
// What a LocalizedOptions writes into: any component on the same object that also derives
// from OptionsTarget (the interface's dropdown does).

#include <string>
#include <vector>

namespace engine {

class OptionsTarget {
 public:
  virtual ~OptionsTarget() = default;
  virtual void ShowLocalizedOptions(std::vector<std::string> options) = 0;
};

}  // namespace engine
