#pragma once
// A list of callbacks a control notifies (clicks, value changes), added and removed in code.
// A listener may add or remove listeners, itself included, while it is being notified; one
// added during a notification hears the next one.

#include <functional>
#include <memory>
#include <vector>

namespace engine {

template <typename... Args>
class Listeners {
 public:
  using Callback = std::function<void(Args...)>;

  // The id to remove it with.
  int Add(Callback callback) {
    entries_.push_back(std::make_unique<Entry>(Entry{++nextId_, std::move(callback), false}));
    return nextId_;
  }
  void Remove(int id) {
    for (auto& e : entries_)
      if (e->id == id) e->removed = true;
    Compact();
  }
  void RemoveAll() {
    for (auto& e : entries_) e->removed = true;
    Compact();
  }
  size_t Count() const {
    size_t n = 0;
    for (const auto& e : entries_) n += e->removed ? 0 : 1;
    return n;
  }
  void Notify(Args... args) {
    ++depth_;
    const size_t n = entries_.size();  // not the ones added meanwhile
    for (size_t i = 0; i < n; ++i) {
      Entry* e = entries_[i].get();
      if (!e->removed) e->callback(args...);
    }
    --depth_;
    Compact();
  }

 private:
  struct Entry {
    int id;
    Callback callback;
    bool removed;
  };
  void Compact() {
    if (depth_ > 0) return;
    std::erase_if(entries_, [](const std::unique_ptr<Entry>& e) { return e->removed; });
  }

  std::vector<std::unique_ptr<Entry>> entries_;
  int nextId_ = 0;
  int depth_ = 0;
};

}  // namespace engine
