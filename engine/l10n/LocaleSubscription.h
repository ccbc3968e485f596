#pragma once
// A locale-change listener held by a component that follows the locale while it is active:
// Listen subscribes once (a second call keeps the first subscription), Stop unsubscribes, and
// so does the destructor.

#include <functional>

namespace engine {

class Localization;

class LocaleSubscription {
 public:
  LocaleSubscription() = default;
  LocaleSubscription(const LocaleSubscription&) = delete;
  LocaleSubscription& operator=(const LocaleSubscription&) = delete;
  ~LocaleSubscription() { Stop(); }

  void Listen(Localization* localization, std::function<void()> onChange);
  void Stop();

 private:
  Localization* localization_ = nullptr;
  int id_ = 0;
};

}  // namespace engine
