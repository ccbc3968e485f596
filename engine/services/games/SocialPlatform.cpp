#include "engine/services/games/SocialPlatform.h"

#include "engine/core/Log.h"

namespace engine {

namespace {

// Stands in until a client is activated: nobody is signed in, so every report is refused.
class NoPlatform final : public SocialPlatform {
 public:
  bool LocalUserAuthenticated() const override { return false; }
  void ReportScore(std::int64_t, const std::string&, Done callback) override { Refuse(callback); }
  void ReportProgress(const std::string&, double, Done callback) override { Refuse(callback); }

 private:
  static void Refuse(const Done& callback) {
    Log::Main().Warning("social: no game service is active; the report is refused");
    if (callback) callback(false);
  }
};

}  // namespace

SocialPlatform& Social::Active() const {
  static NoPlatform none;
  return active_ != nullptr ? *active_ : none;
}

}  // namespace engine
