/*
 * Starts a video each time the component is enabled. With playLocal set and a web server present,
 * it first downloads the file and FileDownloaded starts playback; otherwise the player gets the
 * address directly. Both paths meet in Play, which also starts the check that brings up the replay
 * button.
 */
#include "UI/VideoPlayerLauncher.h"

#include "UI/DownloaderInfo.h"
#include "Vehicles/Content/WebServer.h"

#include "engine/core/SceneObject.h"
#include "engine/media/VideoPlayer.h"

void VideoPlayerLauncher::OnEnable()
{
    auto* server = WebServer::instance();
    if (playLocal && server) {
        // Enabling again during a download would otherwise leave two subscriptions. The new one is
        // made before the download starts, so its report cannot be missed.
        downloadConnection.Disconnect();
        downloadConnection = server->fileDownloaded.Add(this, [this](std::string filePath, bool error) { FileDownloaded(filePath, error); });
        if (auto* bar = downloadInfoUI.Get()) {
            bar->Owner().SetActive(true);
        }
        (void)StartRoutine(server->DownloadFile(url, downloadInfoUI));
        return;
    }
    if (auto* player = videoPlayer.Get()) {
        player->SetUrl(url);
    }
    Play();
}

void VideoPlayerLauncher::FileDownloaded(const std::string& filePath, bool /*error*/)
{
    // One report is enough; later downloads by the same server must not replace this video.
    downloadConnection.Disconnect();
    if (auto* player = videoPlayer.Get()) {
        player->SetUrl(filePath);
    }
    if (auto* bar = downloadInfoUI.Get()) {
        bar->Owner().SetActive(false);
    }
    Play();
}

void VideoPlayerLauncher::Play()
{
    if (auto* player = videoPlayer.Get()) {
        player->Play();
    }
    if (auto* button = replayButton.Get()) {
        button->SetActive(false);
    }
    (void)StartRoutine(EndCheckRoutine());
}

void VideoPlayerLauncher::OnDisable()
{
    if (auto* player = videoPlayer.Get()) {
        player->Stop();
    }
}

// Offers the replay button from a second before the end.
engine::Routine VideoPlayerLauncher::EndCheckRoutine()
{
    co_await engine::Seconds { 1.0f };
    if (!videoPlayer) {
        co_return;
    }
    double length = 0.0;
    if (videoPlayer->frameRate() > 0.0) {
        // For example, 300 frames at 30 a second make 10 seconds, so the button is due from second
        // 9. An unknown frame rate leaves the length at 0 and the button appears at once.
        length = static_cast<double>(videoPlayer->frameCount()) / videoPlayer->frameRate();
    }
    while (videoPlayer && videoPlayer->time() < length - 1.0) {
        co_await engine::Seconds { 0.5f };
    }
    if (auto* button = replayButton.Get()) {
        button->SetActive(true);
    }
}
