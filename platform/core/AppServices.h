#pragma once
// What the game asks of the app around it: quit, open a link, the screen orientation, full screen, and a
// case-insensitive pattern match.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pw {

class EventStream;

class AppServices {
public:
    /// Where `link` events go ({"url": ...}, one per opened link); the World sets its own.
    void setEvents(EventStream* events) { events_ = events; }

    void quit() { quitRequested_ = true; }
    [[nodiscard]] bool quitRequested() const { return quitRequested_; }
    void clearQuit() { quitRequested_ = false; }

    /// Logs "open link <url>" (debug), emits a `link` event and hands it to the handler (the windowed app runs xdg-open).
    void openURL(const std::string& url);
    void setOpenUrlHandler(std::function<void(const std::string&)> handler) { openUrl_ = std::move(handler); }
    [[nodiscard]] const std::vector<std::string>& openedLinks() const { return links_; }

    /// Asks the window for full screen (on) or a window (off); recorded when there is no window.
    void requestFullScreen(bool on) {
        fullScreen_ = on;
        if (fullScreenHandler_) fullScreenHandler_(on);
    }
    void setFullScreenHandler(std::function<void(bool)> handler) { fullScreenHandler_ = std::move(handler); }
    [[nodiscard]] bool fullScreenRequested() const { return fullScreen_; }

    /// Recorded; the desktop window is always landscape.
    void requestOrientation(std::string orientation) { orientation_ = std::move(orientation); }
    [[nodiscard]] const std::string& orientation() const { return orientation_; }

private:
    EventStream* events_ = nullptr;
    bool quitRequested_ = false;
    std::function<void(const std::string&)> openUrl_;
    std::vector<std::string> links_;
    std::string orientation_ = "LandscapeLeft";
    bool fullScreen_ = false;
    std::function<void(bool)> fullScreenHandler_;
};

/// Whether `text` contains a match of the regular expression `pattern`, ignoring case.
/// A malformed pattern logs an error and matches nothing.
[[nodiscard]] bool matchesIgnoreCase(std::string_view text, std::string_view pattern);

} // namespace pw
