#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "platform/sdl/ClipConversion.h"
#include "platform/sdl/Limiter.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/sdl/SdlSupport.h"

namespace selva::platform {
namespace {

using Clock = std::chrono::steady_clock;

// A clip converted to the mixer's format. Mix_QuickLoad_RAW does not copy, so the buffer
// lives here as long as the chunk.
struct Clip {
    std::vector<Uint8> pcm;
    Mix_Chunk* chunk = nullptr;
    double seconds = 0.0;
    bool made = true;  // false: declared, and its voices wait for it

    Clip() = default;
    Clip(Clip&& other) noexcept
        : pcm(std::move(other.pcm)),
          chunk(std::exchange(other.chunk, nullptr)),
          seconds(other.seconds),
          made(other.made) {}
    Clip& operator=(Clip&&) = delete;
    ~Clip() {
        if (chunk) Mix_FreeChunk(chunk);  // also halts the channels playing it
    }
};

struct SilentVoice {
    Clock::time_point end;
    bool loop;
};

// A voice started on a clip still being made.
struct WaitingVoice {
    std::string clip;
    bool loop;
    float gain;
    Clock::time_point asked;
};

// A one-shot that comes later than this after its play is left out: a click heard a second
// late is worse than none. Loops start whenever their clip comes.
constexpr auto kOneShotPatience = std::chrono::milliseconds(300);

int mixerVolume(float gain) {
    return int(std::lround(std::clamp(gain, 0.0f, 1.0f) * Limiter::kHeadroom * MIX_MAX_VOLUME));
}

// What the audio thread counts as it mixes, after the limiter has had its turn: the frames
// written to the device, and the frames each channel sounded since its voice started.
struct MixTap {
    Limiter* limiter = nullptr;  // null when the device is not 16-bit
    int frameBytes = 4;
    std::atomic<std::uint64_t> frames{0};
    std::vector<std::atomic<std::uint64_t>> channelFrames;
};

bool validClip(const PcmClip& clip) {
    return clip.channels >= 1 && clip.channels <= 8 && clip.sampleRate >= 1000 &&
           clip.sampleRate <= 384000;
}

}  // namespace

struct SdlAudioBackend::Impl {
    explicit Impl(SdlAudioOptions o) : options(std::move(o)) {}
    ~Impl();

    void open();
    bool tryOpen(const char* driver);
    bool convert(const PcmClip& source, Clip& clip);
    int channelOf(VoiceId voice) const;
    int freeChannel();
    bool start(VoiceId voice, const Clip& clip, bool loop, float gain);
    int channelFor(const Clip& clip);
    void reportOnce(const std::string& key, const std::string& line) {
        if (reported.insert(key).second) sdl::report(options.log, line);
    }

    SdlAudioOptions options;
    AudioMode mode = AudioMode::Silent;
    int frequency = 0, deviceChannels = 0;
    Uint16 format = 0;
    std::unordered_map<std::string, Clip> clips;
    std::vector<VoiceId> channelVoice;  // the voice each mixer channel last started
    std::vector<bool> channelLoops;     // whether that voice loops
    std::unordered_map<VoiceId, SilentVoice> silentVoices;
    std::unordered_map<VoiceId, WaitingVoice> waiting;
    bool paused = false;
    VoiceId nextVoice = 1;
    std::unordered_set<std::string> reported;
    std::unique_ptr<Limiter> limiter;  // on the mixed output, while a device is open
    std::unique_ptr<MixTap> tap;       // on the mixed output, while a mixer is open
};

namespace {
// At most this many copies of one clip sound at once: a quick run of the same sound (reel stops
// hurried into one instant) stays one sound, not a stack of them.
constexpr int kCopiesPerClip = 2;

// Runs on the audio thread with the mixer locked, once a buffer.
void tapMix(void* data, Uint8* stream, int bytes) {
    auto& tap = *static_cast<MixTap*>(data);
    if (tap.limiter) {
        auto* samples = reinterpret_cast<int16_t*>(stream);
        const std::size_t count = std::size_t(bytes) / sizeof(int16_t);
        tap.limiter->process(samples, count / std::size_t(std::max(1, tap.limiter->channels())));
    }
    const auto frames = std::uint64_t(bytes / tap.frameBytes);
    tap.frames += frames;
    for (std::size_t ch = 0; ch < tap.channelFrames.size(); ++ch)
        if (Mix_Playing(int(ch)) && !Mix_Paused(int(ch))) tap.channelFrames[ch] += frames;
}
}  // namespace

bool SdlAudioBackend::Impl::tryOpen(const char* driver) {
    // Override, because SDL otherwise lets SDL_AUDIODRIVER from the environment win.
    if (driver) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
    bool ok = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (ok && Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        ok = false;
    }
    if (driver) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    return ok;
}

void SdlAudioBackend::Impl::open() {
    if (options.silent) return;
    const char* first = !options.driver.empty() ? options.driver.c_str()
                        : options.headless      ? "dummy"
                                                : nullptr;
    bool ok = tryOpen(first);
    if (!ok && (!first || std::strcmp(first, "dummy") != 0)) {
        sdl::report(options.log, std::string("no audio device (") + SDL_GetError() +
                                     "); sound is mixed without output");
        ok = tryOpen("dummy");
    }
    if (!ok) {
        sdl::report(options.log, std::string("audio unavailable (") + SDL_GetError() +
                                     "); the game runs silent");
        return;
    }
    const char* current = SDL_GetCurrentAudioDriver();
    mode = current && std::strcmp(current, "dummy") == 0 ? AudioMode::Dummy : AudioMode::Device;
    Mix_QuerySpec(&frequency, &format, &deviceChannels);
    channelVoice.assign(std::size_t(Mix_AllocateChannels(std::max(1, options.channels))), 0);
    channelLoops.assign(channelVoice.size(), false);
    tap = std::make_unique<MixTap>();
    tap->frameBytes = std::max(1, SDL_AUDIO_BITSIZE(format) / 8 * deviceChannels);
    tap->channelFrames = std::vector<std::atomic<std::uint64_t>>(channelVoice.size());
    if (format == AUDIO_S16SYS) {
        limiter = std::make_unique<Limiter>(frequency, deviceChannels);
        tap->limiter = limiter.get();
    } else {
        sdl::report(options.log, "the sound device is not 16-bit; the mix is not limited");
    }
    Mix_SetPostMix(tapMix, tap.get());
}

SdlAudioBackend::Impl::~Impl() {
    if (mode == AudioMode::Silent) return;
    Mix_HaltChannel(-1);
    Mix_SetPostMix(nullptr, nullptr);
    clips.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudioBackend::Impl::convert(const PcmClip& source, Clip& clip) {
    sdl::ConvertedClip converted = sdl::convertClip(source, format, deviceChannels, frequency);
    if (!converted.ok) return false;
    clip.pcm = std::move(converted.pcm);
    if (clip.pcm.empty()) return true;  // an empty clip plays as nothing
    clip.chunk = Mix_QuickLoad_RAW(clip.pcm.data(), Uint32(clip.pcm.size()));
    return clip.chunk != nullptr;
}

int SdlAudioBackend::Impl::channelOf(VoiceId voice) const {
    if (voice == 0) return -1;
    for (std::size_t ch = 0; ch < channelVoice.size(); ++ch)
        if (channelVoice[ch] == voice) return int(ch);
    return -1;
}

// A free channel, or else the one of the oldest one-shot still sounding: a new sound matters
// more than the tail of an old one, and a loop (a music) is never cut. Headless, the mixer
// plays in real time while the game runs far faster, so the channels would otherwise fill
// with sounds long over in game time and every later sound would be lost.
int SdlAudioBackend::Impl::freeChannel() {
    if (const int channel = Mix_GroupAvailable(-1); channel >= 0) return channel;
    int oldest = -1;
    for (std::size_t ch = 0; ch < channelVoice.size(); ++ch) {
        if (channelLoops[ch]) continue;
        if (oldest < 0 || channelVoice[ch] < channelVoice[std::size_t(oldest)]) oldest = int(ch);
    }
    if (oldest >= 0) Mix_HaltChannel(oldest);
    return oldest;
}

// The channel a new play of `clip` takes: the oldest of its copies when it already sounds as
// often as it may, else a free channel as above.
int SdlAudioBackend::Impl::channelFor(const Clip& clip) {
    int copies = 0, oldest = -1;
    for (std::size_t ch = 0; ch < channelVoice.size(); ++ch) {
        if (channelLoops[ch] || Mix_GetChunk(int(ch)) != clip.chunk || !Mix_Playing(int(ch)))
            continue;
        ++copies;
        if (oldest < 0 || channelVoice[ch] < channelVoice[std::size_t(oldest)]) oldest = int(ch);
    }
    if (copies < kCopiesPerClip) return freeChannel();
    Mix_HaltChannel(oldest);
    return oldest;
}

SdlAudioBackend::SdlAudioBackend(SdlAudioOptions options)
    : impl_(std::make_unique<Impl>(std::move(options))) {
    impl_->open();
}

SdlAudioBackend::~SdlAudioBackend() = default;

void SdlAudioBackend::addClip(const std::string& name, const PcmClip& source) {
    Impl& d = *impl_;
    if (!validClip(source)) {
        sdl::report(d.options.log, "sound clip '" + name + "' has an unusable format (" +
                                       std::to_string(source.channels) + " channels, " +
                                       std::to_string(source.sampleRate) + " Hz)");
        return;
    }
    d.clips.erase(name);  // replacing a clip stops its voices first
    Clip clip;
    clip.seconds = source.seconds();
    if (d.mode != AudioMode::Silent && !d.convert(source, clip)) {
        sdl::report(d.options.log,
                    "sound clip '" + name + "' could not be converted: " + SDL_GetError());
        return;
    }
    const Clip& added = d.clips.emplace(name, std::move(clip)).first->second;
    const auto now = Clock::now();
    for (auto it = d.waiting.begin(); it != d.waiting.end();) {
        const WaitingVoice& w = it->second;
        if (w.clip != name) {
            ++it;
            continue;
        }
        if (w.loop || now - w.asked <= kOneShotPatience) d.start(it->first, added, w.loop, w.gain);
        it = d.waiting.erase(it);
    }
}

void SdlAudioBackend::declareClip(const std::string& name) {
    Impl& d = *impl_;
    if (d.clips.count(name)) return;
    Clip clip;
    clip.made = false;
    d.clips.emplace(name, std::move(clip));
}

bool SdlAudioBackend::audible() const {
    return impl_->mode != AudioMode::Silent;
}

std::size_t SdlAudioBackend::clipBytes() const {
    std::size_t bytes = 0;
    for (const auto& [name, clip] : impl_->clips)
        bytes += clip.pcm.capacity();
    return bytes;
}

VoiceId SdlAudioBackend::play(const std::string& name, bool loop, float gain) {
    Impl& d = *impl_;
    auto it = d.clips.find(name);
    if (it == d.clips.end()) {
        d.reportOnce("clip:" + name, "sound clip '" + name + "' not found");
        return 0;
    }
    const Clip& clip = it->second;
    if (clip.made && clip.seconds <= 0.0) return 0;
    const VoiceId voice = d.nextVoice;
    d.nextVoice = d.nextVoice == INT_MAX ? 1 : d.nextVoice + 1;
    if (!clip.made) {
        // Nothing to hear yet. A silent mixer never gets the clip: a loop counts as playing, a
        // one-shot as over. Otherwise the voice waits for the clip.
        if (d.mode == AudioMode::Silent) {
            if (loop) d.silentVoices[voice] = {Clock::now(), true};
            return voice;
        }
        const auto now = Clock::now();
        std::erase_if(d.waiting, [now](const auto& w) {
            return !w.second.loop && now - w.second.asked > kOneShotPatience;
        });
        if (loop || gain > 0.0f) d.waiting[voice] = {name, loop, gain, now};
        return voice;
    }
    if (d.mode == AudioMode::Silent) {
        std::erase_if(d.silentVoices, [now = Clock::now()](const auto& v) {
            return !v.second.loop && v.second.end <= now;
        });
        const auto length = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(clip.seconds));
        d.silentVoices[voice] = {Clock::now() + length, loop};
        return voice;
    }
    return d.start(voice, clip, loop, gain) ? voice : 0;
}

bool SdlAudioBackend::Impl::start(VoiceId voice, const Clip& clip, bool loop, float gain) {
    if (!clip.chunk) return false;
    // The volume is set on a free channel before it starts, so a muted clip never sounds.
    int channel = loop ? freeChannel() : channelFor(clip);
    if (channel < 0) {
        reportOnce("channels", "no free sound channel: all " + std::to_string(channelVoice.size()) +
                                   " hold a loop");
        return false;
    }
    Mix_Volume(channel, mixerVolume(gain));
    tap->channelFrames[std::size_t(channel)] = 0;  // the channel is quiet until it starts
    channel = Mix_PlayChannel(channel, clip.chunk, loop ? -1 : 0);
    if (channel < 0 || std::size_t(channel) >= channelVoice.size()) {
        reportOnce("channels", std::string("a sound could not start: ") + Mix_GetError());
        return false;
    }
    if (paused) Mix_Pause(channel);
    channelVoice[std::size_t(channel)] = voice;
    channelLoops[std::size_t(channel)] = loop;
    return true;
}

void SdlAudioBackend::stop(VoiceId voice) {
    Impl& d = *impl_;
    d.waiting.erase(voice);
    if (d.mode == AudioMode::Silent) {
        d.silentVoices.erase(voice);
        return;
    }
    if (const int channel = d.channelOf(voice); channel >= 0) {
        Mix_HaltChannel(channel);
        d.channelVoice[std::size_t(channel)] = 0;
    }
}

bool SdlAudioBackend::isPlaying(VoiceId voice) const {
    const Impl& d = *impl_;
    if (d.waiting.count(voice)) return true;
    if (d.mode == AudioMode::Silent) {
        auto it = d.silentVoices.find(voice);
        return it != d.silentVoices.end() && (it->second.loop || Clock::now() < it->second.end);
    }
    const int channel = d.channelOf(voice);
    return channel >= 0 && Mix_Playing(channel) != 0;
}

void SdlAudioBackend::setGain(VoiceId voice, float gain) {
    Impl& d = *impl_;
    if (auto it = d.waiting.find(voice); it != d.waiting.end()) it->second.gain = gain;
    if (d.mode == AudioMode::Silent) return;
    if (const int channel = d.channelOf(voice); channel >= 0)
        Mix_Volume(channel, mixerVolume(gain));
}

void SdlAudioBackend::pauseAll(bool paused) {
    impl_->paused = paused;
    if (impl_->mode == AudioMode::Silent) return;
    if (paused) {
        Mix_Pause(-1);
    } else {
        Mix_Resume(-1);
    }
}

void SdlAudioBackend::stopAll() {
    Impl& d = *impl_;
    d.silentVoices.clear();
    d.waiting.clear();
    if (d.mode == AudioMode::Silent) return;
    Mix_HaltChannel(-1);
    std::fill(d.channelVoice.begin(), d.channelVoice.end(), 0);
}

AudioMode SdlAudioBackend::mode() const {
    return impl_->mode;
}

double SdlAudioBackend::mixedSeconds() const {
    const Impl& d = *impl_;
    return d.tap && d.frequency > 0 ? double(d.tap->frames.load()) / double(d.frequency) : 0.0;
}

double SdlAudioBackend::soundedSeconds(VoiceId voice) const {
    const Impl& d = *impl_;
    const int channel = d.tap && d.frequency > 0 ? d.channelOf(voice) : -1;
    if (channel < 0) return 0.0;
    return double(d.tap->channelFrames[std::size_t(channel)].load()) / double(d.frequency);
}

}  // namespace selva::platform
