/*
 * Gives each combat test a private world and records what happens in it. The constructor installs
 * a template factory, a log sink and an event listener that append to public vectors. A test then
 * builds its cast with `fighter` and `target`, advances time with `step`, and reads the outcome
 * through `ofType`, `logged` and `made`. The log and the enemy registry are shared beyond one
 * world, so both are put back in order on destruction.
 */
#pragma once
// A small world for the combat tests: a template factory for attack objects, pop-ups and effects,
// a capture of events and log lines, frames stepped at 60 Hz, and the enemy registry cleared.

#include "characters/EnemyRegistry.h"
#include "combat/AttackTriggerC.h"
#include "platform/anim/ClipAnimation.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/kit/BulletStatusC.h"
#include "platform/kit/Motion.h"
#include "platform/kit/StatusC.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pw::test {

class CombatWorld {
public:
    World world;
    std::vector<Json> events;
    std::vector<std::string> logs;
    std::vector<std::string> made; ///< templates instantiated, in order

    CombatWorld() {
        Log::setEchoToStderr(false);
        // The registry is static, so an enemy left by an earlier test would otherwise still be
        // registered here.
        EnemyManager::removeEnemy();
        for (const char* tag : {"Player", "Enemy", "Ally", "Enemy2", "Wall"}) world.defineTag(tag);
        world.setTemplateFactory([this](World& w, std::string_view name, Transform* parent) {
            // Recorded for every name, including those such as "Spark" that get nothing but a bare
            // object.
            made.emplace_back(name);
            GameObject& o = w.createObject(std::string(name), parent);
            if (name == "Slash" || name == "Bolt") {
                auto* b = o.addComponent<BulletStatusC>();
                b->damage = 10;
                b->damageMax = 11;
                b->variance = 1;
            }
            if (name == "Popup") o.addComponent<DamagePopupC>();
            return &o;
        });
        sink_ = Log::addSink([this](LogLevel, std::string_view text) { logs.emplace_back(text); });
        listener_ = world.events().listen([this](const Json& e) { events.push_back(e); });
    }
    ~CombatWorld() {
        // The callbacks hold `this`, and the log sink would outlive this object, so both are
        // detached first. Nothing raised while the world is cleared is recorded any more.
        world.events().unlisten(listener_);
        Log::removeSink(sink_);
        world.clear();
        EnemyManager::removeEnemy();
    }
    // The installed callbacks point to this instance; those of a copy would still write into the
    // original's vectors.
    CombatWorld(const CombatWorld&) = delete;
    CombatWorld& operator=(const CombatWorld&) = delete;

    static constexpr float kFrame = 1.0f / 60.0f;
    void step(float seconds) {
        // Rounds to the nearest frame, as plain truncation could lose one to float error.
        // `step(0.1f)` runs 6 frames, `step(0.02f)` runs 1, and less than half a frame runs none.
        for (int i = 0, n = int(seconds / kFrame + 0.5f); i < n; ++i) world.frame(kFrame);
    }

    /// The player: status, motor, a clip animation with three combo clips of `clipSeconds`, an
    /// attack point ahead of it and the "Slash" attack object.
    AttackTriggerC& fighter(float clipSeconds = 0.5f) {
        GameObject& p = world.createObject("Fighter");
        auto* status = p.addComponent<StatusC>();
        status->addAtk = 20;
        p.addComponent<CharacterMotorC>();
        auto* clips = p.addComponent<ClipAnimation>();
        for (const char* name : {"attack1", "attack2", "attack3", "hurt"}) {
            ClipDef clip;
            clip.name = name;
            clip.length = clipSeconds;
            clips->addClip(clip);
        }
        GameObject& point = world.createObject("AttackPoint", &p.transform());
        // One unit ahead and one up, so a fighter standing at the origin spawns its slash at z 1.
        point.transform().setLocalPosition(Vec3(0, 1, 1));
        auto* attack = p.addComponent<AttackTriggerC>();
        attack->attackPoint = &point;
        attack->attackPrefab.name = "Slash";
        attack->attackCombo = {"attack1", "attack2", "attack3"};
        return *attack;
    }

    StatusC& target(const char* name, const char* tag, int health = 100) {
        GameObject& o = world.createObject(name);
        o.setTag(tag);
        auto* s = o.addComponent<StatusC>();
        s->health = s->maxHealth = health;
        return *s;
    }

    [[nodiscard]] std::vector<Json> ofType(const std::string& type) const {
        std::vector<Json> out;
        // An event without a "type" reads as an empty string instead of throwing, so it never
        // matches a named type.
        for (const Json& e : events)
            if (e.value("type", "") == type) out.push_back(e);
        return out;
    }
    [[nodiscard]] bool logged(const std::string& text) const {
        // Matches any part of a line, so tests need not know what surrounds the message.
        for (const std::string& l : logs)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }

private:
    int sink_ = 0;
    int listener_ = 0;
};

} // namespace pw::test
