/*
 * Resets the world's time scale at the start, then lets the first update settle on a player and
 * that player's camera child, which later updates keep switched off. startFollow chooses between
 * the two: while it is set, update searches and clears it, so setting it again makes the next
 * update search afresh. The sequences run apart from update, and only playPanel touches the panel.
 */
#include "story/QuestProgress.h"

#include "platform/anim/ClipAnimation.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"

#include <algorithm>

namespace pw {

void QuestProgress::start() { world().setTimeScale(1); }

void QuestProgress::findPlayer() {
    // The first three candidates, in order: the last one in play wins.
    const std::size_t candidates = std::min<std::size_t>(playerList.size(), 3);
    // There is no break, so a later match overwrites an earlier one: with entries 0 and 2 in play,
    // player is first entry 0 and ends as entry 2.
    for (std::size_t i = 0; i < candidates; ++i)
        if (GameObject* p = playerList[i].get(); p && p->activeInHierarchy()) player = p;
    // player is only overwritten by a match, so with no candidate in play a player set beforehand
    // is still used.
    GameObject* p = player.get();
    if (!p) {
        logWarning("{}: QuestProgress: no player in play among playerList and none set", gameObject().path());
        return;
    }
    if (Transform* cam = p->transform().find("RotCam"))
        RotCam = &cam->gameObject();
    else
        logWarning("{}: QuestProgress: the player '{}' has no child named \"RotCam\"", gameObject().path(), p->path());
}

void QuestProgress::update() {
    if (startFollow) {
        findPlayer();
        startFollow = false;
        return;
    }
    // Checked on every later update, so a camera child that something else switches on goes off
    // again at the next one.
    if (GameObject* cam = RotCam.get(); cam && cam->activeSelf()) cam->setActive(false);
}

Sequence QuestProgress::AnimationWin() { co_await wait(3.0f); }

Sequence QuestProgress::OnStopCelebrateAnim() { co_await wait(5.0f); }

void QuestProgress::playPanel(const char* clip) {
    if (ClipAnimation* panel = QuestDirection.get()) {
        panel->play(clip);
        world().events().emit("quest_panel", {{"clip", clip}});
    } else {
        logWarning("{}: QuestProgress: no QuestDirection panel to play \"{}\"", gameObject().path(), clip);
    }
}

// The panel opens after 3 s and closes 3 s later, so the whole sequence takes about 6 s.
Sequence QuestProgress::PanelWait() {
    co_await wait(3.0f);
    playPanel("GameOver_Open");
    co_await wait(3.0f);
    playPanel("GameOver_Close");
}

PW_REGISTER_COMPONENT(QuestProgress) {
    type.field("wolfroar", &QuestProgress::wolfroar)
        .field("questPanel", &QuestProgress::questPanel)
        .field("QuestDirection", &QuestProgress::QuestDirection)
        .field("questPosition", &QuestProgress::questPosition)
        .field("questPrefab", &QuestProgress::questPrefab)
        .field("RotCam", &QuestProgress::RotCam)
        .field("playerList", &QuestProgress::playerList)
        .field("player", &QuestProgress::player)
        .field("model", &QuestProgress::model)
        .field("startCelebrateAnim", &QuestProgress::startCelebrateAnim)
        .field("questId", &QuestProgress::questId)
        .field("goToArea", &QuestProgress::goToArea)
        .field("questRecord", &QuestProgress::questRecord)
        .field("time", &QuestProgress::time)
        .field("startAnim", &QuestProgress::startAnim)
        .field("timeDeath", &QuestProgress::timeDeath)
        .field("startFollow", &QuestProgress::startFollow)
        .op("getTime", &QuestProgress::getTime)
        .op("AnimationWin", &QuestProgress::AnimationWin)
        .op("OnStopCelebrateAnim", &QuestProgress::OnStopCelebrateAnim)
        .op("PanelWait", &QuestProgress::PanelWait)
        .order(-10);
}

} // namespace pw
