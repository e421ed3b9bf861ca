#pragma once
// AdService: what the game asks of an advertising network. Banner, interstitial and rewarded
// video by placement index (the small number that names the place in the game's flow). Every
// call emits an `ad` event {call, placement}: initialize, banner_show, banner_hide,
// interstitial_load, interstitial, rewarded_load, rewarded, rewarded_completed, closed.
//
// The built-in HouseAdProvider serves desktop and headless runs; a network on phones plugs in
// behind the same interface. Found by the game as world.services().get<AdService>().
//
// While a full-screen ad shows, game audio pauses (the audio reads showing() or listens to
// showingChanged) and input does not reach the game.

#include "platform/input/Signal.h"

namespace pw {

class World;

enum class AdKind { Banner, Interstitial, Rewarded };

/// A full-screen ad went away.
struct AdClosed {
    AdKind kind = AdKind::Interstitial;
    int placement = 0;
    bool rewarded = false; ///< a rewarded video watched to its end
};

class AdService {
public:
    /// Makes itself findable as world.services().get<AdService>().
    explicit AdService(World& world);
    virtual ~AdService();
    AdService(const AdService&) = delete;
    AdService& operator=(const AdService&) = delete;

    virtual void initialize(bool userConsent) = 0;
    /// Shows the banner at a position index (0: top of the screen, others: bottom).
    virtual void showBanner(int position) = 0;
    virtual void hideBanner() = 0;
    virtual void loadInterstitial(int placement) = 0;
    /// Shows an interstitial now, or declines (no fill, too soon after the last one: logged).
    virtual void showInterstitial(int placement) = 0;
    virtual void loadRewarded(int placement) = 0;
    /// Shows a rewarded video; rewardedCompleted fires only if it is watched to the end.
    virtual void showRewarded(int placement) = 0;

    /// A full-screen ad is up now.
    [[nodiscard]] virtual bool showing() const = 0;
    [[nodiscard]] bool initialized() const { return initialized_; }
    [[nodiscard]] bool userConsent() const { return consent_; }

    /// Placement of the rewarded video that was watched to its end.
    Signal<int>& rewardedCompleted() { return rewardedCompleted_; }
    Signal<AdClosed>& adClosed() { return adClosed_; }
    /// true when a full-screen ad comes up, false when it goes.
    Signal<bool>& showingChanged() { return showingChanged_; }

protected:
    /// Emits the `ad` event of a call; `extra` fields are added to it.
    void report(const char* call, int placement, Json extra = Json::object());
    void markInitialized(bool consent) {
        initialized_ = true;
        consent_ = consent;
    }
    [[nodiscard]] World& world() const { return world_; }

    Signal<int> rewardedCompleted_;
    Signal<AdClosed> adClosed_;
    Signal<bool> showingChanged_;

private:
    World& world_;
    bool initialized_ = false;
    bool consent_ = false;
};

} // namespace pw
