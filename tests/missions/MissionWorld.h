#pragma once
// A mission scene built in code for the mission spine's unit tests: a World with a store in a
// scratch directory, the flow controller with its popups, the level director with its groups and
// labels, and a capture of events and log lines. Class-level state is reset per test.

#include "missions/LevelManager.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/ads/HouseAdProvider.h"
#include "platform/input/Input.h"
#include "platform/store/Store.h"
#include "platform/ui/Text.h"
#include "shell/CLProgress.h"
#include "shell/GameManagerMaster.h"
#include "util/LevelState.h"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace pw::test {

class MissionWorld {
public:
    explicit MissionWorld(int storedLevel = -1) {
        static int counter = 0;
        dir_ = std::filesystem::temp_directory_path() / fmt::format("pw-mission-test-{}-{}", getpid(), counter++);
        std::filesystem::remove_all(dir_);
        Log::setEchoToStderr(false);
        StaticRecords::resetAll();
        store = Store::open(dir_, &world.events());
        world.services().provide(store.get());
        input = std::make_unique<Input>(world);
        ads = std::make_unique<HouseAdProvider>(world);
        if (storedLevel >= 0) store->setInt("Level", storedLevel);
        listener_ = world.events().listen([this](const Json& e) { events.push_back(e); });
    }
    ~MissionWorld() {
        world.events().unlisten(listener_);
        world.clear();
        ads.reset();
        input.reset();
        store.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
        StaticRecords::resetAll();
    }
    MissionWorld(const MissionWorld&) = delete;
    MissionWorld& operator=(const MissionWorld&) = delete;

    GameObject& object(const std::string& name, GameObject* parent = nullptr, bool active = true) {
        GameObject& o = world.createObject(name, parent ? &parent->transform() : nullptr);
        if (!active) o.setActive(false);
        return o;
    }
    Text& label(const std::string& name, GameObject* parent = nullptr) {
        return *object(name, parent).addComponent<Text>();
    }

    /// The level director with every group, placement and label the set-ups touch.
    LevelManager& addLevelManager() {
        GameObject& o = object("LevelManager");
        auto* lm = o.addComponent<LevelManager>();
        auto group = [&](const char* name) { return Ref<GameObject>(object(name, nullptr, false)); };
        lm->m_l1_whole_objects = group("l1_whole");
        lm->m_l1_part1_objects = group("l1_part1");
        lm->m_l1_part2_objects = group("l1_part2");
        lm->m_l1_part3_objects = group("l1_part3");
        lm->m_l2Specifics = group("l2");
        lm->m_l3Specifics = group("l3");
        lm->m_l3_part1_objects = group("l3_part1");
        lm->m_l3_part2_objects = group("l3_part2");
        lm->m_l3_part3_objects = group("l3_part3");
        lm->m_l3_part4_objects = group("l3_part4");
        lm->m_l4Specifics = group("l4");
        lm->m_l4tharapy_panel = group("TherapyPanel");
        lm->m_l5question_panel = group("QuizPanel");
        lm->m_l2PlayerPosition = &object("l2_place");
        lm->m_l2PlayerPosition->transform().setPosition({5, 0, 7});
        lm->m_l3PlayerPosition = &object("l3_place");
        lm->m_l3PlayerPosition->transform().setPosition({-3, 0, 2});
        lm->m_l1playerPosition = &object("l1_place");
        lm->m_groundPlayer = &object("Husband");
        lm->m_Joystick = &object("Joystick");
        lm->m_SecondaryHud = &object("SecondaryHud");
        lm->m_PlayerCamera = &object("PlayerCamera");
        lm->m_StartText = &label("StartText");
        lm->m_InsText = &label("InsText");
        director = lm;
        return *lm;
    }

    /// The flow controller with its popups (all hidden) and CLProgress, wired to the director.
    Utiltiy::GameManagerMaster& addFlow() {
        GameObject& o = object("GameManager");
        o.addComponent<CLProgress>();
        auto* gm = o.addComponent<Utiltiy::GameManagerMaster>();
        auto popup = [&](const char* name) { return Ref<GameObject>(object(name, nullptr, false)); };
        gm->success = popup("SuccessPopup");
        gm->failSkip = popup("SkipPopup");
        gm->failed = popup("FailPopup");
        gm->pause = popup("PausePopup");
        gm->startPopup = popup("StartPopup");
        gm->rateus = popup("RateUsPopup");
        gm->m_InsPanel = &object("InsPanel");
        gm->levelManager = director;
        if (director) director->m_GameManager = &o;
        flow = gm;
        return *gm;
    }

    /// The whole mission scene: director first, then the flow controller.
    void build() {
        addLevelManager();
        addFlow();
    }

    /// Runs headless frames of 1/60 s for `seconds` of unscaled time.
    void run(float seconds) {
        const int frames = std::max(1, int(std::lround(seconds * 60)));
        for (int i = 0; i < frames; ++i) world.frame(1.0f / 60);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.frame(1.0f / 60);
    }

    [[nodiscard]] bool active(const char* name) const {
        GameObject* found = nullptr;
        world.visit([&](GameObject& o) { return !(o.name() == name && (found = &o)); }, true);
        return found && found->activeSelf();
    }
    [[nodiscard]] int countLog(const std::string& text) const {
        return int(std::count(logs.begin(), logs.end(), text));
    }
    /// Events whose fields include every field of `match`.
    [[nodiscard]] int countEvents(const Json& match) const {
        return int(std::count_if(events.begin(), events.end(), [&](const Json& e) {
            for (auto& [k, v] : match.items())
                if (!e.contains(k) || e[k] != v) return false;
            return true;
        }));
    }
    [[nodiscard]] std::vector<Json> eventsOf(const std::string& type) const {
        std::vector<Json> out;
        for (auto& e : events)
            if (e["type"] == type) out.push_back(e);
        return out;
    }
    /// Placements of the `ad` events of one call ("interstitial", "banner_show", ...), in order.
    [[nodiscard]] std::vector<int> adsOf(const std::string& call) const {
        std::vector<int> out;
        for (auto& e : events)
            if (e["type"] == "ad" && e["call"] == call) out.push_back(e["placement"].get<int>());
        return out;
    }
    /// Replaces the mission scene with a fresh copy (a reload), keeping store and class-level state.
    void reload() {
        world.unloadScene();
        director = nullptr;
        flow = nullptr;
        build();
    }
    /// Store writes of `key`, in order.
    [[nodiscard]] std::vector<Json> writesOf(const std::string& key) const {
        std::vector<Json> out;
        for (auto& e : events)
            if (e["type"] == "store" && e["key"] == key) out.push_back(e["value"]);
        return out;
    }

    World world;
    std::unique_ptr<Store> store;
    std::unique_ptr<Input> input;
    std::unique_ptr<HouseAdProvider> ads;
    std::vector<Json> events;
    std::vector<std::string> logs;
    LevelManager* director = nullptr;
    Utiltiy::GameManagerMaster* flow = nullptr;

private:
    std::filesystem::path dir_;
    int listener_ = 0;
    ScopedLogSink sink_{[this](LogLevel, std::string_view text) { logs.emplace_back(text); }};
};

} // namespace pw::test
