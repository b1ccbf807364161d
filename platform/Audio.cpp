/*
 * Stands between the game's sound components and a backend that makes the sound. AudioSystem
 * records each play, works out its gain from the player's levels, and asks for the samples of a
 * declared clip when it could first be heard. AudioSource remembers the one voice of its set clip,
 * and ThemeMusic starts and stops such a source from its tick. NullAudioBackend takes the place of
 * real output by comparing start times and clip lengths with the virtual clock. Voice 0 means no
 * voice throughout.
 */
#include "platform/Audio.h"

#include <algorithm>
#include <cmath>

#include "platform/Runtime.h"

namespace selva::platform {

void AudioSystem::setBackend(AudioBackend* backend) {
    backend_ = backend;
    if (!backend_) return;
    for (auto& [name, entry] : clips_) {
        if (!entry.made) {
            backend_->declareClip(name);
        } else if (entry.pcm) {
            backend_->addClip(name, *entry.pcm);
            // The samples are released once the backend has them; made stays true, so want will
            // not request the clip again.
            entry.pcm.reset();
        }
    }
}

void AudioSystem::addClip(const std::string& name, PcmClip clip) {
    ClipEntry& entry = clips_[name];
    // Also completes a declared clip: from here on want has nothing left to ask for.
    entry.made = true;
    if (backend_) {
        backend_->addClip(name, clip);
        entry.pcm.reset();
    } else {
        entry.pcm = std::move(clip);
    }
}

void AudioSystem::declareClip(const std::string& name) {
    // A known name is left alone, so declaring it again cannot mark a clip that has its samples as
    // unmade.
    if (clips_.count(name)) return;
    clips_[name].made = false;
    if (backend_) backend_->declareClip(name);
}

bool AudioSystem::clipRequested(const std::string& name) const {
    auto it = clips_.find(name);
    return it != clips_.end() && it->second.requested;
}

bool AudioSystem::clipMade(const std::string& name) const {
    auto it = clips_.find(name);
    return it != clips_.end() && it->second.made;
}

void AudioSystem::want(const std::string& clip, float gain) {
    // The comparison is written negated so that a NaN gain is refused too. Nothing is marked on
    // this path, so a later play or level change can still make the request.
    if (!(gain > 0.0f) || !backend_ || !backend_->audible() || !request_) return;
    auto it = clips_.find(clip);
    if (it == clips_.end() || it->second.made || it->second.requested) return;
    // Marked before the call, so a request that leads back here is not made twice.
    it->second.requested = true;
    request_(clip);
}

VoiceId AudioSystem::play(const std::string& clip, bool loop, const std::string& source,
                          bool oneShot, AudioGroup group) {
    const float g = gain(group);
    // Recorded before the backend is consulted, so silent plays and plays without a backend are
    // listed as well.
    plays_.push_back({clip, source, clock_.time, oneShot, loop, group, g});
    if (!backend_) return 0;
    // Comes before the backend's play: if the request is answered at once through addClip, the
    // samples are there when the voice starts.
    want(clip, g);
    // Ended voices are cleared out here and not in stop, so the map may hold finished ones until
    // the next play.
    std::erase_if(voices_, [this](const auto& v) { return !backend_->isPlaying(v.first); });
    const VoiceId voice = backend_->play(clip, loop, g);
    if (voice != 0) voices_[voice] = {group, clip};
    return voice;
}

// Mute comes first, then the group's switch, then the volume. With music off and a volume of 1.5,
// Music gets 0 and Effects gets 1.
float AudioSystem::gain(AudioGroup group) const {
    if (levels_.mute) return 0.0f;
    const bool on = group == AudioGroup::Music ? levels_.music : levels_.effects;
    return on ? std::clamp(levels_.volume, 0.0f, 1.0f) : 0.0f;
}

void AudioSystem::setLevels(const MixerLevels& levels) {
    levels_ = levels;
    if (!backend_) return;
    // The clip request reached from this loop must not start a play, because play removes and adds
    // entries in the map being walked.
    for (const auto& [voice, v] : voices_) {
        backend_->setGain(voice, gain(v.group));
        // A music started muted is made once it can be heard.
        if (backend_->isPlaying(voice)) want(v.clip, gain(v.group));
    }
}

void AudioSystem::setPaused(bool paused) {
    paused_ = paused;
    if (backend_) backend_->pauseAll(paused);
}

void AudioSystem::stop(VoiceId voice) {
    if (backend_ && voice != 0) backend_->stop(voice);
}

bool AudioSystem::isPlaying(VoiceId voice) const {
    return backend_ && voice != 0 && backend_->isPlaying(voice);
}

void AudioSource::bind(Binder& b) {
    b.field("clip", clip);
    b.field("loop", loop);
    b.field("playOnStart", playOnStart);
    b.field("music", music);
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
    // Cleared before the empty check, so a source whose clip was taken away does not hold on to
    // the stopped voice.
    voice_ = 0;
    if (clip.empty()) return;
    voice_ = audio.play(clip.name, loop, object().name(), false, group());
}

void AudioSource::stop() {
    runtime().audio().stop(voice_);
    voice_ = 0;
}

void AudioSource::playOneShot(const Clip& oneShot) {
    if (oneShot.empty()) return;
    // The voice is not stored, which is why neither stop nor the destructor cuts it off.
    runtime().audio().play(oneShot.name, false, object().name(), true, group());
}

bool AudioSource::isPlaying() const {
    return runtime().audio().isPlaying(voice_);
}

void ThemeMusic::bind(Binder& b) {
    b.field("giveWayTo", giveWayTo);
    b.field("screens", screens);
}

bool ThemeMusic::wanted() const {
    if (giveWayTo && giveWayTo->isPlaying()) return false;
    const std::string& screen = runtime().screenName();
    return screens.empty() || std::find(screens.begin(), screens.end(), screen) != screens.end();
}

void ThemeMusic::tick(float) {
    AudioSource* source = object().get<AudioSource>();
    if (!source) return;
    const bool want = wanted();
    // Play restarts the clip from its beginning, so it must be called only when the source is
    // silent, not at every tick.
    if (want && !source->isPlaying()) source->play();
    if (!want && source->isPlaying()) source->stop();
}

VoiceId NullAudioBackend::play(const std::string& name, bool loop, float gain) {
    auto it = lengths_.find(name);
    if (it == lengths_.end()) return 0;
    const VoiceId id = next_++;
    // The length is copied now: a declared clip has length 0, and samples handed in later do not
    // lengthen a voice already started.
    voices_[id] = {clock_.time, it->second, loop, gain};
    return id;
}

void NullAudioBackend::setGain(VoiceId voice, float gain) {
    if (auto it = voices_.find(voice); it != voices_.end()) it->second.gain = gain;
}

float NullAudioBackend::gainOf(VoiceId voice) const {
    auto it = voices_.find(voice);
    // A voice that has run out keeps its entry until it is stopped, so its last gain can still be
    // read.
    return it == voices_.end() ? 0.0f : it->second.gain;
}

bool NullAudioBackend::isPlaying(VoiceId voice) const {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return false;
    // Started at 2.0 with a length of 1.5, a one-shot is playing at 3.4 and over at exactly 3.5. A
    // loop lasts until it is stopped.
    return it->second.loop || clock_.time < it->second.start + it->second.length;
}

}  // namespace selva::platform
