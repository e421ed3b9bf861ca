// Every scene of the build list, at 1280x720, a narrow 4:3 (960x720) and a wide 21:9 (1680x720)
// window, with the banner at the bottom (where the game shows it) and at the top: every control of
// every canvas, popups that are switched off included, lies wholly on the screen and outside the
// banner's strip, so a tap on a control never lands on the banner and a tap on the banner never
// reaches a control.

#include "app/rig/SceneRig.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/ui/Ui.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <string>
#include <vector>

namespace pw {
namespace {

std::vector<std::string> buildList() {
    std::ifstream in(PELLWORTH_SOURCE_DIR "/scenes/build.json");
    return nlohmann::json::parse(in).at("scenes").get<std::vector<std::string>>();
}

bool overlaps(const UiRect& a, const UiRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

bool underHouseAds(const GameObject& o) {
    for (const Transform* t = &o.transform(); t; t = t->parent())
        if (t->gameObject().name() == "HouseAds") return true;
    return false;
}

class ScreenLayout : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        Log::setEchoToStderr(false);
        StaticRecords::resetAll();
    }
    void TearDown() override {
        StaticRecords::resetAll();
        Log::setEchoToStderr(true);
    }
};

TEST_P(ScreenLayout, NoControlLiesUnderTheBannerOrOffTheScreen) {
    const std::string scene = GetParam();
    SceneRig rig("layout-" + scene, [](Store& store) { store.setInt("AdConsent", 1); });
    ASSERT_TRUE(rig.scenes->loadScene(scene)) << scene;
    for (int i = 0; i < 3; ++i) rig.world.frame(1.0f / 60);

    struct Shape {
        int width, height;
    } shapes[] = {{1280, 720}, {960, 720}, {1680, 720}};
    std::vector<std::string> faults;
    int controls = 0;
    for (int position : {6, 0}) {
        rig.ads->showBanner(position);
        const char* where = position == 0 ? "top" : "bottom";
        for (const Shape& shape : shapes) {
            rig.ui->setScreenSize(shape.width, shape.height);
            const std::vector<UiRect> strips = rig.ui->reservedStrips();
            ASSERT_EQ(strips.size(), 1u) << "the banner reserves its strip";
            const UiRect screen = rig.ui->screenRect();
            for (const Ui::Control& c : rig.ui->allControls()) {
                if (underHouseAds(*c.object)) continue; // the banner and the ad cards
                ++controls;
                const UiRect& r = c.rect;
                const std::string at = fmt::format("{} at {}x{}, banner at the {}: {} ({:.0f}, {:.0f}, {:.0f} x {:.0f})", scene,
                                                   shape.width, shape.height, where, c.object->path(), r.x, r.y, r.width, r.height);
                constexpr float kSlack = 0.5f;
                if (r.width <= 0 || r.height <= 0) faults.push_back(at + " has no size");
                else if (r.x < screen.x - kSlack || r.y < screen.y - kSlack || r.x + r.width > screen.width + kSlack ||
                         r.y + r.height > screen.height + kSlack)
                    faults.push_back(at + " is not wholly on the screen");
                else if (overlaps(r, strips.front())) faults.push_back(at + " lies under the banner");
            }
        }
        rig.ads->hideBanner();
    }
    for (const std::string& f : faults) ADD_FAILURE() << f;
    RecordProperty("controls", controls);
}

INSTANTIATE_TEST_SUITE_P(BuildList, ScreenLayout, ::testing::ValuesIn(buildList()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

} // namespace
} // namespace pw
