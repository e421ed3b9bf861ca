// The advertising service: call events, the house provider's cards, rewards and declines.

#include "platform/ads/AdCalls.h"
#include "platform/ads/HouseAdProvider.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/core/Binding.h"
#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Ui.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace pw;

namespace {

// One frame is a sixtieth of a second, so the frame counts below read as time: 120 frames are 2 s
// and 300 frames are 5 s.
constexpr float kDt = 1 / 60.f;

// It has no behaviour of its own; it is there to own a subscription, so that destroying its object
// can end that subscription.
class Listener : public Component {};

/// Counts the taps of a game button.
class TapCounter : public Component {
public:
    int taps = 0;
    void tapped() { ++taps; }
};
// The registration gives the method a name, which is how the button's binding reaches it.
PW_REGISTER_COMPONENT(TapCounter) { type.op("tapped", &TapCounter::tapped); }

// The order of the members matters. Input and Ui refer to the world and so come after it, and the
// log sink comes last, which destroys it before the vector it writes to.
struct AdsFixture : ::testing::Test {
    World world;
    Input input{world};
    Ui ui{world};
    std::vector<std::string> calls; ///< "call placement" of each ad event
    std::vector<std::string> logs;
    int listener;
    ScopedLogSink sink{[this](LogLevel, std::string_view t) { logs.emplace_back(t); }};

    AdsFixture() {
        Log::setEchoToStderr(false);
        listener = world.events().listen([this](const Json& e) {
            // Other events share this channel, so the type is checked before the ad fields are
            // read.
            if (e["type"] == "ad") calls.push_back(e["call"].get<std::string>() + " " + std::to_string(e["placement"].get<int>()));
        });
    }
    // The listener writes into the fixture's vector, so it is taken off before the members are
    // destroyed.
    ~AdsFixture() override { world.events().unlisten(listener); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.frame(kDt);
    }
};

} // namespace

TEST_F(AdsFixture, HeadlessCallsEmitTheirEventsAndARewardCompletesOnTheNextFrame) {
    HouseAdProvider ads(world); // headless settings
    // Constructing the provider is enough to register it as the world's ad service.
    ASSERT_EQ(world.services().get<AdService>(), &ads);
    std::vector<int> rewarded;
    ads.rewardedCompleted().subscribe([&](const int& p) { rewarded.push_back(p); });
    ads.initialize(true);
    ads.showBanner(6);
    ads.loadRewarded(3);
    ads.showInterstitial(2);
    ads.showInterstitial(7); // no minimum interval headless
    EXPECT_FALSE(ads.showing());
    ads.showRewarded(3);
    // The reward is not delivered inside showRewarded; the caller gets control back first and
    // hears of it during the next frame.
    EXPECT_TRUE(rewarded.empty());
    frames(1);
    EXPECT_EQ(rewarded, (std::vector<int>{3}));
    ads.hideBanner();
    // Three things show in the order: a headless card closes within its own call, the completed
    // reward comes before the close, and hiding the banner reports placement 6 although hideBanner
    // takes no argument.
    EXPECT_EQ(calls, (std::vector<std::string>{"initialize 0", "banner_show 6", "rewarded_load 3", "interstitial 2", "closed 2",
                                               "interstitial 7", "closed 7", "rewarded 3", "rewarded_completed 3",
                                               "closed 3", "banner_hide 6"}));
    EXPECT_TRUE(ads.initialized());
    EXPECT_TRUE(ads.userConsent());
}

TEST_F(AdsFixture, ADestroyedSubscriberIsNotRewarded) {
    HouseAdProvider ads(world);
    int heard = 0;
    GameObject& map = world.createObject("LevelMap");
    // Passing the component as owner ties the subscription to its life, which is what lets the
    // test leave out any unsubscribing.
    ads.rewardedCompleted().subscribe(*map.addComponent<Listener>(), [&](const int&) { ++heard; });
    world.destroy(map); // a scene change; nothing unsubscribed
    frames(1);
    ads.showRewarded(3);
    frames(2);
    EXPECT_EQ(heard, 0);
    // The dead entry is removed from the list and not merely skipped at delivery.
    EXPECT_EQ(ads.rewardedCompleted().size(), 0u);
}

TEST_F(AdsFixture, InterstitialCardHoldsInputBackAndClosesOnlyAfterTwoSeconds) {
    HouseAdProvider ads(world, HouseAdSettings{.headless = false, .minInterstitialInterval = 30});
    std::vector<bool> showing;
    ads.showingChanged().subscribe([&](const bool& on) { showing.push_back(on); });
    // The key goes down before the card appears and is never released in this test, so it can be
    // seen hidden behind the card and then visible again after it.
    input.queueKey(Key::Escape, true);
    ads.showInterstitial(7);
    frames(1);
    EXPECT_TRUE(ads.showing());
    EXPECT_FALSE(input.getKey(Key::Escape)); // the game does not see the back key
    std::string error;
    EXPECT_FALSE(ui.tapObject("AdClose", &error)); // not up yet
    // Calling closeCard directly is held to the same wait as the button, so code cannot close the
    // card early either.
    ads.closeCard();
    EXPECT_TRUE(ads.showing());
    // With the frame above this makes 120 frames, the 2 s after which the close button appears.
    frames(119); // 2 s
    EXPECT_TRUE(ads.closeButtonShown());
    ASSERT_TRUE(ui.tapObject("HouseAds/AdInterstitial/AdClose", &error)) << error;
    frames(1);
    EXPECT_FALSE(ads.showing());
    EXPECT_TRUE(input.getKey(Key::Escape));
    EXPECT_EQ(showing, (std::vector<bool>{true, false}));

    // Too soon after the last one: declined and logged, as a network without fill would.
    ads.showInterstitial(8);
    EXPECT_FALSE(ads.showing());
    EXPECT_NE(logs.back().find("declined"), std::string::npos) << logs.back();
    world.setTimeScale(0); // the interval counts unscaled time
    // The interval runs from the moment the last card went up. About 121 frames have passed since
    // then, and 1680 more make just over 30 s. Counted from the close it would be 28 s, and the
    // card would still be declined.
    frames(60 * 28);
    ads.showInterstitial(8);
    EXPECT_TRUE(ads.showing());
    // A declined call still emits its event, so "interstitial 8" appears twice, while "closed"
    // appears for the first card alone.
    EXPECT_EQ(calls, (std::vector<std::string>{"interstitial 7", "closed 7", "interstitial 8", "interstitial 8"}));
}

TEST_F(AdsFixture, RewardedCardRewardsOnlyWhenWatchedToTheEnd) {
    HouseAdProvider ads(world, HouseAdSettings{.headless = false});
    std::vector<AdClosed> closed;
    int rewards = 0;
    ads.rewardedCompleted().subscribe([&](const int&) { ++rewards; });
    ads.adClosed().subscribe([&](const AdClosed& c) { closed.push_back(c); });

    world.setTimeScale(0); // the game pauses behind the card; the countdown goes on
    ads.showRewarded(3);
    frames(120);
    std::string error;
    // The button is found by the operation it calls, not by its path. After 2 s it can be tapped,
    // but the reward needs the full 5 s.
    ASSERT_TRUE(ui.tapButtonCalling("HouseAdCard.close", &error)) << error; // closed early
    frames(1);
    EXPECT_FALSE(ads.showing());
    EXPECT_EQ(rewards, 0);

    ads.showRewarded(4);
    // 299 frames are just under 5 s, so the card must still be up; frame 300 completes it, and it
    // closes without a tap.
    frames(299);
    EXPECT_TRUE(ads.showing());
    frames(1); // 5 s
    EXPECT_FALSE(ads.showing());
    EXPECT_EQ(rewards, 1);
    // The size is asserted because the lines below index both entries.
    ASSERT_EQ(closed.size(), 2u);
    EXPECT_FALSE(closed[0].rewarded);
    EXPECT_TRUE(closed[1].rewarded);
    EXPECT_EQ(closed[1].placement, 4);
    EXPECT_EQ(calls, (std::vector<std::string>{"rewarded 3", "closed 3", "rewarded 4", "rewarded_completed 4", "closed 4"}));
}

TEST_F(AdsFixture, AdsComponentForwardsSceneCallsAndRunsItsRewardBindings) {
    HouseAdProvider ads(world);
    GameObject& o = world.createObject("Ads");
    auto* c = o.addComponent<AdCalls>();
    auto* target = o.addComponent<AdCalls>(); // its rewarded binding shows the banner
    // When the reward arrives, the binding calls showBanner(1) on the second component by its
    // registered name.
    c->onRewardedCompleted.push_back(Binding{Ref<Component>(target), "showBanner", Json::array({1})});
    frames(1);
    // A result that reads as true would mean the call failed, hence ASSERT_FALSE.
    ASSERT_FALSE(callOperation(*c, "showRewarded", std::vector<Json>{Json(3)}));
    frames(1);
    // The banner shows up between the completed reward and the close, so bindings run while the
    // reward is announced and do not wait for the card to close.
    EXPECT_EQ(calls, (std::vector<std::string>{"rewarded 3", "rewarded_completed 3", "banner_show 1", "closed 3"}));
}

TEST_F(AdsFixture, TheBannerTakesItsTapsAndTheCanvasesLeaveItsStripFree) {
    ui.setScreenSize(1280, 720);
    HouseAdProvider ads(world); // headless: the banner is there all the same, only cards close at once
    // A game button at the bottom edge, right of the middle: where the banner lies.
    GameObject& game = world.createObject("Game");
    game.addComponent<RectTransform>();
    game.addComponent<Canvas>();
    GameObject& reset = world.createObject("Reset", &game.transform());
    auto* rt = reset.addComponent<RectTransform>();
    // Anchor and pivot y of 1 mean the bottom edge. With offset -4 the button ends at 716 of 720,
    // and its x range is 695 to 885, around a centre 150 right of the middle.
    rt->anchorMin = rt->anchorMax = {0.5f, 1};
    rt->pivot = {0.5f, 1};
    rt->offset = {150, -4};
    rt->size = {190, 76};
    auto* counter = reset.addComponent<TapCounter>();
    reset.addComponent<Button>()->onClick.push_back(Binding{Ref<Component>(counter), "tapped", Json::array()});

    ads.showBanner(6);
    ui.layout();
    ASSERT_EQ(ui.reservedStrips().size(), 1u);
    // The strip is copied here, while button below is a reference to the transform's own
    // rectangle.
    const UiRect strip = ui.reservedStrips().front();
    EXPECT_FLOAT_EQ(strip.y, 720 - HouseAdProvider::kBannerHeight);
    EXPECT_FLOAT_EQ(strip.height, HouseAdProvider::kBannerHeight);
    const UiRect& button = rt->screenRect();
    EXPECT_LE(button.y + button.height, strip.y + 0.01f) << "the button stays above the banner";
    GameObject* banner = world.find("HouseAds/AdBanner");
    ASSERT_NE(banner, nullptr);
    const UiRect& b = banner->getComponent<RectTransform>()->screenRect();
    EXPECT_NEAR(b.y, strip.y, 0.01f);
    EXPECT_NEAR(b.width, HouseAdProvider::kBannerWidth, 0.01f);

    // A touch on the banner's right half opens its link and reaches nothing under it.
    const Vec2 onBanner{b.x + b.width * 0.75f, b.y + b.height / 2};
    // Three quarters of the banner's width falls inside the button's original x range, so a touch
    // that leaked through would be counted.
    input.queueTouch(1, TouchPhase::Began, onBanner);
    input.queueTouch(1, TouchPhase::Ended, onBanner);
    frames(2);
    EXPECT_EQ(counter->taps, 0);
    EXPECT_EQ(world.app().openedLinks(), std::vector<std::string>{ads.settings().bannerLink});
    EXPECT_EQ(calls, (std::vector<std::string>{"banner_show 6", "banner_click 6"}));
    // The button above it takes its own taps.
    std::string error;
    // The button must still work in its raised place, which also shows that the zero above was not
    // due to a broken binding.
    ASSERT_TRUE(ui.tapObject("Game/Reset", &error)) << error;
    frames(1);
    EXPECT_EQ(counter->taps, 1);

    // At the top, the strip moves there; hidden, the canvas has the whole screen again.
    ads.showBanner(0);
    ui.layout();
    // The placement picks the edge: 6 put the strip at the bottom, 0 puts it at the top, and it
    // replaces the old strip.
    EXPECT_FLOAT_EQ(ui.reservedStrips().front().y, 0);
    EXPECT_NEAR(banner->getComponent<RectTransform>()->screenRect().y, 0, 0.01f);
    ads.hideBanner();
    ui.layout();
    EXPECT_TRUE(ui.reservedStrips().empty());
    // Without a strip the button returns to its authored place, 4 above the screen's bottom edge.
    // The banner object still exists but is inactive.
    EXPECT_NEAR(rt->screenRect().y + rt->screenRect().height, 720 - 4, 0.01f);
    EXPECT_FALSE(banner->activeInHierarchy());
}
