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
    GameObject& root = saveui::canvas(w, "TutorialCanvas", 35);
    // In the middle, above the controls at the bottom; the town goes on around it.
    GameObject& box = saveui::panel(w, "TutorialPanel", root.transform(), {.offset = {0, -40}, .size = {720, 250}},
                                    {0.1f, 0.14f, 0.22f, 0.94f});
    // Only its buttons take taps: the box never stands between the player and the town's own
    // popups and controls.
    box.getComponent<Panel>()->raycastTarget = false;
    panel_ = box;
    saveui::label(w, "TutorialTitle", box.transform(), {.offset = {-150, -90}, .size = {380, 50}}, "How to play", 34,
                  UiTextAlign::MiddleLeft);
    pageText_ = &saveui::label(w, "TutorialPage", box.transform(), {.offset = {240, -90}, .size = {180, 50}}, "", 26,
                               UiTextAlign::MiddleRight);
    text_ = &saveui::label(w, "TutorialText", box.transform(), {.offset = {0, -10}, .size = {660, 110}}, "", 30);
    saveui::button(w, "TutorialClose", box.transform(), {.offset = {-160, 85}, .size = {200, 64}}, "Close", *this, "Close",
                   Json::array(), {0.4f, 0.25f, 0.25f, 1});
    next_ = &saveui::button(w, "TutorialNext", box.transform(), {.offset = {160, 85}, .size = {200, 64}}, "Next", *this, "Next");
    page = 0;
    showPage();
}

void TutorialScript::showPage() {
    const bool last = page + 1 >= int(pages.size());
    if (text_) text_->setText(pages[std::size_t(page)]);
    if (pageText_) pageText_->setText(fmt::format("{} / {}", page + 1, pages.size()));
    if (next_)
        if (Text* t = saveui::caption(*next_)) t->setText(last ? "Done" : "Next");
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
