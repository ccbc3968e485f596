#pragma once
// What a LocalizedText writes into when no output hook is set: any component on the same
// object that also derives from TextTarget (the interface's text element does).

#include <string>

namespace engine {

class TextTarget {
 public:
  virtual ~TextTarget() = default;
  virtual void ShowLocalizedText(const std::string& text) = 0;
};

}  // namespace engine
