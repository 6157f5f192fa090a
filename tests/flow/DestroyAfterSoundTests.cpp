/*
 * Checks that a spawned sound object is removed once its clip's length has passed, and that an
 * object without an audio source stays. The first test clones an inactive template and follows the
 * clone in game time.
 */
#include "engine/audio/AudioClip.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

namespace wf {
namespace {

// A sound object cloned from a template, as the game spawns one-shot effects.
TEST(DestroyAfterSound, BothNamesRemoveTheSpawnedSoundAfterItsClipsLength) {
    for (const char* member : {"DestroyAfterSound", "DestroyThisAfterSound"}) {
        SCOPED_TRACE(member);
        TestWorld w;
        w->assets().put<AudioClip>("test/two-seconds.wav", AudioClip::tone(440, 2.0f));
        w.load(R"({"objects": [{"name": "Sound", "active": false, "components": [
            {"type": "AudioSource", "fields": {"clip": "test/two-seconds.wav"}},
            {"type": ")" +
               std::string(member) + R"("}]}]})");
        w.step();
        const double spawnedAt = w->time().time;
        // The template is inactive, so the clone has to be switched on here.
        w->instantiate(w.object("Sound"), {1, 2, 3}, kIdentity).setActive(true);
        bool present = true;
        double removedAfter = 0;
        // The 3 s limit ends the loop if the 2 s sound is never removed.
        while (present && w->time().time < spawnedAt + 3) {
            w.step();
            present = false;
            // The template shares the clone's name, so only an active object counts as present.
            for (GameObject* o : w->objects())
                if (o->name() == "Sound" && o->activeSelf()) present = true;
            if (!present) removedAfter = w->time().time - spawnedAt;
        }
        EXPECT_FALSE(present);
        // Removal is noticed only after a whole frame, hence the tolerance.
        EXPECT_NEAR(removedAfter, 2.0f, 0.021f);
    }
}

TEST(DestroyAfterSound, WithoutAnAudioSourceTheObjectStaysAndTheFailureIsLogged) {
    TestWorld w;
    w.load(R"({"objects": [{"name": "Mute", "components": [{"type": "DestroyAfterSound"}]}]})");
    w.step(10);
    EXPECT_TRUE(w.object("Mute").alive());
    // Ten frames give one message, not one per frame.
    EXPECT_EQ(w.logCount("DestroyAfterSound"), 1);
}

}  // namespace
}  // namespace wf
