#include "app/App.h"

#include "app/Autopilot.h"
#include "app/Frontend.h"
#include "app/ScriptRunner.h"
#include "app/WindowFrontend.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/ads/HouseAdProvider.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/nav/NavMesh.h"
#include "platform/physics/CharacterMover.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/ui/Ui.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/Store.h"

#include <fmt/format.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>

#ifndef PELLWORTH_SOURCE_SCENES
#define PELLWORTH_SOURCE_SCENES "scenes"
#endif

namespace pw {
namespace {

std::atomic<bool> g_interrupted{false};

extern "C" void onSignal(int) { g_interrupted = true; }

std::filesystem::path executableDir() {
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path{} : self.parent_path();
}

} // namespace

App::App(AppOptions options) : options_(std::move(options)) {}

App::~App() {
    (void)tearDown();
    if (logSink_) Log::removeSink(logSink_);
    if (world_ && eventListener_) world_->events().unlisten(eventListener_);
    // The last events (the scene's teardown) go out here; a failure can only be said, the exit
    // code is given already.
    flushEvents();
    if (events_ && eventsOwned_ && std::fclose(events_) != 0 && !eventsFailed_) eventsWriteFailed();
}

bool App::tearDown() {
    // Services go before the World they plug into. The scenes go before the store: their destroy
    // hooks may still save progress.
    script_.reset();
    autopilot_.reset();
    scenes_.reset();
    if (world_) world_->clear();
    physics_.reset();
    animation_.reset();
    audio_.reset();
    ads_.reset();
    ui_.reset();
    input_.reset();
    if (storeSystem_ && world_) world_->removeSystem(storeSystem_);
    storeSystem_ = 0;
    if (!store_) return true;
    // The last try; the store says what it could not save as it closes.
    const bool saved = store_->commit();
    if (!saved)
        std::cerr << fmt::format("pellworth: {} change{} to your progress could not be saved to {} ({})\n",
                                 store_->pendingChanges(), store_->pendingChanges() == 1 ? "" : "s",
                                 store_->file().string(), store_->saveError());
    store_.reset();
    return saved;
}

void App::showStoreState() {
    if (!ui_) return;
    const std::string& why = store_->saveError();
    if (why.empty()) {
        ui_->clearNotice();
        return;
    }
    ui_->showNotice(fmt::format("Your progress cannot be saved: {}. The game keeps trying; free some disk space.", why));
}

std::filesystem::path App::findScenesDir(const AppOptions& options) {
    if (!options.scenesDir.empty()) return options.scenesDir;
    if (const char* env = std::getenv("PELLWORTH_SCENES"); env && *env) return env;
    std::error_code ec;
    for (auto dir : {executableDir() / "scenes", executableDir().parent_path() / "scenes"})
        if (!dir.empty() && std::filesystem::exists(dir / "build.json", ec)) return dir;
    return PELLWORTH_SOURCE_SCENES;
}

int App::checkScenes() {
    SceneLibrary library(findScenesDir(options_));
    // Problems are listed below, once each; the log's echo would repeat them.
    Log::setEchoToStderr(false);
    CheckReport report = library.checkAll();
    Log::setEchoToStderr(true);
    const auto& registrations = TypeRegistry::problems();
    report.problems.insert(report.problems.begin(), registrations.begin(), registrations.end());
    for (auto& p : report.problems) std::cout << p << "\n";
    if (!report.problems.empty()) {
        std::cout << fmt::format("{} problem{} in {} scene{} and {} template{}\n", report.problems.size(),
                                 report.problems.size() == 1 ? "" : "s", report.scenes, report.scenes == 1 ? "" : "s",
                                 report.templates, report.templates == 1 ? "" : "s");
        return kExitSceneProblem;
    }
    std::cout << fmt::format("checked {} scene{} and {} template{}: no problems\n", report.scenes,
                             report.scenes == 1 ? "" : "s", report.templates, report.templates == 1 ? "" : "s");
    return kExitOk;
}

int App::createServices(std::string& error) {
    World& world = *world_;
    // Store: the player's progress. Committed at every frame's end (after scene loads) and at quit.
    std::filesystem::path dataDir = options_.dataDir.empty() ? Store::defaultDirectory() : std::filesystem::path(options_.dataDir);
    store_ = Store::open(dataDir, &world.events(), &error);
    if (!store_) return kExitStore;
    world.services().provide(store_.get());
    // A failing save puts a notice on screen until saving works again (the store keeps trying).
    storeSystem_ = world.addSystem(Phase::EndFrame, [this](World&) {
        store_->commit();
        showStoreState();
    }, 100);

    // Input: the window and the script feed it; it provides itself.
    input_ = std::make_unique<Input>(world);

    // Physics and navigation before the first scene, so that its colliders and agents register.
    // The navmesh bakes from the static colliders when a scene's first agent needs it.
    physics_ = std::make_unique<PhysicsWorld>(world);
    nav_ = std::make_unique<NavMesh>(world, NavSettings{});

    // Scene loading: provides itself and installs the template factory.
    scenes_ = std::make_unique<SceneManager>(world, findScenesDir(options_));
    if (!scenes_->library().buildListErrors().empty()) {
        error = scenes_->library().buildListErrors().front();
        return kExitSceneProblem;
    }

    // UI (after Input: it registers its hit test there), ads, audio and animation; each adds its
    // systems and provides itself. Their data sits in assets/ beside the scenes directory.
    const std::filesystem::path assets = std::filesystem::absolute(findScenesDir(options_)).parent_path() / "assets";
    ui_ = std::make_unique<Ui>(world);
    // In a window the house ads are cards a player closes (and interstitials keep 30 s apart);
    // headless they close at once and rewards come on the next frame.
    HouseAdSettings adSettings;
    adSettings.headless = options_.headless;
    adSettings.minInterstitialInterval = options_.headless ? 0.0f : 30.0f;
    ads_ = std::make_unique<HouseAdProvider>(world, adSettings);
    AudioSettings audio;
    audio.directory = (assets / "audio").string();
    audio.openDevice = !options_.headless;
    audio_ = std::make_unique<AudioSystem>(world, audio);
    audio_->setMasterVolume(store_->getFloat("SoundVolume", 1.0f)); // the main menu's setting
    AnimationSettings animation;
    animation.directory = (assets / "anim").string();
    animation_ = std::make_unique<AnimationSystem>(world, animation);

    // The on-screen joystick moves a target that has a character mover through it, so it collides.
    ui_->setMoverBridge({[](GameObject& o) { return o.getComponent<CharacterMover>() != nullptr; },
                         [](GameObject& o, Vec3 delta) {
                             if (auto* mover = o.getComponent<CharacterMover>()) mover->move(delta);
                         }});

    return kExitOk;
}

int App::startScene() {
    const std::string& s = options_.scene;
    bool ok;
    if (s.empty()) {
        ok = scenes_->loadScene(0);
    } else if (s.find_first_not_of("0123456789") == std::string::npos && s.size() < 9) {
        ok = scenes_->loadScene(std::stoi(s));
    } else {
        ok = scenes_->loadScene(s);
    }
    if (!ok) {
        std::cerr << fmt::format("pellworth: cannot start in scene '{}'\n", s.empty() ? "0" : s);
        return kExitSceneProblem;
    }
    return kExitOk;
}

std::optional<int> App::step(bool draw) {
    World& world = *world_;
    if (g_interrupted) return kExitOk;
    if (options_.frames >= 0 && frames_ >= options_.frames) return kExitOk;
    if (!frontend_->pumpEvents(world)) return kExitOk;
    world.frame(frontend_->frameSeconds());
    if (draw) frontend_->present(world);
    lastFrameDrawn_ = draw;
    ++frames_;
    flushEvents();
    if (eventsFailed_) return kExitUsage;
    if (script_ && script_->failed()) return kExitScript;
    if (autopilot_ && autopilot_->failed()) return kExitScript;
    if (world.app().quitRequested()) return kExitOk;
    if (script_ && script_->finished()) return kExitOk;
    return std::nullopt;
}

bool App::fixedStep() const { return options_.headless; }

std::optional<int> App::start() {
    Log::setStderrLevel(options_.logLevel);
    if (options_.checkScenes) return checkScenes();
    // A component type registered twice means one of the two registrations is lost: refuse to start.
    if (!TypeRegistry::problems().empty()) {
        for (const auto& p : TypeRegistry::problems()) std::cerr << "pellworth: " << p << "\n";
        return kExitSceneProblem;
    }

    world_ = std::make_unique<World>();
    World& world = *world_;
    world.random().seed(options_.seed);

    if (!options_.events.empty()) {
        if (options_.events == "-") {
            events_ = stdout;
        } else {
            events_ = std::fopen(options_.events.c_str(), "w");
            if (!events_) {
                std::cerr << fmt::format("pellworth: cannot write events to {}\n", options_.events);
                return kExitUsage;
            }
            eventsOwned_ = true;
        }
        eventListener_ = world.events().listen([this](const Json& e) {
            if (eventsFailed_) return;
            std::string line = e.dump(-1, ' ', false, Json::error_handler_t::replace);
            line += '\n';
            if (std::fwrite(line.data(), 1, line.size(), events_) != line.size()) eventsWriteFailed();
        });
        // Every line goes to the events, whatever stderr shows.
        logSink_ = Log::addSink([&world](LogLevel level, std::string_view text) {
            world.events().emit("log", {{"text", text}, {"level", logLevelName(level)}});
        });
    }

    if (!options_.script.empty()) {
        Script script = readScriptFile(options_.script);
        if (!script.ok()) {
            for (auto& e : script.errors) {
                logError("{}", e);
                world.events().emit("error", {{"text", e}});
            }
            return kExitScript;
        }
        // Before the first scene, so that `until` sees its scene event.
        for (auto& step : script.steps) scriptShoots_ = scriptShoots_ || step.kind == ScriptStep::Kind::Screenshot;
        script_ = std::make_unique<ScriptRunner>(world, std::move(script));
    }

    std::string error;
    if (int code = createServices(error); code != kExitOk) {
        std::cerr << fmt::format("pellworth: {}\n", error);
        return code;
    }
    createFrontend();
    if (!frontend_) return kExitUsage;
    if (options_.autoplay) {
        AutopilotSettings autopilot;
        autopilot.printLines = options_.events != "-"; // its lines would break the JSON on stdout
        autopilot.handsOffStage = options_.autoplayHandsOff;
        autopilot_ = std::make_unique<Autopilot>(world, autopilot);
    }
    if (int code = startScene(); code != kExitOk) return code;

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    return std::nullopt;
}

int App::run() {
    if (auto code = start()) return *code;
    std::optional<int> code;
    while (!(code = step())) {
    }
    return finish(*code);
}

int App::finish(int code) {
    if (!lastFrameDrawn_) frontend_->present(*world_); // the screenshot shows the run's last frame
    if (code == kExitOk && !options_.screenshot.empty()) {
        auto* window = dynamic_cast<WindowFrontend*>(frontend_.get());
        if (!window || !window->screenshot(options_.screenshot)) {
            std::cerr << fmt::format("pellworth: cannot write the screenshot {}\n", options_.screenshot);
            code = kExitSceneProblem;
        }
    }
    // Progress that could not be saved is the player's lost session: that outweighs any other outcome.
    if (!tearDown()) return kExitStore;
    flushEvents();
    return eventsFailed_ && code == kExitOk ? kExitUsage : code;
}

void App::flushEvents() {
    if (events_ && !eventsFailed_ && std::fflush(events_) != 0) eventsWriteFailed();
}

void App::eventsWriteFailed() {
    // Said once, straight to stderr: a log line would come back here as an event. The run stops
    // at the end of this frame, since every event after this one would be lost too.
    const int error = errno;
    eventsFailed_ = true;
    std::cerr << fmt::format("pellworth: cannot write events to {} ({})\n", options_.events == "-" ? "stdout" : options_.events,
                             std::strerror(error));
}

bool App::wantsScreenshots() const { return !options_.screenshot.empty() || scriptShoots_; }

void App::createFrontend() {
    World& world = *world_;
    const float fixedStep = 1.0f / 60.0f;
    if (!options_.headless || wantsScreenshots()) {
        WindowFrontendSettings settings;
        settings.hidden = options_.headless;
        // The bot plays a window with the headless run's frame time too: its run is then the
        // same game, drawn, however fast this machine draws (its steering is tuned at 60 frames a
        // second, and a slow software driver would otherwise hand it frames of 1/15 s).
        settings.fixedFrameSeconds = options_.headless || options_.autoplay ? fixedStep : 0.0f;
        auto window = std::make_unique<WindowFrontend>(world, store_.get(), settings);
        if (window->opened()) {
            frontend_ = std::move(window);
        } else if (wantsScreenshots()) {
            std::cerr << "pellworth: screenshots need a GL context, and none could be created (see the log above)\n";
            return;
        } else {
            std::cerr << "pellworth: no window could be opened; running headless\n";
        }
    }
    if (!frontend_) frontend_ = std::make_unique<HeadlessFrontend>(fixedStep);
    if (script_) {
        auto* window = dynamic_cast<WindowFrontend*>(frontend_.get());
        script_->setScreenshotHandler([window](const std::string& path) { return window && window->screenshot(path); });
    }
}

} // namespace pw
