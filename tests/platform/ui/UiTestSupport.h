#pragma once
// A world with Input and Ui, helpers that build UI objects in code, and Calls: a component whose
// operations bindings call, recording each call.

#include "platform/core/Binding.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Panel.h"
#include "platform/ui/PointerTrigger.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Ui.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pw {
class AudioSystem;
}

namespace pw::test {

constexpr float kDt = 1 / 60.f;

class Calls : public Component {
public:
    std::vector<std::string> calls;
    void ok() { calls.push_back("ok"); }
    void down() { calls.push_back("down"); }
    void up() { calls.push_back("up"); }
    void other() { calls.push_back("other"); }
    /// Plays the interface click itself, as an operation that sounds its own click does.
    void playClick();
    AudioSystem* audio = nullptr;
};

struct UiFixture : ::testing::Test {
    World world;
    Input input{world};
    Ui ui{world};
    GameObject& canvas;
    Calls* calls;
    std::vector<Json> events;
    int listener;

    UiFixture() : canvas(makeCanvas("Canvas")) {
        Log::setEchoToStderr(false);
        calls = world.createObject("Calls").addComponent<Calls>();
        listener = world.events().listen([this](const Json& e) { events.push_back(e); });
    }
    ~UiFixture() override { world.events().unlisten(listener); }

    GameObject& makeCanvas(const char* name, int sortOrder = 0) {
        GameObject& c = world.createObject(name);
        c.addComponent<RectTransform>();
        c.addComponent<Canvas>()->sortOrder = sortOrder;
        return c;
    }
    /// A UI object centred at a reference point (x, y from the top left of the 1280 x 720 screen).
    GameObject& element(const char* name, Transform& parent, Vec2 centre, Vec2 size) {
        GameObject& o = world.createObject(name, &parent);
        auto* rt = o.addComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = {0, 0};
        rt->offset = centre;
        rt->size = size;
        return o;
    }
    Panel& panel(const char* name, Transform& parent, Vec2 centre, Vec2 size) {
        return *element(name, parent, centre, size).addComponent<Panel>();
    }
    Button& button(const char* name, Transform& parent, Vec2 centre, const char* call = "ok") {
        GameObject& o = element(name, parent, centre, {160, 80});
        o.addComponent<Image>();
        auto* b = o.addComponent<Button>();
        b->onClick.push_back(Binding{Ref<Component>(calls), call, Json::array()});
        return *b;
    }
    void touch(Vec2 screen, bool down, int finger = 0) {
        input.queueTouch(finger, down ? TouchPhase::Began : TouchPhase::Ended, screen);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.frame(kDt);
    }
    std::vector<Json> eventsOf(const char* type) const {
        std::vector<Json> out;
        for (auto& e : events)
            if (e["type"] == type) out.push_back(e);
        return out;
    }
};

} // namespace pw::test
