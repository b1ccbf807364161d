/*
 * Supplies advertising in two ways: one provider that shows nothing and fails every video, and one
 * that draws a banner, a full-screen page and a timed video as runtime objects. overlayObject
 * makes the overlays, blocker gives the two full-screen ones their dark base, and addLabel writes
 * their text in the current language. A banner or interstitial is an object the caller holds, and
 * it must be loaded before it can appear. A rewarded video has no such handle: showRewarded builds
 * it, and the countdown or the skip button ends it through the same finish call.
 */
#include "platform/Ads.h"

#include "platform/Device.h"
#include "platform/Elements.h"
#include "platform/Runtime.h"

namespace selva::platform {

namespace {

class NoBanner final : public BannerView {
public:
    void loadAd() override {}
    void show() override {}
    void hide() override {}
    bool isVisible() const override { return false; }
};

class NoInterstitial final : public Interstitial {
public:
    void loadAd() override {}
    bool isLoaded() const override { return false; }
    void show() override {}
};

// Overlays are drawn in design pixels over everything and kept across screens.
Object& overlayObject(Runtime& rt, const std::string& name, RectF rect, Color color, Object* parent,
                      int layerOffset) {
    Object& o = rt.createObject(name, parent);
    // Only a root is marked as kept; a child is created under its parent and relies on it for
    // that.
    if (!parent) o.keep();
    o.setLayer(LocalAds::kLayer + layerOffset);
    const float ppu = rt.pixelsPerUnit();
    o.size = {rect.w / ppu, rect.h / ppu};
    // The rectangle counts from the top left with y down, the position from the screen's centre
    // with y up, and it names the object's middle. The banner's top is kDesignHeight - 50 and its
    // height 50, so y becomes 25 - kDesignHeight / 2, which is 25 pixels above the bottom edge. A
    // blocker's middle comes out at 0, 0, so its children can be given in screen rectangles as
    // well.
    o.setPosition({(rect.x + rect.w / 2 - kDesignWidth / 2) / ppu,
                   (kDesignHeight / 2 - rect.y - rect.h / 2) / ppu});
    o.add<Image>().tint = color;
    return o;
}

// The stand-in speaks the player's language like the game does: "English|Português".
std::string inLanguage(Runtime& rt, const std::string& bilingual) {
    const std::size_t bar = bilingual.find('|');
    // Text without a bar, such as "X" or an empty label, is the same in both languages.
    if (bar == std::string::npos) return bilingual;
    return rt.device().isPortuguese() ? bilingual.substr(bar + 1) : bilingual.substr(0, bar);
}

Label& addLabel(Object& o, const std::string& bilingual, float size) {
    Label& label = o.add<Label>();
    label.text = inLanguage(o.runtime(), bilingual);
    label.fontSize = size;
    label.bold = true;
    label.color = {1.0f, 0.93f, 0.7f, 1.0f};
    return label;
}

// The full-screen dark layer that also swallows clicks and keys meant for the screen below.
Object& blocker(Runtime& rt, const std::string& name) {
    Object& o = overlayObject(rt, name, {0, 0, kDesignWidth, kDesignHeight},
                              {0.02f, 0.08f, 0.04f, 0.92f}, nullptr, 0);
    o.add<Button>();
    o.add<Modal>();
    return o;
}

class LocalBanner final : public BannerView {
public:
    explicit LocalBanner(Runtime& rt) : rt_(rt) {}
    // The strip is a kept object, so a change of screen does not remove it; the view has to. The
    // reference yields null if no strip was made or it is already gone.
    ~LocalBanner() override {
        if (Object* o = strip_.get()) o->destroy();
    }
    void loadAd() override {
        loaded_ = true;
        update();
    }
    void show() override {
        wanted_ = true;
        update();
    }
    void hide() override {
        wanted_ = false;
        update();
    }
    bool isVisible() const override { return wanted_ && loaded_; }

private:
    static constexpr const char* kText =
        "Selva Slots - the jungle temple awaits!|Selva Slots - o templo da selva espera por você!";
    // Brings the strip in line with the two flags, so loadAd and show work in either order. The
    // strip is built the first time both are set and afterwards only switched on and off; if the
    // object has gone meanwhile, the next visible update builds a new one.
    void update() {
        Object* strip = strip_.get();
        if (!strip && isVisible()) {
            // The offset of -10 puts the strip on layer 990, under the full-screen overlays at
            // 1000.
            strip = &overlayObject(rt_, "AdBanner", {0, kDesignHeight - 50, kDesignWidth, 50},
                                   {0.1f, 0.3f, 0.12f, 1}, nullptr, -10);
            addLabel(*strip, kText, 18);
            strip_ = strip->ref();
        }
        if (!strip) return;
        // Shown again after a language switch, it speaks the new language at once.
        if (isVisible()) strip->get<Label>()->text = inLanguage(rt_, kText);
        strip->setActive(isVisible());
    }
    Runtime& rt_;
    ObjectRef strip_;
    bool loaded_ = false, wanted_ = false;
};

class LocalInterstitial final : public Interstitial {
public:
    explicit LocalInterstitial(Runtime& rt) : rt_(rt) {}
    void loadAd() override { loaded_ = true; }
    bool isLoaded() const override { return loaded_; }
    void show() override {
        if (!loaded_) return;
        // A load is good for one show: the next needs another loadAd, and until then show does
        // nothing.
        loaded_ = false;
        Object& overlay = blocker(rt_, "AdInterstitial");
        addLabel(overlay, "ADVERTISEMENT\nSelva Slots|PUBLICIDADE\nSelva Slots", 32);
        // One layer above the dark base, which would otherwise compete with the button for the
        // same place.
        Object& close =
            overlayObject(rt_, "AdClose", {740, 12, 48, 48}, {0.8f, 0.25f, 0.1f, 1}, &overlay, 1);
        addLabel(close, "X", 26);
        Object* overlayPtr = &overlay;
        Button& closeButton = close.add<Button>();
        closeButton.key = "Escape";  // Escape closes the advertisement, and only that
        closeButton.onClick.push_back([overlayPtr] { overlayPtr->destroy(); });
        // Return and Space press the focused close button; the player is told so, since the keys
        // that spin on the table do nothing else here.
        rt_.setFocus(&close);
        Object& hint =
            overlayObject(rt_, "AdCloseHint", {180, 392, 440, 36}, {0, 0, 0, 0.35f}, &overlay, 1);
        addLabel(
            hint,
            "Tap X or press Return or Esc to close|Toque no X ou tecle Enter ou Esc para fechar",
            16);
    }

private:
    Runtime& rt_;
    bool loaded_ = false;
};

// Counts the video down and reports its outcome once, after the overlay is gone.
class RewardedOverlay final : public Component {
public:
    std::function<void(ShowResult)> onResult;
    Label* countdown = nullptr;

    // The countdown runs from the moment the video is shown.
    void begin() { startSequence(play()); }
    // The countdown's end and the skip button both come here, and the first wins: after a skip
    // with 3 s left, a later Finished is dropped. done_ is set before the callback runs, so a
    // callback that leads back here cannot report twice.
    void finish(ShowResult result) {
        if (done_) return;
        done_ = true;
        object().destroy();
        if (onResult) onResult(result);
    }

private:
    // With kRewardedSeconds at 5 the label reads 5, 4, 3, 2, 1, each for one second, and the
    // reward is due after the fifth wait. The language is looked up at each step, so a switch
    // during the video shows at the next number.
    Sequence play() {
        for (int left = int(LocalAds::kRewardedSeconds); left > 0; --left) {
            if (countdown)
                countdown->text = inLanguage(runtime(), "Reward in|Prêmio em") + " " +
                                  std::to_string(left) + " s";
            co_await wait(1.0f);
        }
        finish(ShowResult::Finished);
    }
    bool done_ = false;
};

}  // namespace

std::unique_ptr<BannerView> NoAds::createBanner(const std::string&) {
    return std::make_unique<NoBanner>();
}
std::unique_ptr<Interstitial> NoAds::createInterstitial(const std::string&) {
    return std::make_unique<NoInterstitial>();
}
void NoAds::showRewarded(const std::string&, std::function<void(ShowResult)> onResult) {
    // The callback runs before this call returns, so a caller must have its own state ready
    // beforehand.
    if (onResult) onResult(ShowResult::Failed);
}

std::unique_ptr<BannerView> LocalAds::createBanner(const std::string&) {
    // The view keeps a reference to the runtime, which therefore has to outlive it. The unit id
    // plays no part here.
    return std::make_unique<LocalBanner>(runtime_);
}
std::unique_ptr<Interstitial> LocalAds::createInterstitial(const std::string&) {
    return std::make_unique<LocalInterstitial>(runtime_);
}

bool LocalAds::isRewardedReady(const std::string& placement) {
    // Looking for the overlay by its name allows one video at a time; renaming the object in
    // showRewarded means renaming it here.
    return !placement.empty() && !runtime_.find("AdRewarded");
}

void LocalAds::showRewarded(const std::string& placement,
                            std::function<void(ShowResult)> onResult) {
    if (failNext_ || !isRewardedReady(placement)) {
        // A forced failure is spent by this one call, and the following video is judged by
        // readiness alone.
        failNext_ = false;
        if (onResult) onResult(ShowResult::Failed);
        return;
    }
    Object& overlay = blocker(runtime_, "AdRewarded");
    addLabel(overlay, "REWARDED VIDEO\nSelva Slots|VÍDEO PREMIADO\nSelva Slots", 32);
    Object& count =
        overlayObject(runtime_, "AdCountdown", {300, 320, 200, 40}, {0, 0, 0, 0}, &overlay, 1);
    // Starts empty because the countdown sequence writes the text.
    Label& countLabel = addLabel(count, "", 20);
    Object& skip =
        overlayObject(runtime_, "AdSkip", {680, 12, 108, 40}, {0.8f, 0.25f, 0.1f, 1}, &overlay, 1);
    addLabel(skip, "SKIP|PULAR", 20);
    auto& rewarded = overlay.add<RewardedOverlay>();
    rewarded.onResult = std::move(onResult);
    rewarded.countdown = &countLabel;
    RewardedOverlay* r = &rewarded;
    // The result callback and the label are set before this, since the sequence uses both.
    rewarded.begin();
    skip.add<Button>().onClick.push_back([r] { r->finish(ShowResult::Skipped); });
}

}  // namespace selva::platform
