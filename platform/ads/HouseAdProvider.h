#pragma once
// HouseAdProvider: the built-in provider. In a window it draws house ads over the game: an
// interstitial is a full-screen card whose close button appears after `closeDelay`; a rewarded
// video is a card with a countdown of `rewardedSeconds` that reports completion only when it
// runs out (its close button ends it early, without the reward). Cards count unscaled time, so
// they run while the game is paused. Interstitials closer together than
// `minInterstitialInterval` are declined, as a network without fill would, and logged.
//
// The banner is a strip along the top or bottom edge, in a window and headless alike: the UI
// reserves that strip (no canvas lays a control under it), and a tap on the banner opens its link
// (a `link` event and an `ad` event with call `banner_click`); it never reaches the game.
//
// Headless, cards close at once and a rewarded video completes on the next frame.

#include "platform/ads/AdService.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <string>

namespace pw {

class GameObject;
class Text;

struct HouseAdSettings {
    bool headless = true;               ///< no cards: close at once, rewards on the next frame
    float minInterstitialInterval = 0;  ///< seconds of unscaled time; a window uses 30
    float closeDelay = 2;               ///< seconds before the interstitial can be closed
    float rewardedSeconds = 5;          ///< length of the rewarded countdown
    std::string bannerLink = "market://search?q=pub: Quarnley"; ///< what a banner tap opens: the studio's games
};

class HouseAdProvider : public AdService {
public:
    HouseAdProvider(World& world, HouseAdSettings settings = {});
    ~HouseAdProvider() override;

    void initialize(bool userConsent) override;
    void showBanner(int position) override;
    void hideBanner() override;
    void loadInterstitial(int placement) override;
    void showInterstitial(int placement) override;
    void loadRewarded(int placement) override;
    void showRewarded(int placement) override;
    [[nodiscard]] bool showing() const override { return card_ != AdKind::Banner; }

    [[nodiscard]] const HouseAdSettings& settings() const { return settings_; }
    [[nodiscard]] bool bannerShown() const { return bannerShown_; }
    /// The full-screen card up now (Banner: none) and its age in unscaled seconds.
    [[nodiscard]] AdKind card() const { return card_; }
    [[nodiscard]] float cardSeconds() const { return cardSeconds_; }
    /// Whether the card's close button is up.
    [[nodiscard]] bool closeButtonShown() const;
    /// The close button: ends the card; a rewarded video closed before its end gives no reward.
    void closeCard();
    /// A tap on the banner: opens its link.
    void openBannerLink();

    /// The banner's size in reference pixels of the screen's height (the strip is as tall).
    static constexpr float kBannerWidth = 600;
    static constexpr float kBannerHeight = 72;

private:
    void tick(World& world);
    void openCard(AdKind kind, int placement);
    void finishCard(bool rewarded);
    GameObject& cardRoot();
    void buildCards();

    HouseAdSettings settings_;
    int systemId_ = 0;
    AdKind card_ = AdKind::Banner; ///< Banner stands for "no card"
    int cardPlacement_ = 0;
    float cardSeconds_ = 0;
    bool bannerShown_ = false;
    int bannerPosition_ = 0;
    double lastInterstitial_ = -1e9; ///< unscaled seconds
    int pendingReward_ = -1;         ///< headless: placement to reward next frame
    Ref<GameObject> root_, banner_, interstitial_, rewarded_, closeInterstitial_, countdown_;
};

/// The house cards' close button target (a scene binding calls its `close`).
class HouseAdCard : public Component {
public:
    void close();
    void openLink();
};

} // namespace pw
