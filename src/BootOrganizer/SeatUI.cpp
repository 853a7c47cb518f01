/*
 * Shows a seat's state on its button and passes clicks on to the seat layout screen found among
 * its parents. Click does not change the state itself; that happens through SetState.
 */
#include "BootOrganizer/SeatUI.h"

#include "AppManagement/TranslationManager.h"
#include "BootOrganizer/TrunkCarConfigurationUI.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

void SeatUI::Start()
{
    if (!carConfigurationUI) {
        carConfigurationUI = Owner().GetComponentInParent<TrunkCarConfigurationUI>();
    }
}

void SeatUI::SetState(SeatState state)
{
    // Stays null for a value outside the cases: image and caption are left as they are, yet the
    // state is still recorded below.
    const SeatPicture* picture = nullptr;
    switch (state) {
    case SeatState::USED: picture = &used; break;
    case SeatState::NOTAVAILABLE: picture = &notAvailable; break;
    case SeatState::BACKRESTFOLDED: picture = &backRestFolded; break;
    case SeatState::FULLFOLDED: picture = &fullFolded; break;
    case SeatState::REMOVED: picture = &removed; break;
    default: break;
    }
    if (picture && image) {
        // A picture without a sprite clears the previous one.
        image->sprite = picture->sprite;
        image->color = picture->color;
    }
    // A state with no caption key leaves the current text in place.
    if (picture && labelUI && !picture->label.empty()) {
        labelUI->text = TranslationManager::Translate(picture->label);
    }
    currentState = state;
}

void SeatUI::Click()
{
    // A button clicked before its first frame has not found its screen yet.
    if (!carConfigurationUI) {
        carConfigurationUI = Owner().GetComponentInParent<TrunkCarConfigurationUI>();
    }
    if (carConfigurationUI) {
        carConfigurationUI->ClickOnSeat(rowID, seatID);
    }
}
