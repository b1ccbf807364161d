// The sound the player hears, measured where it leaves the game: a session plays in real time on
// SDL's disk audio driver, which writes the mixed stream to a file, while a script presses MAX
// BET, hurries the reels to a stop and plays a bonus game. Not one frame may reach full scale.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <vector>

#include "SessionSupport.h"
#include "app/Game.h"
#include "platform/Audio.h"
#include "platform/synth/Synth.h"
#include "tests/support/ScratchDir.h"

namespace selva::app {
namespace {

constexpr int kRate = 44100, kChannels = 2;

struct Phase {
    const char* what;
    double from, to;  // seconds of the session
};

TEST(MixedSound, NoFrameReachesFullScaleDuringMaxBetHurriedStopsAndABonus) {
    test::ScratchDir dir("selva-mix");
    const std::string mix = (dir.path() / "mix.raw").string();
    const std::string script = (dir.path() / "play.txt").string();
    std::ofstream(script) << "4.0 click PlayButton\n"
                             "5.0 click BetObjects/MaxBetButton\n"
                             "6.0 click BetObjects/SpinButton\n"
                             "6.3 click BetObjects/SpinButton\n"  // hurried: the rest stop at once
                             "7.9 force BONUS1\n"
                             "8.0 click BetObjects/SpinButton\n"
                             "10.0 click Bonus1/Panel/1\n"
                             "10.4 click Bonus1/Panel/2\n"
                             "10.8 click Bonus1/Panel/3\n"
                             "11.2 click Bonus1/Panel/4\n"
                             "11.6 click Bonus1/Panel/5\n"
                             "12.0 click Bonus1/Panel/6\n"
                             "12.4 click Bonus1/Panel/7\n"
                             "13.0 tap\n"
                             "14.0 quit\n";
    useSourceAssetsAndDummyDevices();
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", mix.c_str(), 1);
    // A window on the dummy video driver: the session then keeps real time, as the sound does.
    if (!::getenv("DISPLAY") && !::getenv("WAYLAND_DISPLAY")) ::setenv("DISPLAY", ":selva-none", 1);
    AppOptions options;
    options.dataDir = (dir.path() / "data").string();
    options.noAds = true;
    options.seed = 3;
    options.script = script;
    {
        GameSession session;
        std::ostringstream err;
        ASSERT_EQ(session.start(options, err), 0) << err.str();
        // Sounds are made when first wanted, and a one-shot not yet made is not heard: every
        // clip is asked for at the first frame (nothing sounds then), so the measured presses
        // hear theirs. On a machine too busy to make them by the first press there is nothing
        // to measure.
        platform::AudioSystem& audio = session.runtime().audio();
        const std::vector<std::string> clips = platform::soundClipNames();
        bool asked = false, ready = false;
        while (session.frame()) {
            if (!asked) {
                for (const std::string& name : clips)
                    if (!audio.clipMade(name)) audio.play(name, false, "warm-up", true);
                asked = true;
            }
            if (!ready && session.runtime().time() >= 4.0) {
                ready = std::all_of(clips.begin(), clips.end(),
                                    [&](const std::string& name) { return audio.clipMade(name); });
                if (!ready) break;
            }
        }
        if (!ready) GTEST_SKIP() << "the sounds were not synthesised by the first press";
    }
    std::ifstream in(mix, std::ios::binary);
    std::vector<int16_t> samples;
    for (int16_t s; in.read(reinterpret_cast<char*>(&s), sizeof s);)
        samples.push_back(s);
    ASSERT_GT(samples.size(), std::size_t(13 * kRate * kChannels)) << "the mix was not written";
    // The highest level between two moments, and how many frames there reached full scale.
    const auto peak = [&](double from, double to, int* fullScale) {
        const std::size_t a = std::size_t(from * kRate) * kChannels;
        const std::size_t b = std::min(samples.size(), std::size_t(to * kRate) * kChannels);
        int highest = 0;
        for (std::size_t frame = a; frame + kChannels <= b; frame += kChannels) {
            int level = 0;
            for (int c = 0; c < kChannels; ++c)
                level = std::max(level, std::abs(int(samples[frame + std::size_t(c)])));
            highest = std::max(highest, level);
            if (level >= 32767) ++*fullScale;
        }
        return highest;
    };
    const Phase phases[] = {
        {"MAX BET", 4.9, 5.7}, {"hurried stops", 6.2, 7.2}, {"the bonus", 8.0, 13.9}};
    for (const Phase& p : phases) {
        int fullScale = 0;
        const int highest = peak(p.from, p.to, &fullScale);
        EXPECT_EQ(fullScale, 0) << p.what << ": frames at full scale";
        EXPECT_LT(highest, 32767) << p.what;
        EXPECT_GT(highest, 2000) << p.what << ": nothing was heard, so nothing was measured";
    }
}

}  // namespace
}  // namespace selva::app
