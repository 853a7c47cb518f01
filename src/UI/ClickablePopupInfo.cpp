/*
 * Turns a debounced tap on the hotspot into the popup opened on its video.
 */
#include "UI/ClickablePopupInfo.h"

#include "UI/InfoPopupManager.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

void ClickablePopupInfo::OnClick()
{
    if (!popup) {
        popup = GetWorld().FindObjectOfType<InfoPopupManager>(true);
    }
    engine::Log::Info("[ClickableAction] OnClick popupinfo" + Owner().Name());
    float now = GetWorld().GetTime().time();
    if (now - lastActionTime < ClickDebounce) {
        return;
    }
    // Stamped before the video check, so a tap that opens nothing also counts: after one at 5.0,
    // another at 5.6 is ignored.
    lastActionTime = now;
    auto* p = popup.Get();
    if (videoURL.empty() || !p) {
        return;
    }
    p->SetTitle("");
    p->SetVideo(videoURL);
    p->AskReplayVideo();
    p->OpenPopup(0.0f);
    p->DisplayPreviousNext(false);
}
