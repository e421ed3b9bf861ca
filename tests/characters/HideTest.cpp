// Hiding from granny: the hide and come-out buttons, the visibility flags and their timing,
// furniture noise, and the caught sequence that fails the mission once, 3 s after the touch.

#include "tests/characters/GrannyWorld.h"

#include "platform/physics/Rigidbody.h"

#include <gtest/gtest.h>

namespace pw::test {
namespace {

struct HideScene {
    HideScene() {
        w.addLevelManager();
        player = &w.addPlayer({0, 0.5f, 0});
        player->hide_btn = &w.object("HideButton", nullptr, false);
        player->show_btn = &w.object("ShowButton", nullptr, false);
        player->modal_body = &w.object("Body", &player->gameObject());
        player->maincam = w.director->m_PlayerCamera;
        player->secondcam = &w.object("SecondCam", nullptr, false);
        spot = &w.object("UnderBed");
        spot->setTag("undercollider");
        spot->transform().setPosition({0, 0.5f, 0});
        spotCollider = spot->addComponent<BoxCollider>();
        spotCollider->isTrigger = true;
        w.object("BedView", spot).transform().setPosition({0, 1, -1});
        // No audio source on the director: each one-shot leaves a log line to count.
        w.director->finaldestsound = "final_destination";
        w.director->bottlesound = "bottle";
        w.director->woodsound = "wood";
        w.director->collisionsound = "danger";
    }
    [[nodiscard]] int played(const char* clip) const {
        return w.countLog(fmt::format("LevelManager: no audio source, sound '{}' not played", clip));
    }
    void enter(GameObject& o) { w.world.sendTriggerEnter(player->gameObject(), *o.getComponent<Collider>()); }
    void leave(GameObject& o) { w.world.sendTriggerExit(player->gameObject(), *o.getComponent<Collider>()); }

    GrannyWorld w;
    hide* player = nullptr;
    GameObject* spot = nullptr;
    Collider* spotCollider = nullptr;
};

TEST(Hide, ASpotOffersHidingAndHidingSwapsTheButtonsAndMovesTheCamera) {
    HideScene s;
    s.w.frames(1);
    s.enter(*s.spot);
    EXPECT_TRUE(s.player->hide_btn->activeSelf());
    EXPECT_EQ(s.player->second_maincam_pos.get(), &s.spot->transform().child(0).gameObject());

    s.player->hideunder();
    EXPECT_TRUE(s.player->B_hide);
    EXPECT_FALSE(s.player->hide_btn->activeSelf());
    EXPECT_TRUE(s.player->show_btn->activeSelf());
    EXPECT_FALSE(s.player->modal_body->activeSelf());
    EXPECT_FALSE(s.w.director->m_Joystick->activeSelf()); // the player UI is hidden
    Transform& cam = s.player->maincam->transform();
    const float before = glm::distance(cam.position(), Vec3{0, 1, -1});
    s.w.run(1);
    const float after = glm::distance(cam.position(), Vec3{0, 1, -1});
    EXPECT_LT(after, before * 0.5f) << "the camera closes a fraction of the gap each frame";

    s.player->hideunder(); // come out
    EXPECT_FALSE(s.player->B_hide);
    EXPECT_TRUE(s.player->hide_btn->activeSelf());
    EXPECT_FALSE(s.player->show_btn->activeSelf());
    EXPECT_TRUE(s.player->modal_body->activeSelf());
    EXPECT_TRUE(s.player->b_visible);
    s.leave(*s.spot);
    EXPECT_FALSE(s.player->hide_btn->activeSelf());
}

TEST(Hide, FlagsClearFiveSecondsAfterHidingEvenWhenThePlayerCameOut) {
    HideScene s;
    s.w.frames(1);
    s.player->b_noise_visible = true;
    s.player->hideunder();
    s.w.run(1);
    s.player->hideunder(); // out again within the 5 s
    EXPECT_TRUE(s.player->b_visible);
    s.w.run(3.8f);
    EXPECT_TRUE(s.player->b_visible);
    s.w.run(0.4f);
    EXPECT_FALSE(s.player->b_visible);
    EXPECT_FALSE(s.player->b_noise_visible);
}

TEST(Hide, PushingAVaseSoundsAtMostEveryTwoSecondsAndIsHeardTwoSecondsLater) {
    HideScene s;
    GameObject& vase = s.w.object("Blue VASE small");
    vase.setTag("soundcollider");
    vase.transform().setPosition({3, 0.5f, 0});
    vase.addComponent<BoxCollider>();
    auto* body = vase.addComponent<Rigidbody>();
    s.w.frames(1);
    auto push = [&] {
        ControllerHit hit;
        hit.other = &vase;
        hit.collider = vase.getComponent<Collider>();
        hit.rigidbody = body;
        s.w.world.sendControllerHit(s.player->gameObject(), hit);
    };
    for (int i = 0; i < 30; ++i) { // half a second of pushing
        push();
        s.w.frames(1);
    }
    EXPECT_TRUE(s.player->sound);
    EXPECT_EQ(s.w.countLog("sound collider"), 30);
    EXPECT_FALSE(s.player->b_noise_visible);
    s.w.run(1.6f);
    EXPECT_TRUE(s.player->b_noise_visible) << "the first push is heard 2 s later";
    EXPECT_FALSE(s.player->sound) << "the cool-down ends 2 s after the first push";
    EXPECT_EQ(s.played("bottle"), 1);
    EXPECT_EQ(s.played("wood"), 0) << "VASE in capitals inside the name still counts as a vase";
    for (int i = 0; i < 60; ++i) { // pushing on: the second bottle sound, still one danger sound
        push();
        s.w.frames(1);
    }
    EXPECT_EQ(s.played("bottle"), 2);
    EXPECT_EQ(s.played("danger"), 1);
}

TEST(Hide, GrannysTouchOnAFreePlayerRunsTheCaughtSequenceOnceAndFailsThreeSecondsLater) {
    HideScene s;
    s.w.addFlow();
    chasing& granny = s.w.addGranny({2, 0.5f, 0});
    s.w.run(2.2f); // the start popup opens 2 s in and stops time
    ASSERT_TRUE(s.w.active("StartPopup"));
    s.w.flow->startok(); // the mission is under way
    s.w.frames(1);
    ASSERT_EQ(s.w.world.timeScale(), 1);
    const std::size_t adsBefore = s.w.adsOf("interstitial").size();

    s.enter(granny.gameObject());
    s.enter(granny.gameObject()); // a second touch while the sequence runs
    EXPECT_TRUE(s.player->caught());
    EXPECT_TRUE(s.player->secondcam->activeSelf());
    EXPECT_EQ(s.player->campos.get(), &granny.gameObject().transform().child(0).child(0).gameObject());
    // Granny's attack fires 1.7 s after the touch (her model has no animator here: a log line).
    const std::string attack = "chasing Granny: mainmodal has no animation controller for \"attack\"";
    s.w.run(1.6f);
    EXPECT_EQ(s.w.countLog(attack), 0);
    s.w.run(0.2f);
    EXPECT_EQ(s.w.countLog(attack), 1) << "one attack for two touches";
    s.w.run(1.1f);
    EXPECT_EQ(s.w.adsOf("interstitial").size(), adsBefore) << "no failure before 3 s";
    s.w.run(0.2f);
    auto ads = s.w.adsOf("interstitial");
    ASSERT_EQ(ads.size(), adsBefore + 1) << "one failure for two touches";
    EXPECT_EQ(ads.back(), 7);
    EXPECT_EQ(s.played("final_destination"), 1) << "the caught sequence ran once";
    s.w.run(2.1f);
    EXPECT_TRUE(s.w.active("FailPopup") || s.w.active("SkipPopup"));
    s.w.run(5);
    EXPECT_EQ(s.w.adsOf("interstitial").size(), adsBefore + 1);
}

TEST(Hide, AHiddenPlayerIsSafeFromGrannysTouch) {
    HideScene s;
    s.w.addFlow();
    chasing& granny = s.w.addGranny({2, 0.5f, 0});
    s.w.run(2.2f);
    s.w.flow->startok();
    s.player->hideunder();
    s.enter(granny.gameObject());
    s.w.run(4);
    EXPECT_FALSE(s.player->caught());
    EXPECT_FALSE(s.w.flow->isfailed);
    EXPECT_FALSE(s.w.active("FailPopup"));
    EXPECT_FALSE(s.w.active("SkipPopup"));
}

TEST(Hide, OnlyTheCharacterThePlayerMovesHidesAndIsCaught) {
    // Husband and wife both carry a hide; the buttons call both. The one standing about the house
    // neither answers them nor gets caught, so the mission is not lost through her.
    HideScene s;
    s.w.addFlow();
    chasing& granny = s.w.addGranny({2, 0.5f, 0});
    GameObject& wife = s.w.object("Wife");
    wife.setTag("Player");
    wife.addComponent<SphereCollider>()->radius = 0.4f;
    hide* standing = wife.addComponent<hide>();
    standing->hide_btn = s.player->hide_btn;
    standing->show_btn = s.player->show_btn;
    standing->maincam = s.player->maincam;
    standing->secondcam = s.player->secondcam;
    s.w.run(2.2f);
    s.w.flow->startok();
    s.w.frames(1);
    s.w.world.sendTriggerEnter(wife, *s.spotCollider);
    EXPECT_FALSE(s.player->hide_btn->activeSelf());
    standing->hideunder();
    EXPECT_FALSE(standing->B_hide);
    s.w.world.sendTriggerEnter(wife, *granny.getComponent<Collider>());
    s.w.run(4);
    EXPECT_FALSE(standing->caught());
    EXPECT_FALSE(s.w.flow->isfailed);
    EXPECT_FALSE(s.w.active("FailPopup") || s.w.active("SkipPopup"));
    // The player's own hide still works.
    s.enter(*s.spot);
    EXPECT_TRUE(s.player->hide_btn->activeSelf());
    s.player->hideunder();
    EXPECT_TRUE(s.player->B_hide);
}

} // namespace
} // namespace pw::test
