/*
 * Runs a level holding a single SoundSettings component and checks what it leaves in the audio
 * listener, the settings store and the cursor lock, first at start and then after Escape. A stored
 * volume has to be in the settings before play() loads the level, because the component applies it
 * as it starts.
 */
#include "engine/audio/AudioListener.h"
#include "engine/store/StoreModule.h"
#include "flow/SoundSettings.h"
#include "tests/support/LevelList.h"

#include <gtest/gtest.h>

#include <optional>

namespace wf {
namespace {

using test::FlowWorld;

constexpr const char* kLevel =
    R"({"objects": [{"name": "Level", "components": [{"type": "SoundSettings"}]}]})";

TEST(SoundSettings, StartAppliesTheStoredVolumeAndLocksTheCursor) {
    struct Case {
        const char* name;
        std::optional<float> stored;  // "SliderSound" before the level; none: a fresh install
        float expected;
    };
    const Case cases[] = {
        {"fresh install plays at full volume", std::nullopt, 1.0f},
        {"a chosen volume", 0.4f, 0.4f},
        {"a player who chose silence stays silent", 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlowWorld f;
        if (c.stored) settingsOf(f.world()).setFloat("SliderSound", *c.stored);
        // 0.7 matches none of the expected volumes, so the listener check passes only if the level
        // really set the volume.
        AudioListener::setVolume(f.world(), 0.7f);
        f.play(kLevel, 2);
        f.w().step();
        EXPECT_FLOAT_EQ(AudioListener::volume(f.world()), c.expected);
        // The fallback of -1 would show through if the key were missing, so a fresh install must
        // also have stored 1.
        EXPECT_FLOAT_EQ(settingsOf(f.world()).getFloat("SliderSound", -1), c.expected);
        EXPECT_EQ(f.input().cursorLockState(), CursorLockMode::Locked);
    }
}

TEST(SoundSettings, EscapeReturnsToTheMenuAndFreesTheCursor) {
    FlowWorld f;
    f.play(kLevel, 2);
    f.w().step(2);
    ASSERT_EQ(f.input().cursorLockState(), CursorLockMode::Locked);
    f.tap(KeyCode::Escape);
    EXPECT_TRUE(f.inScene(0));
    EXPECT_EQ(f.loads, std::vector<int>{0});
    EXPECT_EQ(f.input().cursorLockState(), CursorLockMode::None);
}

}  // namespace
}  // namespace wf
