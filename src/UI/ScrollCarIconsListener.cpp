/*
 * Remembers the index of the last centred panel and, on each fixed update, copies that card's
 * current colour to the background. The snap event is connected only between enable and disable.
 */
#include "UI/ScrollCarIconsListener.h"

#include "UI/CarContainerUI.h"
#include "UI/CarIconUI.h"

#include "engine/ui/Image.h"
#include "engine/ui/ScrollSnap.h"

void ScrollCarIconsListener::OnEnable()
{
    if (auto* snap = scrollSnap.Get()) {
        centredConnection_ = snap->panelCentered.Add(this, [this](int panel, int previous) { OnPanelCentered(panel, previous); });
    }
}

void ScrollCarIconsListener::OnDisable()
{
    centredConnection_.Disconnect();
}

void ScrollCarIconsListener::OnPanelCentered(int panel, int /*previous*/)
{
    if (!carContainer) {
        return;
    }
    // An index without a card is ignored, so the previous card keeps tinting.
    if (panel >= 0 && panel < static_cast<int>(carContainer->GetCarIcons().size())) {
        currentCarIconId = panel;
    }
}

void ScrollCarIconsListener::FixedUpdate()
{
    if (!carContainer || !background) {
        return;
    }
    const auto cards = carContainer->GetCarIcons();
    // Checked again because the card list may have changed since the index was stored.
    if (currentCarIconId >= 0 && currentCarIconId < static_cast<int>(cards.size())) {
        if (auto* card = cards[static_cast<size_t>(currentCarIconId)].Get()) {
            background->color = card->currentBackgroundColor();
        }
    }
}
