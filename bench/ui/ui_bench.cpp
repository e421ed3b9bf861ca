// UI frame cost: a canvas of 300 widgets (popups of buttons, labels, images, a joystick) laid
// out, hit by a tap and a joystick drag each frame, with the events dispatched. Prints the cost
// of one frame of the UI (Input + Ui systems and the widgets' hooks) in microseconds.

#include "platform/core/Binding.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/Panel.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Ui.h"

#include <benchmark/benchmark.h>

using namespace pw;

namespace {

// The common click target of the buttons; its total shows that the taps really arrive.
class Counter : public Component {
public:
    int clicks = 0;
    void click() { ++clicks; }
};

// The bindings made in Scene find the method by this string, so the two must stay the same.
PW_REGISTER_COMPONENT(Counter) { type.op("click", &Counter::click); }

GameObject& element(World& w, const char* name, Transform& parent, Vec2 topLeft, Vec2 size) {
    GameObject& o = w.createObject(name, &parent);
    auto* rt = o.addComponent<RectTransform>();
    // With anchors and pivot all at zero, the offset runs from the parent's corner to the
    // element's own corner, and the size is absolute.
    rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
    rt->offset = topLeft;
    rt->size = size;
    return o;
}

// The world must stay the first member: input and ui are constructed from it, and members are
// destroyed in reverse order.
struct Scene {
    World world;
    Input input{world};
    Ui ui{world};
    Counter* counter = nullptr;
    int widgets = 0;

    Scene() {
        Log::setEchoToStderr(false);
        ui.setScreenSize(1920, 1080);
        counter = world.createObject("Counter").addComponent<Counter>();
        GameObject& canvas = world.createObject("Canvas");
        canvas.addComponent<RectTransform>();
        canvas.addComponent<Canvas>();
        // 12 popups x (panel + title + 8 buttons with labels + 7 bars) = 12 x 25 = 300 widgets.
        for (int p = 0; p < 12; ++p) {
            // Four columns and three rows: popup 5 is in column 1, row 1, at (320, 240). Popups of
            // 300 x 220 leave gaps of 20, so none overlap.
            Vec2 at{float(p % 4) * 320, float(p / 4) * 240};
            GameObject& popup = element(world, "Popup", canvas.transform(), at, {300, 220});
            popup.addComponent<Panel>();
            ++widgets;
            GameObject& title = element(world, "Title", popup.transform(), {10, 4}, {280, 30});
            title.addComponent<Text>()->text = "Popup";
            ++widgets;
            for (int b = 0; b < 8; ++b) {
                // Two rows of four: button 5 is at x 10 + 70 = 80, y 40 + 70 = 110, and ends at y
                // 174, above the bars at 190.
                GameObject& button = element(world, "Button", popup.transform(), {10 + float(b % 4) * 70, 40 + float(b / 4) * 70}, {64, 64});
                button.addComponent<Image>();
                button.addComponent<Button>()->onClick.push_back(Binding{Ref<Component>(counter), "click", Json::array()});
                GameObject& label = element(world, "Label", button.transform(), {0, 0}, {64, 64});
                label.addComponent<Text>()->text = "OK";
                widgets += 2;
            }
            for (int i = 0; i < 7; ++i) {
                // The last bar starts at x 250 and ends at 286, inside the popup's width of 300.
                GameObject& image = element(world, "Bar", popup.transform(), {10 + float(i) * 40, 190}, {36, 20});
                auto* img = image.addComponent<Image>();
                img->fillMethod = UiFill::Horizontal;
                img->fillAmount = 0.5f;
                ++widgets;
            }
        }
        // And the joystick base.
        GameObject& stick = element(world, "joystick", canvas.transform(), {1000, 500}, {200, 200});
        // The joystick is left out of `widgets`; the frame benchmark adds it when it reports.
        stick.addComponent<Image>();
        stick.addComponent<Joystick>();
        // A listener gives the joystick event somewhere to go, and DoNotOptimize keeps its read of
        // the axis from being compiled away.
        ui.joystickMoved().subscribe([](const JoystickMove& m) { benchmark::DoNotOptimize(m.joystickAxis); });
        // Runs one frame outside the timed loops. BM_UiPick runs none of its own, so it depends on
        // this one.
        world.frame(1 / 60.f);
    }
};

void BM_UiFrame300Widgets(benchmark::State& state) {
    Scene s;
    // The centre of the first popup's first button, which starts at (10, 40) and is 64 wide and
    // high.
    const Vec2 button = s.ui.referenceToScreen({10 + 32, 40 + 32});
    // The centre of the joystick: (1000, 500) plus half of its size of 200. It has to follow any
    // change of the layout in Scene.
    const Vec2 stickCentre = s.ui.referenceToScreen({1100, 600});
    // Finger 1 goes down once and is not lifted, so the moves in the loop continue a single drag.
    // The taps use finger 0 and leave it alone.
    s.input.queueTouch(1, TouchPhase::Began, stickCentre);
    int i = 0;
    for (auto _ : state) {
        // A tap on a button and a joystick drag every frame: two picks and a click dispatch.
        s.input.queueTouch(0, TouchPhase::Began, button);
        s.input.queueTouch(0, TouchPhase::Ended, button);
        // The offset runs from 0 to 49 and wraps, so the finger is at a new place each iteration
        // yet stays near the centre.
        s.input.queueTouch(1, TouchPhase::Moved, stickCentre + Vec2(float(i++ % 50), 0));
        s.world.frame(1 / 60.f);
    }
    state.counters["widgets"] = s.widgets + 1;
    // A total over the iterations, not a count per frame; 0 would mean that the taps miss the
    // button.
    state.counters["clicks"] = s.counter->clicks;
    state.counters["draw_commands"] = double(s.ui.drawList().commands.size());
}
BENCHMARK(BM_UiFrame300Widgets)->Unit(benchmark::kMicrosecond);

void BM_UiLayoutOnly(benchmark::State& state) {
    Scene s;
    for (auto _ : state) s.ui.layout();
}
BENCHMARK(BM_UiLayoutOnly)->Unit(benchmark::kMicrosecond);

void BM_UiPick(benchmark::State& state) {
    Scene s;
    // Falls in popup 6, which starts at (640, 240): the local point (60, 60) is on its first
    // button and that button's label, so the pick has nested widgets to hit.
    const Vec2 p = s.ui.referenceToScreen({700, 300});
    for (auto _ : state) benchmark::DoNotOptimize(s.ui.pick(p));
}
BENCHMARK(BM_UiPick)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
