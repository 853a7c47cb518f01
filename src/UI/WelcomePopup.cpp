/*
 * Starts a looping clip when shown; closing marks the welcome done, stops the clip, opens the
 * catalogue and deactivates the popup last.
 */
#include "UI/WelcomePopup.h"

#include "AppManagement/AppManager.h"
#include "UI/ChooseCarUI.h"

#include "engine/core/SceneObject.h"
#include "engine/media/VideoPlayer.h"

void WelcomePopup::Awake()
{
    if (auto* panel = panel1.Get()) {
        panel->SetActive(true);
    }
    if (auto* panel = panel2.Get()) {
        panel->SetActive(false);
    }
}

void WelcomePopup::Show()
{
    Owner().SetActive(true);
    if (auto* player = videoPlayer.Get()) {
        player->SetClip(video);
        player->isLooping = true;
        player->Play();
    }
}

void WelcomePopup::Close()
{
    // Each reference is checked separately, so a missing one skips only its own step.
    if (auto* app = AppManager::instance()) {
        app->SetWelcomeDone();
    }
    if (auto* player = videoPlayer.Get()) {
        player->Stop();
    }
    if (auto* catalogue = chooseCarUI.Get()) {
        catalogue->Show(true);
    }
    Owner().SetActive(false);
}
