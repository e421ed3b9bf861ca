/*
 * Records each opened link, then passes it to the event stream and the handler where set; also
 * provides a regular-expression search.
 */
#include "platform/core/AppServices.h"

#include "platform/core/Events.h"
#include "platform/core/Log.h"

#include <regex>

namespace pw {

void AppServices::openURL(const std::string& url) {
    logDebug("open link {}", url);
    links_.push_back(url);
    if (events_) events_->emit("link", {{"url", url}});
    if (openUrl_) openUrl_(url);
}

bool matchesIgnoreCase(std::string_view text, std::string_view pattern) {
    try {
        std::regex re{std::string(pattern), std::regex::icase | std::regex::ECMAScript};
        // Finds a match anywhere, so "play" matches "Display"; whole-text matching needs anchors.
        return std::regex_search(text.begin(), text.end(), re);
    } catch (const std::regex_error& e) {
        logError("pattern '{}' is malformed: {}", pattern, e.what());
        return false;
    }
}

} // namespace pw
