#pragma once
// Runs a script against the World, one line after the other, from the start of each frame
// (Phase::Input, before the input service applies what the script queued). Times are unscaled
// seconds. A failing line logs its reason, emits an `error` event and stops the script.

#include "app/Script.h"

#include <functional>
#include <string>
#include <vector>

namespace pw {

class World;

class ScriptRunner {
public:
    ScriptRunner(World& world, Script script);
    ~ScriptRunner();
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

    /// Every line has run (a `quit` line also asks the app to quit).
    [[nodiscard]] bool finished() const { return next_ >= script_.steps.size() && !failed_; }
    [[nodiscard]] bool failed() const { return failed_; }
    /// The message of the failed line.
    [[nodiscard]] const std::string& failure() const { return failure_; }
    /// Takes a screenshot line's picture (the app's window); none: such lines fail.
    void setScreenshotHandler(std::function<bool(const std::string& path)> handler) { screenshot_ = std::move(handler); }
    /// Index of the line running now (steps().size() when done).
    [[nodiscard]] std::size_t position() const { return next_; }

private:
    enum class Status { Running, Done, Failed };
    void tick();
    void begin(const ScriptStep& step);
    Status run(const ScriptStep& step);
    Status fail(const ScriptStep& step, const std::string& problem);
    Status press(const ScriptStep& step);
    Status click(const ScriptStep& step);
    Status call(const ScriptStep& step);
    Status inspect(const ScriptStep& step);
    Status input(const ScriptStep& step);
    Status fingers(const ScriptStep& step);
    [[nodiscard]] double elapsed() const;

    World& world_;
    Script script_;
    std::size_t next_ = 0;
    bool started_ = false; ///< the current line has begun
    bool failed_ = false;
    std::string failure_;
    double startTime_ = 0;
    std::int64_t startFrame_ = 0;
    std::int64_t tapFrame_ = 0; ///< frame in which a press/click line queued its touch
    /// touches: the frame each finger of the line touched in, or that it has not yet or is lifted
    std::vector<std::int64_t> fingerFrames_;
    std::vector<Json> history_; ///< events since the current line began (the first: since the start)
    std::function<bool(const std::string&)> screenshot_;
    int listener_ = 0;
    int system_ = 0;
};

} // namespace pw
