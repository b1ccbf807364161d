#include "platform/Audio.h"

#include <cmath>

#include "platform/Runtime.h"

namespace selva::platform {

void AudioSystem::setBackend(AudioBackend* backend) {
    backend_ = backend;
    if (backend_)
        for (const auto& [name, clip] : clips_) backend_->addClip(name, clip);
}

void AudioSystem::addClip(const std::string& name, PcmClip clip) {
    if (backend_) backend_->addClip(name, clip);
    clips_[name] = std::move(clip);
}

const PcmClip* AudioSystem::clip(const std::string& name) const {
    auto it = clips_.find(name);
    return it == clips_.end() ? nullptr : &it->second;
}

VoiceId AudioSystem::play(const std::string& clip, bool loop, const std::string& source, bool oneShot) {
    plays_.push_back({clip, source, clock_.time, oneShot, loop});
    return backend_ ? backend_->play(clip, loop) : 0;
}

void AudioSystem::stop(VoiceId voice) {
    if (backend_ && voice != 0) backend_->stop(voice);
}

bool AudioSystem::isPlaying(VoiceId voice) const { return backend_ && voice != 0 && backend_->isPlaying(voice); }

void AudioSource::bind(Binder& b) {
    b.field("clip", clip);
    b.field("loop", loop);
    b.field("playOnStart", playOnStart);
}

void AudioSource::start() {
    if (playOnStart) play();
}

AudioSource::~AudioSource() {
    // A source that goes away takes its sound with it; one-shots play out.
    if (voice_ != 0) runtime().audio().stop(voice_);
}

void AudioSource::play() {
    auto& audio = runtime().audio();
    audio.stop(voice_);
    voice_ = 0;
    if (clip.empty()) return;
    voice_ = audio.play(clip.name, loop, object().name(), false);
}

void AudioSource::stop() {
    runtime().audio().stop(voice_);
    voice_ = 0;
}

void AudioSource::playOneShot(const Clip& oneShot) {
    if (oneShot.empty()) return;
    runtime().audio().play(oneShot.name, false, object().name(), true);
}

bool AudioSource::isPlaying() const { return runtime().audio().isPlaying(voice_); }

VoiceId NullAudioBackend::play(const std::string& name, bool loop) {
    auto it = lengths_.find(name);
    if (it == lengths_.end()) return 0;
    const VoiceId id = next_++;
    voices_[id] = {clock_.time, it->second, loop};
    return id;
}

bool NullAudioBackend::isPlaying(VoiceId voice) const {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return false;
    return it->second.loop || clock_.time < it->second.start + it->second.length;
}

}  // namespace selva::platform
