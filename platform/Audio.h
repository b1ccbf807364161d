#pragma once
// Clips by name, audio sources, and a record of every play so tests can see what sounded.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/Backend.h"
#include "platform/Binder.h"
#include "platform/Object.h"

namespace selva::platform {

struct VirtualClock {
    double time = 0.0;
    uint64_t frame = 0;
};

// Music (the bonus musics, the jungle theme) and effects (everything else) have switches
// of their own at the mixer.
enum class AudioGroup { Effects, Music };

// What the player set: a mute over everything, a switch per group and a master volume.
struct MixerLevels {
    bool mute = false;
    bool music = true;
    bool effects = true;
    float volume = 1.0f;  // 0..1
    bool operator==(const MixerLevels&) const = default;
};

struct PlayRecord {
    std::string clip;
    std::string source;  // the name of the source's object
    double time = 0.0;   // virtual time
    bool oneShot = false;
    bool loop = false;
    AudioGroup group = AudioGroup::Effects;
    float gain = 1.0f;  // at the moment it started
};

class AudioSystem {
public:
    explicit AudioSystem(const VirtualClock& clock) : clock_(clock) {}
    // Clips registered before a backend is set are handed to it when it is set; from then on
    // the backend keeps the only copy, in the format it plays.
    void setBackend(AudioBackend* backend);
    AudioBackend* backend() const { return backend_; }
    void addClip(const std::string& name, PcmClip clip);
    // A clip made only when first wanted: when a play of it (or a level change under one)
    // could be heard, the request is called once for it, and its maker hands the clip in with
    // addClip, off the frame loop's time. Nothing is asked while the sound is silent.
    using ClipRequest = std::function<void(const std::string& name)>;
    void declareClip(const std::string& name);
    void setClipRequest(ClipRequest request) { request_ = std::move(request); }
    // Asks for a declared clip now, as if an effect of it were played, so that its first play
    // is not late: for the short one-shots, whose late start would be lost.
    void prepareClip(const std::string& name) { want(name, gain(AudioGroup::Effects)); }
    bool hasClip(const std::string& name) const { return clips_.count(name) != 0; }
    // Whether the clip has been asked of its maker (declared clips only).
    bool clipRequested(const std::string& name) const;
    // Whether the clip's samples are in (added, or declared and since handed in).
    bool clipMade(const std::string& name) const;

    VoiceId play(const std::string& clip, bool loop, const std::string& source, bool oneShot,
                 AudioGroup group = AudioGroup::Effects);
    void stop(VoiceId voice);
    bool isPlaying(VoiceId voice) const;

    // Applied to the voices playing now and to every later one.
    void setLevels(const MixerLevels& levels);
    const MixerLevels& levels() const { return levels_; }
    float gain(AudioGroup group) const;
    // Holds every voice (the window went away) or lets them go on.
    void setPaused(bool paused);
    bool paused() const { return paused_; }

    const std::vector<PlayRecord>& plays() const { return plays_; }
    void clearPlays() { plays_.clear(); }

private:
    struct ClipEntry {
        std::optional<PcmClip> pcm;  // until a backend takes it
        bool made = true;            // false: declared, to be made when wanted
        bool requested = false;
    };
    struct Voice {
        AudioGroup group;
        std::string clip;
    };
    void want(const std::string& clip, float gain);

    const VirtualClock& clock_;
    AudioBackend* backend_ = nullptr;
    std::map<std::string, ClipEntry, std::less<>> clips_;
    ClipRequest request_;
    std::vector<PlayRecord> plays_;
    std::map<VoiceId, Voice> voices_;  // started and perhaps still playing
    MixerLevels levels_;
    bool paused_ = false;
};

class AudioSource : public Component {
public:
    Clip clip;
    bool loop = false;
    bool playOnStart = false;
    bool music = false;  // plays under the music switch instead of the effects switch

    void play();                            // the set clip, from its beginning
    void stop();                            // the set clip; one-shots play out
    void playOneShot(const Clip& oneShot);  // over whatever plays; the set clip is unchanged
    bool isPlaying() const;                 // the set clip only

    void bind(Binder& b) override;
    void start() override;
    ~AudioSource() override;

private:
    AudioGroup group() const { return music ? AudioGroup::Music : AudioGroup::Effects; }
    VoiceId voice_ = 0;
};

// A background music that plays, looped, on the listed screens while the source it gives way
// to is silent: the menu's theme yields to each bonus's music and comes back after it. Plays
// through the AudioSource on its own object.
class ThemeMusic : public Component {
public:
    AudioSource* giveWayTo = nullptr;
    std::vector<std::string> screens;  // empty: every screen

    void bind(Binder& b) override;
    void tick(float dt) override;

private:
    bool wanted() const;
};

// Plays nothing; a voice counts as playing for its clip's length on the virtual clock.
class NullAudioBackend final : public AudioBackend {
public:
    explicit NullAudioBackend(const VirtualClock& clock) : clock_(clock) {}
    void addClip(const std::string& name, const PcmClip& clip) override {
        lengths_[name] = clip.seconds();
    }
    // Until it comes, a loop of it counts as playing and a one-shot as over.
    void declareClip(const std::string& name) override { lengths_.try_emplace(name, 0.0); }
    VoiceId play(const std::string& name, bool loop, float gain = 1.0f) override;
    void stop(VoiceId voice) override { voices_.erase(voice); }
    void setGain(VoiceId voice, float gain) override;
    float gainOf(VoiceId voice) const;
    bool isPlaying(VoiceId voice) const override;

private:
    struct Voice {
        double start, length;
        bool loop;
        float gain;
    };
    const VirtualClock& clock_;
    std::map<std::string, double> lengths_;
    std::map<VoiceId, Voice> voices_;
    VoiceId next_ = 1;
};

}  // namespace selva::platform
