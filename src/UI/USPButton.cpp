/*
 * A click takes one of two paths by the app's mode: in RelayMR it flips `uspSwitch` and passes the
 * new value to the network and the screen, otherwise it opens the screen. The highlight follows
 * the flag on both paths.
 */
#include "UI/USPButton.h"

#include "AppManagement/AppUIManager.h"
#include "Network/NetworkSync.h"
#include "UI/MenuBase.h"
#include "UI/UspUI.h"
#include "UI/VersionMenu.h"

#include "engine/core/SceneObject.h"

void USPButton::Click()
{
    auto* ui = appUIManager.Get();
    if (!ui) {
        return;
    }
    if (ui->mode == AppUIManager::RelayMR) {
        uspSwitch = !uspSwitch;
        if (auto* sync = NetworkSync::instance()) {
            sync->ActivateUSP(uspSwitch);
        }
        if (auto* screen = uspUI.Get()) {
            screen->DisplayUSPMarkers(uspSwitch);
        }
    } else {
        // Cleared so that the highlight goes off and the next RelayMR click turns the markers on.
        uspSwitch = false;
        if (auto* bar = versionMenu.Get()) {
            bar->Show(false);
        }
        if (auto* wheel = radialMenu.Get()) {
            wheel->Display(false);
        }
        if (auto* screen = uspUI.Get()) {
            screen->Show();
        }
    }
    if (auto* h = highlight.Get()) {
        h->SetActive(uspSwitch);
    }
}
