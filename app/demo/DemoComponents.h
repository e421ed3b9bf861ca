#pragma once
// Small components of the demo scenes (scenes/DemoMenu.json, scenes/DemoLevel.json): enough to
// show objects, a template, a button binding and a background load with its progress, and to
// drive the end-to-end tests.

#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/core/Sequence.h"

#include <string>

namespace pw::demo {

/// Class-level counters of the demo run (inspect "DemoStats" or "DemoStats.spawned").
struct DemoStats {
    static inline int spawned = 0;
    static inline int loadsStarted = 0;
    static void reset() { spawned = loadsStarted = 0; }
};

/// Turns its object about the up axis.
class DemoSpinner : public Component {
public:
    float degreesPerSecond = 90; ///< degrees of yaw per scaled second
    void update() override;
};

/// A number that buttons and scripts change.
class DemoCounter : public Component {
public:
    enum class Mode { Up, Down };
    int count = 0;
    int step = 1;
    Mode mode = Mode::Up;
    std::string label = "count";

    void add(int amount) { count += mode == Mode::Up ? amount : -amount; }
    void bump() { add(step); }
    void reset() { count = 0; }
};

/// Loads a scene in the background and shows its progress. Put it on a kept object to watch the
/// load finish: its sequence goes on across the replacement.
class DemoLoader : public Component {
public:
    std::string scene = "DemoLevel";
    float progress = 0; ///< 0..1, the load's progress as last seen
    bool done = false;

    void awake() override;
    /// Starts the background load of `scene`.
    void begin();
    /// A blocking load of build index 0.
    void home();
    /// A blocking load of the active scene again.
    void reload();

private:
    Sequence watch();
};

/// Creates copies of a template in a row at start.
class DemoSpawner : public Component {
public:
    TemplateRef prefab;
    int count = 3;
    float spacing = 2; ///< units between copies along +X

    void start() override;
    /// One more copy, after the others; false when none could be made.
    bool spawnOne();

private:
    int made_ = 0;
};

} // namespace pw::demo
