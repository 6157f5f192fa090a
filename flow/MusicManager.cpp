/*
 * Plays queued clips one after another, taking the next whenever the source is idle and refilling
 * the queue from SoundtrackLib when it runs out.
 */
#include "flow/MusicManager.h"

#include "engine/core/Registry.h"

namespace wf {

void MusicManager::start() {
    // Appends, so clips already in activLib play first.
    activLib.insert(activLib.end(), SoundtrackLib.begin(), SoundtrackLib.end());
}

void MusicManager::update() {
    if (audioSource->isPlaying()) return;
    if (activLib.empty()) activLib = SoundtrackLib;
    if (activLib.empty()) return;
    Asset<AudioClip> next = activLib.front();
    activLib.erase(activLib.begin());
    audioSource->setClip(std::move(next));
    audioSource->play();
}

namespace {
const Registration<MusicManager> kMusicManager("MusicManager", [](auto& t) {
    WF_FIELDS(t, SoundtrackLib, activLib, audioSource);
});
}  // namespace

}  // namespace wf
