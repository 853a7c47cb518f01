#pragma once

#include "engine/core/Event.h"

#include <string>

namespace engine {

// Links that open the app: the one it was launched with, and every later
// one the system delivers while it runs (raised on the main thread).
class DeepLinks {
public:
    explicit DeepLinks(std::string launchUrl = {})
        : absoluteURL(std::move(launchUrl))
    {
    }
    // The launch link; empty when the app was started without one.
    std::string absoluteURL;
    Event<const std::string&> deepLinkActivated;

    // A link arriving while the app runs.
    void Deliver(const std::string& url)
    {
        absoluteURL = url;
        deepLinkActivated.Invoke(url);
    }
};

}
