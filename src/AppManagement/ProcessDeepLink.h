#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"

#include <string>

// Receives the link that launched the app and every later one, and turns a
// headset link, "...?headsetID&id1;id2", into stored headset ids. It lives
// for the whole run; the copy that a reloaded first scene brings removes
// itself, so the launch link is handled once.
class ProcessDeepLink : public engine::Component {
public:
    // A longer link is refused whole.
    static constexpr size_t MaxLinkLength = 4096;

    // The receiver of the run (the first one created), or null.
    static ProcessDeepLink* Instance();
    static void SetInstance(ProcessDeepLink* receiver);

    // The last link received; "[none]" when the app started without one.
    std::string deeplinkURL;

    // Handles one link; also run at creation for the launch link.
    void onDeepLinkActivated(const std::string& url);

protected:
    void Awake() override;

private:
    engine::ScopedConnection linkConnection_;
};
