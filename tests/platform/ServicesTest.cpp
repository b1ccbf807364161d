// Random numbers, device language and addresses, the script parser and runner, audio on the
// null backend, and the advertising providers.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

#include "TestSupport.h"
#include "platform/Ads.h"
#include "platform/Audio.h"
#include "platform/Device.h"
#include "platform/Files.h"
#include "platform/HeadlessBackend.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Script.h"
#include "tests/support/ScratchDir.h"

namespace selva::platform::test {
namespace {

// ---- Random

TEST(RandomTest, IntegersStayInTheHalfOpenRangeAndCoverIt) {
    // The fixed seed repeats the same draws on each run, so the statistical bounds below cannot
    // fail now and then by chance.
    Random r(7);
    std::map<int, int> seen;
    for (int i = 0; i < 60000; ++i) {
        const int v = r.range(-2, 4);
        ASSERT_GE(v, -2);
        ASSERT_LT(v, 4);
        ++seen[v];
    }
    // A value that was not drawn has no entry in the map, so the loop below would pass over it;
    // the size check catches that.
    ASSERT_EQ(seen.size(), 6u);
    // 60000 draws over the six values -2 to 3 give 10000 each on average, with a standard
    // deviation of about 91.
    for (const auto& [value, n] : seen)
        EXPECT_NEAR(n, 10000, 500) << value;  // about 5 sigma
    // An empty or reversed range yields its lower bound.
    EXPECT_EQ(r.range(5, 5), 5);
    EXPECT_EQ(r.range(5, 1), 5);
    // The width of this range, 4294967295, does not fit in an int, so the calculation must not be
    // done in one.
    const int wide = r.range(INT32_MIN, INT32_MAX);
    EXPECT_LT(wide, INT32_MAX);
}

TEST(RandomTest, FloatsStayInTheClosedRange) {
    Random r(11);
    // Both start beyond the opposite end of the range, so the first draw replaces them.
    float lo = 1, hi = 0;
    for (int i = 0; i < 20000; ++i) {
        const float v = r.range(0.1f, 0.5f);
        ASSERT_GE(v, 0.1f);
        ASSERT_LE(v, 0.5f);
        lo = std::min(lo, v), hi = std::max(hi, v);
    }
    // The margin of 0.001 is 1/400 of the range, so about 50 of the 20000 draws are expected near
    // each end.
    EXPECT_LT(lo, 0.101f);
    EXPECT_GT(hi, 0.499f);
    EXPECT_EQ(r.range(2.0f, 2.0f), 2.0f);
}

TEST(RandomTest, TheSameSeedGivesTheSameDraws) {
    Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        const int x = a.range(0, 1000);
        EXPECT_EQ(x, b.range(0, 1000));
        // Two seeds may agree on single draws, so one difference in the hundred is enough.
        differs = differs || x != c.range(0, 1000);
    }
    EXPECT_TRUE(differs);
    // Reseeding after a hundred draws must put the generator back at the start of the sequence, as
    // if newly made.
    a.reseed(42);
    Random fresh(42);
    EXPECT_EQ(a.next(), fresh.next());
}

// ---- Device

struct LocaleCase {
    // A null pointer stands for a variable that is not set, an empty string for one that is set
    // but empty.
    const char *lcAll, *lcMessages, *lang, *expected;
};

class LanguageTest : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(LanguageTest, FollowsLcAllThenLcMessagesThenLang) {
    const LocaleCase c = GetParam();
    // Takes the place of the process environment, so the result does not depend on the machine
    // running the test. Other names come back as not set.
    auto lookup = [&c](const char* name) -> const char* {
        const std::string n(name);
        return n == "LC_ALL"        ? c.lcAll
               : n == "LC_MESSAGES" ? c.lcMessages
               : n == "LANG"        ? c.lang
                                    : nullptr;
    };
    EXPECT_EQ(Device::languageFromEnvironment(lookup), c.expected);
}

// The first variable with a non-empty value decides, even when its language is not supported:
// es_ES in LC_ALL gives "en" although LANG says pt_BR. Empty values are passed over, and "C" or no
// value at all falls back to "en".
INSTANTIATE_TEST_SUITE_P(Locales, LanguageTest,
                         ::testing::Values(LocaleCase{nullptr, nullptr, "pt_BR.UTF-8", "pt"},
                                           LocaleCase{nullptr, nullptr, "pt_PT", "pt"},
                                           LocaleCase{nullptr, nullptr, "C", "en"},
                                           LocaleCase{nullptr, nullptr, nullptr, "en"},
                                           LocaleCase{"en_US.UTF-8", "pt_BR", "pt_BR", "en"},
                                           LocaleCase{nullptr, "pt_BR.UTF-8", "en_GB", "pt"},
                                           LocaleCase{"", "", "pt_BR", "pt"},
                                           LocaleCase{"es_ES", nullptr, "pt_BR", "en"}),
                         [](const auto& each) { return "Case" + std::to_string(each.index); });

TEST(DeviceTest, OpensOnlyWebAddressesThroughTheHookAndCanBeOverridden) {
    Device device;
    std::vector<std::string> opened;
    // The hook records the address instead of starting a browser. The comparison below also shows
    // that it was not called for the two refused strings.
    device.setUrlOpener([&opened](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    EXPECT_TRUE(device.openUrl("https://example.org/games"));
    EXPECT_FALSE(device.openUrl("file:///etc/passwd"));
    EXPECT_FALSE(device.openUrl("; rm -rf ~"));
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/games"}));
    device.overrideLanguage("pt");
    EXPECT_TRUE(device.isPortuguese());
    // The second number is the offset of local time in seconds: 1000 + 3600 = 4600.
    device.setClock([] { return WallTime{1000, 3600}; });
    EXPECT_EQ(device.now().localSeconds(), 4600);
}

TEST(DeviceTest, TheHostsLanguageStandsForTheEnvironmentsAndTheSettingsStillWin) {
    Device device;
    device.setSystemLanguage("pt");
    EXPECT_TRUE(device.isPortuguese());  // whatever this machine's LANG says
    // Each setter here outranks the one before it: the preferred language beats the system's, and
    // the override beats the preferred one.
    device.setPreferredLanguage("en");
    EXPECT_EQ(device.language(), "en");
    device.overrideLanguage("pt");
    EXPECT_EQ(device.language(), "pt");
}

// ---- Script

TEST(ScriptTest, ParsesEveryActionInTimeOrder) {
    // The actions are deliberately out of order. Sorting must keep the file order of equal times,
    // so the tap stays ahead of the key, both at 1 s.
    const auto parsed = parseScript(
        "# a comment\n"
        "\n"
        "2.5 screenshot out/menu.png\n"
        "0.5 click MainMenu/Play   # trailing comment\n"
        "1 tap\n"
        "1 key Space\n"
        "3 quit\n");
    ASSERT_FALSE(parsed.error) << *parsed.error;
    ASSERT_EQ(parsed.actions.size(), 5u);
    EXPECT_EQ(parsed.actions[0].kind, ScriptAction::Kind::Click);
    EXPECT_EQ(parsed.actions[0].argument, "MainMenu/Play");
    EXPECT_DOUBLE_EQ(parsed.actions[0].at, 0.5);
    EXPECT_EQ(parsed.actions[1].kind, ScriptAction::Kind::Tap);
    EXPECT_EQ(parsed.actions[2].kind, ScriptAction::Kind::Key);
    EXPECT_EQ(parsed.actions[2].argument, "Space");
    EXPECT_EQ(parsed.actions[3].kind, ScriptAction::Kind::Screenshot);
    EXPECT_EQ(parsed.actions[3].line, 3);
    EXPECT_EQ(parsed.actions[4].kind, ScriptAction::Kind::Quit);
}

class BadScriptLine : public ::testing::TestWithParam<const char*> {};

TEST_P(BadScriptLine, NamesTheLine) {
    // The bad line stands third, behind a valid tap and a comment, and before a valid quit.
    // Actions must come back empty, so one bad line discards the good ones as well.
    const auto parsed = parseScript(std::string("1 tap\n# fine\n") + GetParam() + "\n2 quit\n");
    ASSERT_TRUE(parsed.error);
    // rfind with position 0 looks only at the start of the text, which makes this a starts-with
    // test.
    EXPECT_EQ(parsed.error->rfind("line 3: ", 0), 0u) << *parsed.error;
    EXPECT_TRUE(parsed.actions.empty());
}

// The cases cover bad times, unknown actions, missing or surplus arguments, and points off the
// design, such as 801 across or 451 down. The parser gets no list of kinds here, so a forcing is
// refused whatever it names.
INSTANTIATE_TEST_SUITE_P(Lines, BadScriptLine,
                         ::testing::Values("soon click Play", "1 jump", "1 click", "1 quit now",
                                           "-1 tap", "1.5x tap", "1 tap 400", "1 tap 400 225 9",
                                           "1 tap x 225", "1 tap 801 10", "1 tap 10 -1",
                                           "1 tap 10 451", "1 force", "1 force BONUS3",
                                           "1 force bonus1", "1 tree Panel"));

// A tap may name its point; a forcing names one of the kinds the game gave the parser.
TEST(ScriptTest, TapsTakeAPointAndForcingsAKnownKind) {
    const auto parsed =
        parseScript("1 tap 400 225\n1 tap 0 450.5\n2 tap\n3 force BONUS1\n", {"BONUS1"});
    ASSERT_TRUE(parsed.error);  // 450.5 lies below the design
    EXPECT_EQ(parsed.error->rfind("line 2: ", 0), 0u) << *parsed.error;

    // The lower edge itself is allowed: 450 passes where 450.5 was refused.
    const auto good =
        parseScript("1 tap 400 225\n1 tap 0 450\n2 tap\n3 force BONUS1\n", {"BONUS1", "SENA"});
    ASSERT_FALSE(good.error) << *good.error;
    ASSERT_EQ(good.actions.size(), 4u);
    EXPECT_EQ(good.actions[0].point, (Vec2{400, 225}));
    EXPECT_EQ(good.actions[1].point, (Vec2{0, 450}));
    EXPECT_FALSE(good.actions[2].point);
    EXPECT_EQ(good.actions[3].kind, ScriptAction::Kind::Force);
    EXPECT_EQ(good.actions[3].argument, "BONUS1");

    const auto unknown = parseScript("1 force JACKPOT\n", {"BONUS1", "SENA"});
    ASSERT_TRUE(unknown.error);
    // The message lists the kinds that would have been accepted, separated by spaces.
    EXPECT_NE(unknown.error->find("BONUS1 SENA"), std::string::npos) << *unknown.error;
}

// A tap at a point presses whatever is there, a button too; a forcing goes to the game's
// handler with the line it came from, and is an error when the game gave none.
TEST_F(RuntimeFixture, ScriptTapsAtAPointAndHandsForcingsToTheGame) {
    // openScreen returns an error, so a false result means the screen opened.
    ASSERT_FALSE(rt.openScreen("Start"));
    // The tap point is worked out from the laid-out button, so the test keeps working when the
    // screen's layout changes.
    const RectF button = rt.designRect(*rt.find("Panel/2"));
    const std::string centre =
        std::to_string(button.x + button.w / 2) + " " + std::to_string(button.y + button.h / 2);
    auto parsed = parseScript("0.1 tap " + centre + "\n0.2 force SENA\n0.3 tap 1 1\n", {"SENA"});
    ASSERT_FALSE(parsed.error) << *parsed.error;
    std::vector<std::string> forced;
    ScriptRunner runner(parsed.actions, [&](const std::string& kind, const std::string& where) {
        forced.push_back(where + kind);
    });
    ScriptRunner ungiven(parsed.actions);
    // Eight steps of 0.05 s reach 0.4 s, past the last action at 0.3 s. Time is advanced before
    // the runner is stepped, so actions that have just come due are carried out.
    for (int i = 0; i < 8; ++i) {
        rt.advance(0.05f);
        runner.step(rt);
    }
    EXPECT_EQ(journalWith("First"),
              (std::vector<std::string>{"First board"}));  // the corner tap hits nothing
    EXPECT_EQ(forced, (std::vector<std::string>{"script line 2: SENA"}));
    // The clock already stands past the last action, so this runner finishes without further
    // frames. It holds the same taps as the first one, which is why the journal is checked before
    // this loop.
    while (!ungiven.finished())
        ungiven.step(rt);
    EXPECT_TRUE(rt.log().contains("script line 2: nothing here can force \"SENA\""));
}

// A huge line makes a short error, not a copy of itself.
TEST(ScriptTest, ABadValueIsCutShortInTheError) {
    const std::string huge(10 * 1024 * 1024, '9');
    // The long run of digits is tried in two places: as a time with a stray letter, and as the
    // name of an action.
    for (const std::string& line : {huge + "x tap", "1 " + huge}) {
        const auto parsed = parseScript(line + "\n");
        ASSERT_TRUE(parsed.error);
        EXPECT_LT(parsed.error->size(), 120u);
        EXPECT_NE(parsed.error->find("999..."), std::string::npos) << *parsed.error;
    }
}

// ---- Files the game reads

TEST(FilesTest, OnlyRegularFilesUpToTheLimitAreRead) {
    const selva::test::ScratchDir scratch("selva-files");
    const std::filesystem::path& dir = scratch.path();
    std::filesystem::create_directories(dir / "folder");
    // The temporary stream closes at the end of the statement, so the text is on disk before it is
    // read.
    std::ofstream(dir / "small.txt") << "hello";
    // One byte more than the limit of 100 passed below.
    std::ofstream(dir / "large.txt") << std::string(101, 'x');
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    // missing sets an absent file apart from one that exists but cannot be used, and notRegular
    // marks things refused for their type. /dev/zero must be refused that way, since reading it
    // has no end.
    const struct {
        std::filesystem::path file;
        std::optional<std::string> text;
        std::string error;
        bool missing, notRegular;
    } cases[] = {
        {dir / "small.txt", "hello", "", false, false},
        {dir / "large.txt", std::nullopt, "larger than 100 bytes", false, false},
        {dir / "absent.txt", std::nullopt, "No such file or directory", true, false},
        {dir / "folder", std::nullopt, "not a regular file but a folder", false, true},
        {dir / "fifo", std::nullopt, "not a regular file", false,
         true},  // opened without waiting for a writer
        {"/dev/zero", std::nullopt, "not a regular file", false, true},
    };
    for (const auto& c : cases) {
        const FileText read = readRegularFile(c.file, 100);
        EXPECT_EQ(read.text, c.text) << c.file;
        EXPECT_EQ(read.error, c.error) << c.file;
        EXPECT_EQ(read.missing, c.missing) << c.file;
        EXPECT_EQ(read.notRegular, c.notRegular) << c.file;
    }
}

// A program the game starts (the browser of a web address) must not inherit the log file.
TEST(LogTest, TheLogFileIsClosedOnExec) {
    const selva::test::ScratchDir scratch("selva-log");
    const std::filesystem::path file = scratch.path() / "selva.log";
    Log log;
    log.setEcho(false);
    ASSERT_TRUE(log.openFile(file));
    int found = 0;
    // On Linux this folder holds one link for each open descriptor of the process, named by its
    // number and pointing at the opened file.
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        // With the error code a link that cannot be read gives an empty path and is skipped
        // instead of throwing. The paths are compared as text, so the scratch path must be spelled
        // as the kernel reports it.
        if (std::filesystem::read_symlink(fd.path(), ec) != file) continue;
        ++found;
        const int flags = ::fcntl(std::stoi(fd.path().filename().string()), F_GETFD);
        EXPECT_TRUE(flags & FD_CLOEXEC);
    }
    // Without this count the test would also pass if the loop had found no descriptor for the log.
    EXPECT_EQ(found, 1);
    log.closeFile();
}

TEST_F(RuntimeFixture, ScriptClicksGoThroughTheInputPathAndQuit) {
    HeadlessBackend backend;
    rt.setRenderBackend(&backend);
    ASSERT_FALSE(rt.openScreen("Start"));
    auto parsed = parseScript(
        "0.1 click Panel/2\n0.1 screenshot shot.png\n0.2 tap\n0.3 click Missing\n0.35 tree\n0.4 "
        "quit\n");
    ASSERT_FALSE(parsed.error);
    ScriptRunner runner(parsed.actions);
    // The script itself ends the loop. The click on a missing object is logged and does not stop
    // the script, so the tree and quit lines after it still run.
    while (!rt.quitRequested()) {
        rt.advance(0.05f);
        rt.present();
        runner.step(rt);
    }
    EXPECT_EQ(journalWith("First"), (std::vector<std::string>{"First board"}));
    EXPECT_EQ(backend.screenshots(), (std::vector<std::string>{"shot.png"}));
    EXPECT_TRUE(rt.log().contains("script line 4: no live object \"Missing\""));
    EXPECT_TRUE(rt.log().contains("object tree of \"Start\":"));
    EXPECT_TRUE(rt.log().contains("    Spin at (1.11, 1.67) size (2.22, 2.22): Image, Button"));
    EXPECT_TRUE(runner.finished());
    // Quit is due at 0.4 s, which the eighth frame of 0.05 s reaches.
    EXPECT_NEAR(rt.time(), 0.4, 1e-6);
}

// ---- Audio

class AudioTest : public RuntimeFixture {
protected:
    // The backend shares the runtime's clock, so a clip's playing time passes with rt.advance and
    // not in real time.
    AudioTest() : null(rt.clock()) {
        rt.audio().setBackend(&null);
        PcmClip music;
        music.samples.assign(44100 * 2, 0);
        rt.audio().addClip("music", music);
        source = &rt.createObject("aud").add<AudioSource>();
    }
    NullAudioBackend null;
    AudioSource* source;
};

TEST_F(AudioTest, PlayRestartsTheSetClipAndEndsAfterItsLength) {
    source->clip = {"beep"};  // half a second
    source->play();
    EXPECT_TRUE(source->isPlaying());
    for (int i = 0; i < 20; ++i)
        rt.advance(0.02f);  // 0.4 s
    EXPECT_TRUE(source->isPlaying());
    // At 0.4 s the clip has 0.1 s left. Restarted, it is still playing 0.4 s later, where the
    // first play would have ended, and it is over after 0.6 s.
    source->play();  // from the beginning again
    for (int i = 0; i < 20; ++i)
        rt.advance(0.02f);
    EXPECT_TRUE(source->isPlaying());
    for (int i = 0; i < 10; ++i)
        rt.advance(0.02f);
    EXPECT_FALSE(source->isPlaying());
    // The flag is set before play. The 2 s that follow are four times the clip's length.
    source->loop = true;
    source->play();
    for (int i = 0; i < 100; ++i)
        rt.advance(0.02f);
    EXPECT_TRUE(source->isPlaying());
    source->stop();
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioTest, OneShotsOverlapAndLeaveTheSetClipAlone) {
    source->clip = {"music"};
    source->play();
    rt.advance(0.1f);
    // Both half-second beeps start at 0.1 s and no time passes before the checks, so they have not
    // run out when the source reports that it is not playing.
    source->playOneShot({"beep"});
    source->playOneShot({"beep"});
    EXPECT_EQ(source->clip.name, "music");
    EXPECT_TRUE(source->isPlaying());
    source->stop();
    EXPECT_FALSE(source->isPlaying());  // one-shots do not count as the source playing
    const auto& plays = rt.audio().plays();
    // An assertion rather than an expectation, because the lines below index into the list.
    ASSERT_EQ(plays.size(), 3u);
    EXPECT_EQ(plays[0].clip, "music");
    EXPECT_FALSE(plays[0].oneShot);
    EXPECT_TRUE(plays[1].oneShot);
    EXPECT_EQ(plays[1].source, "aud");
    EXPECT_NEAR(plays[2].time, 0.1, 1e-6);
}

// A clip declared to be made later is asked of its maker once, the first time a play of it
// could be heard: not while it is muted or its group is off, not on a backend nobody hears.
TEST(AudioOnDemand, AClipIsAskedForOnceAndOnlyWhenItCanBeHeard) {
    // A backend whose voices do not end and whose audibility can be switched, so the outcome
    // depends on the settings of the case alone. Voice numbers start at 1.
    struct Heard final : AudioBackend {
        void addClip(const std::string&, const PcmClip&) override {}
        VoiceId play(const std::string&, bool, float) override { return ++voices; }
        void stop(VoiceId) override {}
        bool isPlaying(VoiceId) const override { return true; }
        bool audible() const override { return listening; }
        bool listening = true;
        VoiceId voices = 0;
    };
    struct Case {
        const char* what;
        MixerLevels levels;
        bool listening;
        bool asked;
    };
    MixerLevels muted, musicOff;
    muted.mute = true;
    musicOff.music = false;
    // Each row after the first changes one condition of the audible case. The empty levels stand
    // for sound switched on.
    for (const Case& c :
         {Case{"heard", {}, true, true}, Case{"muted", muted, true, false},
          Case{"music off", musicOff, true, false}, Case{"nobody listens", {}, false, false}}) {
        // Everything is built anew for each case, because a clip already asked for would not be
        // asked for again. The clock comes before the audio system that is built on it.
        VirtualClock clock;
        Heard backend;
        backend.listening = c.listening;
        AudioSystem audio(clock);
        audio.setBackend(&backend);
        // Declaring registers the name without samples, so hasClip is true whether or not the
        // maker has been asked.
        audio.declareClip("theme");
        std::vector<std::string> asked;
        audio.setClipRequest([&asked](const std::string& name) { asked.push_back(name); });
        audio.setLevels(c.levels);
        audio.play("theme", true, "m", false, AudioGroup::Music);
        // The second play shows that the request is not repeated while the clip has still not been
        // delivered.
        audio.play("theme", true, "m", false, AudioGroup::Music);
        EXPECT_EQ(asked, c.asked ? std::vector<std::string>{"theme"} : std::vector<std::string>{})
            << c.what;
        EXPECT_EQ(audio.clipRequested("theme"), c.asked) << c.what;
        EXPECT_TRUE(audio.hasClip("theme")) << c.what << ": scenes may name it before it is made";
    }
}

// A music started while the game was muted is made once the player turns the sound on.
TEST(AudioOnDemand, AMusicStartedMutedIsMadeWhenTheSoundComesOn) {
    VirtualClock clock;
    NullAudioBackend backend(clock);
    AudioSystem audio(clock);
    audio.setBackend(&backend);
    audio.declareClip("theme");
    audio.declareClip("click");
    std::vector<std::string> asked;
    audio.setClipRequest([&asked](const std::string& name) { asked.push_back(name); });
    MixerLevels muted;
    muted.mute = true;
    audio.setLevels(muted);
    audio.play("theme", true, "m", false, AudioGroup::Music);
    audio.play("click", false, "m", true);
    EXPECT_TRUE(asked.empty());
    // No new play follows: changing the levels is itself what sends the request for the music. The
    // click was a one-shot, so it is not asked for afterwards.
    audio.setLevels({});
    EXPECT_EQ(asked, std::vector<std::string>{"theme"}) << "only what still plays";
}

// ---- Advertising

TEST_F(RuntimeFixture, NoAdsShowNothingAndAreNeverReady) {
    NoAds ads;
    auto banner = ads.createBanner("pub/banner");
    banner->loadAd();
    banner->show();
    EXPECT_FALSE(banner->isVisible());
    auto interstitial = ads.createInterstitial("pub/inter");
    interstitial->loadAd();
    EXPECT_FALSE(interstitial->isLoaded());
    EXPECT_FALSE(ads.isRewardedReady("rewardedVideo"));
    std::vector<ShowResult> results;
    // The callback has run by the time showRewarded returns, with no frame in between, so a caller
    // must be ready for the answer before making the call.
    ads.showRewarded("rewardedVideo", [&results](ShowResult r) { results.push_back(r); });
    EXPECT_EQ(results, (std::vector<ShowResult>{ShowResult::Failed}));
}

// Opens the start screen over a headless backend and installs the local advertising provider, so
// tests can click on the advertisements as a player would.
class LocalAdsTest : public RuntimeFixture {
protected:
    LocalAdsTest() {
        rt.setRenderBackend(&backend);
        // An expectation, because the fatal assertions of GoogleTest return from the function and
        // cannot be used in a constructor.
        EXPECT_FALSE(rt.openScreen("Start"));
        auto owned = std::make_unique<LocalAds>(rt);
        // The plain pointer is taken before ownership moves to the runtime, which keeps the
        // provider alive from then on.
        ads = owned.get();
        rt.setAds(std::move(owned));
    }
    // Clicks the centre of the named object, then advances one frame so the input is handled. The
    // object must exist, since the result of find is used unchecked.
    void clickAt(const char* name) {
        const RectF r = rt.designRect(*rt.find(name));
        backend.click(r.x + r.w / 2, r.y + r.h / 2);
        rt.advance(1.0f / 60);
    }
    HeadlessBackend backend;
    LocalAds* ads;
    std::vector<ShowResult> results;
    // Captures the fixture, so each rewarded video of a test adds to the same results list in
    // order.
    std::function<void(ShowResult)> record = [this](ShowResult r) { results.push_back(r); };
};

TEST_F(LocalAdsTest, BannerIsAStripAtTheBottomThatLastsAcrossScreens) {
    auto banner = ads->createBanner("pub/banner");
    banner->loadAd();
    EXPECT_FALSE(banner->isVisible());
    banner->show();
    ASSERT_NE(rt.find("AdBanner"), nullptr);
    const RectF r = rt.designRect(*rt.find("AdBanner"));
    // The lower edge of the strip lies on the lower edge of the design, and its width is the full
    // design width.
    EXPECT_NEAR(r.y + r.h, kDesignHeight, 1e-3);
    EXPECT_NEAR(r.w, kDesignWidth, 1e-3);
    // A frame runs after the request for a new screen, and the banner must still be found
    // afterwards.
    rt.loadScreen("Next");
    rt.advance(1.0f / 60);
    EXPECT_NE(rt.find("AdBanner"), nullptr);
    banner->hide();
    EXPECT_FALSE(banner->isVisible());
    // Hiding removes the object at once; no frame is advanced before this check.
    EXPECT_EQ(rt.find("AdBanner"), nullptr);
}

TEST_F(LocalAdsTest, InterstitialCoversTheScreenUntilClosed) {
    auto interstitial = ads->createInterstitial("pub/inter");
    interstitial->show();
    EXPECT_EQ(rt.find("AdInterstitial"), nullptr);  // nothing loaded yet
    interstitial->loadAd();
    ASSERT_TRUE(interstitial->isLoaded());
    interstitial->show();
    // Showing uses up the loaded advertisement, so another loadAd is needed before the next show.
    EXPECT_FALSE(interstitial->isLoaded());
    ASSERT_NE(rt.find("AdInterstitial"), nullptr);
    clickAt("Panel/2");  // the overlay swallows the click
    EXPECT_TRUE(journalWith("First").empty());
    clickAt("AdClose");
    rt.advance(1.0f / 60);
    EXPECT_EQ(rt.find("AdInterstitial"), nullptr);
    // The same button answers now, which shows that the earlier silence came from the overlay and
    // not from a click that missed.
    clickAt("Panel/2");
    EXPECT_EQ(journalWith("First").size(), 1u);
}

TEST_F(LocalAdsTest, RewardedVideoFinishesAfterFiveSecondsOrReportsSkipAndFailure) {
    ASSERT_TRUE(ads->isRewardedReady("rewardedVideo"));
    ads->showRewarded("rewardedVideo", record);
    // Not ready while a video is on the screen, so a second one cannot be offered over it.
    EXPECT_FALSE(ads->isRewardedReady("rewardedVideo"));
    // 299 frames of 1/60 s make about 4.98 s, one frame short of the five seconds. The countdown
    // rounds the remaining fraction up, so it still says 1 s.
    for (int i = 0; i < 299; ++i)
        rt.advance(1.0f / 60);
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(rt.find("AdRewarded/AdCountdown")->get<Label>()->text, "Reward in 1 s");
    rt.advance(1.0f / 60);
    EXPECT_EQ(results, (std::vector<ShowResult>{ShowResult::Finished}));
    // The result arrives in the frame that ends the video; the overlay is checked one frame later.
    rt.advance(1.0f / 60);
    EXPECT_EQ(rt.find("AdRewarded"), nullptr);

    ads->showRewarded("rewardedVideo", record);
    rt.advance(1.0f);
    clickAt("AdSkip");
    // Ten more seconds go well past the full length, so a skipped video that went on counting
    // would add a second result.
    rt.advance(10.0f);
    EXPECT_EQ(results, (std::vector<ShowResult>{ShowResult::Finished, ShowResult::Skipped}));

    // The failure is armed for the next show. It is reported before showRewarded returns and puts
    // no overlay on the screen.
    ads->failNextRewarded();
    ads->showRewarded("rewardedVideo", record);
    EXPECT_EQ(results.back(), ShowResult::Failed);
    EXPECT_EQ(results.size(), 3u);
    EXPECT_EQ(rt.find("AdRewarded"), nullptr);
}

}  // namespace
}  // namespace selva::platform::test
