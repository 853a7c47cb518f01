#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

#include <string>

namespace engine {
class SceneObject;
class VideoPlayer;
}

class DownloaderInfo;

// Plays a video when enabled, from its address or from a downloaded local
// copy, and offers a replay button near the end.
class VideoPlayerLauncher : public engine::Component {
public:
    // NOTE: plays the first file the download service reports, whatever its
    // error flag; a failed download leaves the error to the player.
    void FileDownloaded(const std::string& filePath, bool error);
    void Play();

    engine::Ref<engine::VideoPlayer> videoPlayer;
    std::string url;
    engine::Ref<engine::SceneObject> replayButton;
    // Download the video first and play the local copy.
    bool playLocal { false };
    engine::Ref<DownloaderInfo> downloadInfoUI;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Routine EndCheckRoutine();

    engine::Connection downloadConnection;
};
