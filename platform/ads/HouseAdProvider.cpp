/*
 * Serves ads from built-in UI cards, or without any cards for interstitials and rewarded videos
 * when headless. A show call either declines or opens a card through openCard(); tick() then
 * counts unscaled time, and the card ends in finishCard(), reached from tick() at the end of a
 * rewarded video or from the close button through HouseAdCard. card_ is the shared state, and the
 * value Banner in it means that no full-screen card is open. The banner is kept apart from this,
 * in bannerShown_ and bannerPosition_, and may stay up alongside a card.
 */
#include "platform/ads/HouseAdProvider.h"

#include "platform/core/Binding.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Panel.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Ui.h"

#include <cmath>

namespace pw {
namespace {

// These words go into log lines and the `closed` event, so changing one changes the event data.
const char* kindName(AdKind k) {
    switch (k) {
    case AdKind::Banner: return "banner";
    case AdKind::Interstitial: return "interstitial";
    case AdKind::Rewarded: return "rewarded";
    }
    return "?";
}

/// An inactive UI object with a rect, ready for components.
GameObject& element(World& world, const char* name, Transform& parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot,
                    Vec2 offset, Vec2 size) {
    GameObject& o = world.createObject(name, &parent);
    o.setActive(false);
    auto* rt = o.addComponent<RectTransform>();
    rt->anchorMin = anchorMin;
    rt->anchorMax = anchorMax;
    rt->pivot = pivot;
    rt->offset = offset;
    rt->size = size;
    return o;
}

// The box is centred on its parent, 900 wide and twice the font size high, so size 36 gives 72.
// The label switches itself on and thus appears as soon as its parent does.
Text& label(World& world, const char* name, Transform& parent, std::string text, float fontSize, Vec2 offset) {
    GameObject& o = element(world, name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, offset, {900, fontSize * 2});
    auto* t = o.addComponent<Text>();
    t->text = std::move(text);
    t->fontSize = fontSize;
    o.setActive(true);
    return *t;
}

} // namespace

HouseAdProvider::HouseAdProvider(World& world, HouseAdSettings settings) : AdService(world), settings_(settings) {
    // The base class has registered it as AdService; this second entry is the one HouseAdCard
    // looks up.
    world.services().provide<HouseAdProvider>(this);
    // After Input has applied the frame's queue, before the game's update.
    systemId_ = world.addSystem(Phase::Input, [this](World& w) { tick(w); }, 50);
}

HouseAdProvider::~HouseAdProvider() {
    // The tick callback holds `this`, so it must go before the object does.
    world().removeSystem(systemId_);
    // Effects on other services are undone here: the strip reserved for the banner, and further
    // down the input block of a card that is still open.
    if (bannerShown_)
        if (Ui* ui = world().services().get<Ui>()) ui->setReservedStrips(0, 0);
    if (world().services().get<HouseAdProvider>() == this) world().services().provide<HouseAdProvider>(nullptr);
    if (Input* input = world().services().get<Input>(); input && showing()) input->setGameInputBlocked(false);
}

// [SECTION] calls --------------------------------------------------------------------------------

void HouseAdProvider::initialize(bool userConsent) {
    markInitialized(userConsent);
    report("initialize", 0, {{"consent", userConsent}});
}

void HouseAdProvider::showBanner(int position) {
    bannerShown_ = true;
    bannerPosition_ = position;
    report("banner_show", position);
    const bool top = position == 0;
    // The first argument is the top strip and the second the bottom one: position 0 reserves the
    // top, any other position the bottom. The call sets both, so moving the banner also frees the
    // strip it leaves.
    if (Ui* ui = world().services().get<Ui>()) ui->setReservedStrips(top ? kBannerHeight : 0, top ? 0 : kBannerHeight);
    cardRoot();
    if (GameObject* b = banner_.get()) {
        auto* rt = b->getComponent<RectTransform>();
        // Anchor y 0 is the top of the screen and 1 the bottom. The pivot gets the same value, so
        // the banner lies just inside that edge.
        rt->anchorMin = rt->anchorMax = {0.5f, top ? 0.0f : 1.0f};
        rt->pivot = {0.5f, top ? 0.0f : 1.0f};
        b->setActive(true);
    }
}

void HouseAdProvider::hideBanner() {
    bannerShown_ = false;
    // The remembered position is reported, as the caller gives none.
    report("banner_hide", bannerPosition_);
    if (Ui* ui = world().services().get<Ui>()) ui->setReservedStrips(0, 0);
    if (GameObject* b = banner_.get()) b->setActive(false);
}

void HouseAdProvider::loadInterstitial(int placement) { report("interstitial_load", placement); }

void HouseAdProvider::loadRewarded(int placement) { report("rewarded_load", placement); }

void HouseAdProvider::showInterstitial(int placement) {
    const double now = world().time().unscaledTime;
    if (showing()) {
        logDebug("ads: interstitial at placement {} declined: a {} ad is showing", placement, kindName(card_));
        report("interstitial", placement, {{"shown", false}});
        return;
    }
    // With a minimum of 60 s and the last one at 100 s, a request at 130 s is declined and one at
    // 160 s is shown. A minimum of 0 turns the limit off.
    if (settings_.minInterstitialInterval > 0 && now - lastInterstitial_ < settings_.minInterstitialInterval) {
        logDebug("ads: interstitial at placement {} declined: {:.1f} s since the last one, the minimum is {:.0f} s", placement,
                now - lastInterstitial_, settings_.minInterstitialInterval);
        report("interstitial", placement, {{"shown", false}});
        return;
    }
    // Set only when an ad is granted, so declined requests do not lengthen the wait. Headless ads
    // count as well, rewarded videos do not.
    lastInterstitial_ = now;
    report("interstitial", placement, {{"shown", true}});
    // Headless, the ad opens and closes within this call: adClosed fires before the caller gets
    // control back, while input is not blocked and showingChanged stays silent.
    if (settings_.headless) {
        adClosed_.emit(AdClosed{AdKind::Interstitial, placement, false});
        report("closed", placement, {{"kind", "interstitial"}});
        return;
    }
    openCard(AdKind::Interstitial, placement);
}

void HouseAdProvider::showRewarded(int placement) {
    if (showing()) {
        logDebug("ads: rewarded video at placement {} declined: a {} ad is showing", placement, kindName(card_));
        report("rewarded", placement, {{"shown", false}});
        return;
    }
    report("rewarded", placement, {{"shown", true}});
    if (settings_.headless) {
        // Held for the next tick(), so the reward arrives after this call has returned, as it
        // would with a real video.
        pendingReward_ = placement;
        return;
    }
    openCard(AdKind::Rewarded, placement);
}

// [SECTION] cards --------------------------------------------------------------------------------

GameObject& HouseAdProvider::cardRoot() {
    // Built on first use, and again if the objects have been destroyed since.
    if (!root_) buildCards();
    return *root_;
}

void HouseAdProvider::buildCards() {
    World& w = world();
    GameObject& root = w.createObject("HouseAds");
    // Keeps the cards, and an ad that is open, across scene loads.
    w.dontDestroyOnLoad(root);
    root.addComponent<RectTransform>();
    auto* canvas = root.addComponent<Canvas>();
    canvas->sortOrder = 1000;
    canvas->overlay = true; // the banner lies in the strip the other canvases leave free
    auto* card = root.addComponent<HouseAdCard>();
    root_ = root;

    auto closeButton = [&](const char* name, Transform& parent) -> GameObject& {
        GameObject& o = element(w, name, parent, {1, 0}, {1, 0}, {1, 0}, {-24, 24}, {88, 88});
        o.addComponent<Image>()->color = {0.9f, 0.9f, 0.9f, 1};
        auto* b = o.addComponent<Button>();
        // The operation is bound by name, so \"close\" must match the name registered for
        // HouseAdCard at the end.
        b->onClick.push_back(Binding{Ref<Component>(card), "close", Json::array()});
        label(w, "Label", o.transform(), "X", 40, {0, 0}).color = {0.1f, 0.1f, 0.1f, 1};
        return o;
    };

    // The banner takes the taps that land on it: they open its link and reach nothing under it.
    GameObject& banner = element(w, "AdBanner", root.transform(), {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, 0},
                                 {kBannerWidth, kBannerHeight});
    banner.getComponent<RectTransform>()->ignoreSafeArea = true;
    banner.addComponent<Panel>()->color = {0.15f, 0.35f, 0.6f, 1};
    banner.addComponent<Button>()->onClick.push_back(Binding{Ref<Component>(card), "openLink", Json::array()});
    // The text lets taps through to the banner's own button beneath it.
    label(w, "AdBannerText", banner.transform(), "Pellworth: more family games", 28, {0, 0}).raycastTarget = false;
    banner_ = banner;

    // Anchors from (0, 0) to (1, 1) with no extra size stretch the card over the whole screen.
    GameObject& inter = element(w, "AdInterstitial", root.transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    inter.getComponent<RectTransform>()->ignoreSafeArea = true;
    inter.addComponent<Panel>()->color = {0.05f, 0.1f, 0.2f, 0.96f};
    label(w, "AdTitle", inter.transform(), "Pellworth", 72, {0, -60});
    label(w, "AdLine", inter.transform(), "Look after the whole family!", 36, {0, 40});
    // Left inactive, as element() makes it; tick() switches it on after the close delay. The
    // rewarded card's button is switched on at once.
    closeInterstitial_ = closeButton("AdClose", inter.transform());
    interstitial_ = inter;

    GameObject& rew = element(w, "AdRewarded", root.transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    rew.getComponent<RectTransform>()->ignoreSafeArea = true;
    rew.addComponent<Panel>()->color = {0.1f, 0.05f, 0.2f, 0.96f};
    label(w, "AdTitle", rew.transform(), "Watch to the end for your reward", 48, {0, -60});
    // The reference is to the object, so each update of the count fetches its Text component
    // again.
    countdown_ = label(w, "AdCountdown", rew.transform(), "", 64, {0, 40}).gameObject();
    closeButton("AdSkip", rew.transform()).setActive(true);
    rewarded_ = rew;
}

// Callers have already checked that no card is showing. The clock starts from zero here, and input
// is blocked before listeners hear of the card.
void HouseAdProvider::openCard(AdKind kind, int placement) {
    cardRoot();
    card_ = kind;
    cardPlacement_ = placement;
    cardSeconds_ = 0;
    if (kind == AdKind::Interstitial) {
        // The card is reused, so the button may still be on from the last showing.
        closeInterstitial_->setActive(false);
        interstitial_->setActive(true);
    } else {
        // Written before the card appears, otherwise it would open with the text of an earlier
        // run. A length of 4.5 s starts at 5.
        countdown_->getComponent<Text>()->setText(fmt::format("{}", int(std::ceil(settings_.rewardedSeconds))));
        rewarded_->setActive(true);
    }
    if (Input* input = world().services().get<Input>()) input->setGameInputBlocked(true);
    showingChanged_.emit(true);
}

bool HouseAdProvider::closeButtonShown() const {
    // Asks whether the button is active in the hierarchy, so a button left on under a hidden card
    // does not count.
    if (card_ == AdKind::Interstitial) return closeInterstitial_ && closeInterstitial_->activeInHierarchy();
    return card_ == AdKind::Rewarded;
}

void HouseAdProvider::closeCard() {
    if (card_ == AdKind::Banner) return;
    if (card_ == AdKind::Interstitial && !closeButtonShown()) return; // not closable yet
    // A press on the button never earns a reward; only tick() passes true, once the time has run
    // out.
    finishCard(false);
}

// Ends either kind of card. The order is fixed: cards hidden and input freed first, then the
// reward if earned, then adClosed, and showingChanged last.
void HouseAdProvider::finishCard(bool rewarded) {
    // Copied because card_ is reset before the reports and signals need the kind.
    AdKind kind = card_;
    int placement = cardPlacement_;
    card_ = AdKind::Banner;
    if (GameObject* o = interstitial_.get()) o->setActive(false);
    if (GameObject* o = rewarded_.get()) o->setActive(false);
    if (Input* input = world().services().get<Input>()) input->setGameInputBlocked(false);
    if (rewarded) {
        report("rewarded_completed", placement);
        rewardedCompleted_.emit(placement);
    } else if (kind == AdKind::Rewarded) {
        logDebug("ads: rewarded video at placement {} closed before its end: no reward", placement);
    }
    report("closed", placement, {{"kind", kindName(kind)}, {"rewarded", rewarded}});
    adClosed_.emit(AdClosed{kind, placement, rewarded});
    showingChanged_.emit(false);
}

void HouseAdProvider::tick(World& w) {
    if (pendingReward_ >= 0) {
        // Cleared before the signals go out, so a handler that asks for another headless video
        // sets a new pending one for the next tick. -1 means none, which requires placements of 0
        // or more.
        int placement = std::exchange(pendingReward_, -1);
        report("rewarded_completed", placement);
        rewardedCompleted_.emit(placement);
        report("closed", placement, {{"kind", "rewarded"}, {"rewarded", true}});
        adClosed_.emit(AdClosed{AdKind::Rewarded, placement, true});
    }
    if (card_ == AdKind::Banner) return;
    if (!root_) { // the cards were destroyed under us (the world was cleared)
        // Only the input block and the showing state are put right: no reward is given, and
        // neither a `closed` event nor adClosed is sent.
        card_ = AdKind::Banner;
        if (Input* input = w.services().get<Input>()) input->setGameInputBlocked(false);
        showingChanged_.emit(false);
        return;
    }
    // Unscaled time keeps the card running while the game's own time is stopped or slowed.
    cardSeconds_ += w.time().unscaledDeltaTime;
    if (card_ == AdKind::Interstitial) {
        // The small margin absorbs rounding in the summed frame times: with a delay of 3, a sum of
        // 2.99995 already shows the button.
        if (cardSeconds_ + 1e-4f >= settings_.closeDelay && !closeInterstitial_->activeSelf()) closeInterstitial_->setActive(true);
        return;
    }
    float left = settings_.rewardedSeconds - cardSeconds_;
    if (left <= 1e-4f) {
        finishCard(true);
        return;
    }
    // Rounded up, so 2.3 s left reads 3. Taking the margin off first makes 4.00005 read 4 and not
    // 5.
    countdown_->getComponent<Text>()->setText(fmt::format("{}", int(std::ceil(left - 1e-4f))));
}

void HouseAdProvider::openBannerLink() {
    // A press that arrives after the banner was hidden neither counts as a click nor opens the
    // link.
    if (!bannerShown_) return;
    report("banner_click", bannerPosition_);
    world().app().openURL(settings_.bannerLink);
}

void HouseAdCard::close() {
    // The provider is looked up on each press, so a card that outlives it does nothing.
    if (auto* p = world().services().get<HouseAdProvider>()) p->closeCard();
}

void HouseAdCard::openLink() {
    if (auto* p = world().services().get<HouseAdProvider>()) p->openBannerLink();
}

// The bindings made in buildCards() use these names, so rename both together.
PW_REGISTER_COMPONENT(HouseAdCard) { type.op("close", &HouseAdCard::close).op("openLink", &HouseAdCard::openLink); }

} // namespace pw
