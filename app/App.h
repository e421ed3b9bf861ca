#pragma once
// The app: owns the World and the platform services, runs the frame loop on a frontend, writes
// the event stream, and runs the script. All services are created in one place,
// App::createServices, in the order the frame needs them.

#include "app/AppOptions.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace pw {

class AdService;
class AnimationSystem;
class Autopilot;
class AudioSystem;
class Frontend;
class Input;
class NavMesh;
class PhysicsWorld;
class SceneManager;
class Ui;
class ScriptRunner;
class Store;
class World;

class App {
public:
    explicit App(AppOptions options);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    /// Runs until quit, the end of the script, the frame limit or an error; returns the exit code.
    [[nodiscard]] int run();

    /// The same run in parts, for a host that owns the frame loop (the browser's): start() does
    /// everything up to the first frame, step() plays one frame; each returns the exit code once
    /// the run has ended (nothing while frames are to come); a frame played without `draw` is not
    /// rendered (a host that plays several per display frame draws one). finish() then saves and
    /// shuts down and returns the final exit code.
    [[nodiscard]] std::optional<int> start();
    [[nodiscard]] std::optional<int> step(bool draw = true);
    [[nodiscard]] int finish(int code);
    /// Whether frames advance by a fixed step (headless runs), so a host may run several at once.
    [[nodiscard]] bool fixedStep() const;
    /// The world of a started run (null before start() and after finish()), for a host's own
    /// look at the game: the browser page asks it for the stored progress and for where a button is.
    [[nodiscard]] World* world() const { return world_.get(); }

    /// The scenes directory: --scenes-dir, else $PELLWORTH_SCENES, else scenes/ beside the
    /// executable, else the source tree's.
    [[nodiscard]] static std::filesystem::path findScenesDir(const AppOptions& options);

private:
    int checkScenes();
    /// Ends the scenes and the services, the store last; false when progress could not be saved.
    bool tearDown();
    /// The on-screen notice while the store cannot save.
    void showStoreState();
    /// Creates the platform services; the exit code (with `error`) when one cannot start.
    int createServices(std::string& error);
    int startScene();
    /// The window, a hidden one for headless screenshots, or none.
    void createFrontend();
    /// Whether the run needs pictures (--screenshot or a script screenshot line).
    [[nodiscard]] bool wantsScreenshots() const;
    /// Flushes the events file; a failure ends the run (eventsWriteFailed).
    void flushEvents();
    /// A write of the events failed: one message on stderr, no more writes, a usage exit code.
    void eventsWriteFailed();

    AppOptions options_;
    std::unique_ptr<World> world_;
    std::unique_ptr<Frontend> frontend_;
    std::unique_ptr<Store> store_;
    std::unique_ptr<Input> input_;
    std::unique_ptr<PhysicsWorld> physics_;
    std::unique_ptr<NavMesh> nav_;
    std::unique_ptr<SceneManager> scenes_;
    std::unique_ptr<Ui> ui_;
    std::unique_ptr<AdService> ads_;
    std::unique_ptr<AudioSystem> audio_;
    std::unique_ptr<AnimationSystem> animation_;
    std::unique_ptr<ScriptRunner> script_;
    std::unique_ptr<Autopilot> autopilot_;
    bool scriptShoots_ = false; ///< the script has a screenshot line
    std::FILE* events_ = nullptr;
    bool eventsOwned_ = false;
    bool eventsFailed_ = false; ///< a write failed: no more writes, and the run ends with kExitUsage
    int eventListener_ = 0;
    int logSink_ = 0;
    int storeSystem_ = 0;
    long long frames_ = 0;
    bool lastFrameDrawn_ = true; ///< a host may skip drawing frames; the last one is drawn at the end
};

} // namespace pw
