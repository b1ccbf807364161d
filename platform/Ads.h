#pragma once
// Advertising as the game asks for it: a banner at the bottom, interstitials, and rewarded
// videos with a result. Two providers: one that shows nothing, and a local stand-in that
// shows the game's own overlays through runtime objects, so it also works headless.

#include <functional>
#include <memory>
#include <string>

namespace selva::platform {

class Runtime;

enum class ShowResult { Failed, Skipped, Finished };

class BannerView {
public:
    virtual ~BannerView() = default;
    virtual void loadAd() = 0;  // a default request; the result is not reported
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual bool isVisible() const = 0;  // shown and loaded
};

class Interstitial {
public:
    virtual ~Interstitial() = default;
    virtual void loadAd() = 0;
    virtual bool isLoaded() const = 0;
    virtual void show() = 0;  // covers the screen until the player closes it
};

class AdProvider {
public:
    virtual ~AdProvider() = default;
    // A full-width banner anchored at the bottom of the screen.
    virtual std::unique_ptr<BannerView> createBanner(const std::string& unitId) = 0;
    virtual std::unique_ptr<Interstitial> createInterstitial(const std::string& unitId) = 0;
    virtual bool isRewardedReady(const std::string& placement) = 0;
    // Calls onResult once, after the video closes.
    virtual void showRewarded(const std::string& placement,
                              std::function<void(ShowResult)> onResult) = 0;
};

// Shows nothing and never has an advertisement ready.
class NoAds final : public AdProvider {
public:
    std::unique_ptr<BannerView> createBanner(const std::string& unitId) override;
    std::unique_ptr<Interstitial> createInterstitial(const std::string& unitId) override;
    bool isRewardedReady(const std::string&) override { return false; }
    void showRewarded(const std::string&, std::function<void(ShowResult)> onResult) override;
};

// The game's own stand-in. Its overlays are kept objects on a high layer:
//   "AdBanner" (strip at the bottom), "AdInterstitial" with the button "AdClose",
//   "AdRewarded" with a 5 s countdown label "AdCountdown" and the button "AdSkip".
class LocalAds final : public AdProvider {
public:
    static constexpr float kRewardedSeconds = 5.0f;
    static constexpr int kLayer = 1000;

    explicit LocalAds(Runtime& runtime) : runtime_(runtime) {}
    std::unique_ptr<BannerView> createBanner(const std::string& unitId) override;
    std::unique_ptr<Interstitial> createInterstitial(const std::string& unitId) override;
    bool isRewardedReady(const std::string& placement) override;
    void showRewarded(const std::string& placement,
                      std::function<void(ShowResult)> onResult) override;

    // For tests and demos: the next rewarded video fails to show.
    void failNextRewarded() { failNext_ = true; }

private:
    Runtime& runtime_;
    bool failNext_ = false;
};

}  // namespace selva::platform
