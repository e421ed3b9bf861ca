#pragma once
// Shared by the menu, loading-screen and vehicle-selection tests: a World with a store in a
// scratch directory, input, and a scene manager over a small scenes folder of its own.

#include "platform/ads/HouseAdProvider.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/Store.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace pw::test {

namespace fs = std::filesystem;

/// A World with the services the menu screens use, and the events they emit.
class MenuWorld : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setEchoToStderr(false);
        StaticRecords::resetAll();
        static int counter = 0;
        dir_ = fs::temp_directory_path() / fmt::format("pw-menu-test-{}-{}", getpid(), counter++);
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "scenes");
        // Build index 0 and 1 are tiny stand-ins: the tests look at which load is asked for.
        write("scenes/build.json", R"({"scenes": ["MainMenu", "VehicleSelection", "CrazyLevelScene", "story", "MainScene", "Level1", "Loading", "ModeSelect", "LevelMap", "InAppPurchase"]})");
        for (const char* name : {"MainMenu", "VehicleSelection", "CrazyLevelScene", "story", "MainScene", "Level1", "Loading", "ModeSelect", "LevelMap", "InAppPurchase"})
            write(fmt::format("scenes/{}.json", name), R"({"objects": [{"id": "marker", "name": "Marker"}]})");
        store_ = Store::open(dir_ / "data", &world.events());
        ASSERT_TRUE(store_);
        world.services().provide(store_.get());
        input_ = std::make_unique<Input>(world);
        world.services().provide(input_.get());
        scenes_ = std::make_unique<SceneManager>(world, dir_ / "scenes");
        listener_ = world.events().listen([this](const Json& e) { events.push_back(e); });
    }
    void TearDown() override {
        world.events().unlisten(listener_);
        world.clear();
        scenes_.reset();
        input_.reset();
        store_.reset();
        std::error_code ec;
        fs::remove_all(dir_, ec);
        StaticRecords::resetAll();
        Log::setEchoToStderr(true);
    }

    void write(const std::string& relative, const std::string& text) {
        std::ofstream(dir_ / relative) << text;
    }
    void frames(int n) {
        for (int k = 0; k < n; ++k) world.frame(1.0f / 60.0f);
    }
    /// Frames for `seconds` of unscaled time.
    void run(float seconds) { frames(int(seconds * 60.0f + 0.5f)); }

    /// Events of a type (and, if given, whose field `key` equals `value`).
    [[nodiscard]] std::vector<Json> eventsOf(const std::string& type) const {
        std::vector<Json> out;
        for (auto& e : events)
            if (e.value("type", "") == type) out.push_back(e);
        return out;
    }
    [[nodiscard]] std::vector<int> adPlacements(const std::string& call) const {
        std::vector<int> out;
        for (auto& e : eventsOf("ad"))
            if (e.value("call", "") == call) out.push_back(e.value("placement", -1));
        return out;
    }
    [[nodiscard]] std::vector<std::string> loadedScenes() const {
        std::vector<std::string> out;
        for (auto& e : eventsOf("scene")) out.push_back(e.value("name", ""));
        return out;
    }

    World world;
    std::vector<Json> events;
    Store& store() { return *store_; }
    Input& input() { return *input_; }
    SceneManager& scenes() { return *scenes_; }

private:
    fs::path dir_;
    std::unique_ptr<Store> store_;
    std::unique_ptr<Input> input_;
    std::unique_ptr<SceneManager> scenes_;
    int listener_ = 0;
};

/// A menu world with the built-in ad service, as the main menu and the level map need.
class MenuWorldWithAds : public MenuWorld {
protected:
    void SetUp() override {
        MenuWorld::SetUp();
        ads = std::make_unique<HouseAdProvider>(world);
    }
    void TearDown() override {
        world.clear();
        ads.reset();
        MenuWorld::TearDown();
    }
    std::unique_ptr<HouseAdProvider> ads;
};

} // namespace pw::test
