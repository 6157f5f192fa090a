#include "engine/audio/AudioModule.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Assets.h"
#include "engine/core/World.h"

#include <memory>

namespace wf {

namespace {
// After the late ticks, like the other clocks that follow the game's own frame work.
const ModuleRegistration<AudioModule> kAudioModule(50);

const AssetRegistration<AudioClip> kAudioClipAsset("AudioClip", [](const std::string& file, AssetStore&) {
    // Clips are immutable once loaded; the store hands them out as const again.
    return std::const_pointer_cast<AudioClip>(AudioClip::load(file));
});

AudioOptions optionsFor(World& world) {
    AudioOptions o;
    o.useDevice = !world.options().headless;
    o.warn = [&world](const std::string& line) { world.log().warning(line); };
    return o;
}
}  // namespace

AudioModule::AudioModule(World& world) : system_(optionsFor(world)) {}

AudioModule::~AudioModule() {
    // A world removes its objects before its modules; should a source still hold a voice here,
    // free it while the mixer exists.
    for (AudioSource* s : sources_) {
        s->source_ = SoundSource{};
        s->module_ = nullptr;
        s->released_ = true;
    }
}

void AudioModule::afterLateUpdate(World& world) {
    for (AudioSource* s : sources_) s->apply();
    system_.update(world.time().unscaledDeltaTime);
}

void AudioModule::add(AudioSource& source) {
    source.module_ = this;
    source.moduleIndex_ = sources_.size();
    sources_.push_back(&source);
}

void AudioModule::remove(AudioSource& source) {
    const std::size_t i = source.moduleIndex_;
    if (i >= sources_.size() || sources_[i] != &source) return;
    sources_[i] = sources_.back();
    sources_[i]->moduleIndex_ = i;
    sources_.pop_back();
    source.module_ = nullptr;
}

AudioModule& audioOf(World& world) {
    return world.module<AudioModule>();
}

}  // namespace wf
