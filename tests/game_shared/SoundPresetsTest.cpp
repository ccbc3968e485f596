// The game's ready-made sounds: the same seed gives the same samples, and every preset is a
// usable clip (loud, not clipped, not empty).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "game/shared/SoundPresets.h"

namespace {

using engine::AudioClipPtr;
namespace sounds = game::sounds;

TEST(SoundPresets, SameSeedSameSoundAndEveryPresetIsAUsableClip) {
  EXPECT_EQ(sounds::Gunshot("A", 1, 7)->Samples(), sounds::Gunshot("B", 1, 7)->Samples());
  EXPECT_NE(sounds::Gunshot("A", 1, 7)->Samples(), sounds::Gunshot("A", 1, 8)->Samples());

  const AudioClipPtr presets[] = {sounds::Gunshot("Gunshot"), sounds::AutoFireLoop("Loop", 10, 4),
                                  sounds::Click("Click"),     sounds::Reload("Reload"),
                                  sounds::Groan("Groan"),     sounds::Footstep("Footstep"),
                                  sounds::Chime("Chime")};
  for (const AudioClipPtr& clip : presets) {
    ASSERT_TRUE(clip);
    float peak = 0;
    for (float s : clip->Samples()) peak = std::max(peak, std::fabs(s));
    EXPECT_GT(peak, 0.5f) << clip->Name();
    EXPECT_LE(peak, 0.9f + 1e-6f) << clip->Name();
    EXPECT_GT(clip->Length(), 0.04f) << clip->Name();
  }
  EXPECT_FLOAT_EQ(presets[1]->Length(), 0.4f) << "four shots at ten a second";
}

}  // namespace
