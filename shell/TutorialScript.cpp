#include "shell/TutorialScript.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Services.h"
#include "platform/core/World.h"
#include "platform/store/Store.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Text.h"
#include "shell/SaveSlots.h"
#include "shell/SaveUi.h"

#include <fmt/format.h>

namespace pw {

void TutorialScript::start() {
    Store* store = world().services().get<Store>();
    if (store && store->getString(saves::kTutorialKey) == kSeen) return;
    if (pages.empty()) {
        logWarning("TutorialScript on '{}': no pages to show", gameObject().name());
        return;
    }
    World& w = world();
    // Under the scene's own canvases: a popup of the town (the home popup) comes up over it.
    GameObject& root = saveui::canvas(w, "TutorialCanvas", -1);
    // High in the middle, over the street: clear of the status panel, the hints and the controls;
    // the town goes on around it.
    GameObject& box = saveui::panel(w, "TownTutorial", root.transform(), {.offset = {-30, -172}, .size = {540, 196}},
                                    {0.1f, 0.14f, 0.22f, 0.94f});
    // Only its buttons take taps: the box never stands between the player and the town's own
    // popups and controls.
    box.getComponent<Panel>()->raycastTarget = false;
    panel_ = box;
    saveui::label(w, "TutorialTitle", box.transform(), {.offset = {-110, -74}, .size = {300, 40}}, "How to play", 30,
                  UiTextAlign::MiddleLeft);
    pageText_ = &saveui::label(w, "TutorialPage", box.transform(), {.offset = {190, -74}, .size = {120, 40}}, "", 24,
                               UiTextAlign::MiddleRight);
    text_ = &saveui::label(w, "TutorialText", box.transform(), {.offset = {0, -12}, .size = {500, 84}}, "", 25);
    saveui::button(w, "TutorialClose", box.transform(), {.offset = {-120, 64}, .size = {180, 56}}, "Close", *this, "Close",
                   Json::array(), {0.4f, 0.25f, 0.25f, 1});
    next_ = &saveui::button(w, "TutorialNext", box.transform(), {.offset = {120, 64}, .size = {180, 56}}, "Next", *this, "Next");
    page = 0;
    showPage();
}

void TutorialScript::showPage() {
    const bool last = page + 1 >= int(pages.size());
    if (Text* t = text_.get()) t->setText(pages[std::size_t(page)]);
    if (Text* t = pageText_.get()) t->setText(fmt::format("{} / {}", page + 1, pages.size()));
    if (GameObject* next = next_.get())
        if (Text* t = saveui::caption(*next)) t->setText(last ? "Done" : "Next");
    world().events().emit("tutorial", {{"step", "page"}, {"page", page}, {"pages", pages.size()}});
}

void TutorialScript::Next() {
    if (!panel_ || !panel_->activeSelf()) return;
    if (page + 1 < int(pages.size())) {
        ++page;
        showPage();
        return;
    }
    // Past the last page: seen for good.
    if (Store* store = world().services().get<Store>()) store->setString(saves::kTutorialKey, kSeen);
    panel_->setActive(false);
    world().events().emit("tutorial", {{"step", "done"}, {"page", page}});
}

void TutorialScript::Close() {
    if (!panel_ || !panel_->activeSelf()) return;
    const bool last = page + 1 >= int(pages.size());
    if (last) {
        Next();
        return;
    }
    panel_->setActive(false);
    world().events().emit("tutorial", {{"step", "closed"}, {"page", page}});
}

PW_REGISTER_COMPONENT(TutorialScript) {
    type.field("pages", &TutorialScript::pages)
        .field("page", &TutorialScript::page)
        .op("Next", &TutorialScript::Next)
        .op("Close", &TutorialScript::Close);
}

} // namespace pw
