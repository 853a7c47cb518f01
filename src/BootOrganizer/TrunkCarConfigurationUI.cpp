/*
 * Turns taps on the seat buttons into seat states, passes each state on to the car's trunk manager
 * and opens the way to the luggage choice once a volume matches. OnEnable takes the current car
 * and a copy of its seat descriptions; ClickOnSeat checks a tap against that copy and hands it to
 * ClickSeat, which sets the linked seats, then the tapped one, and ends in CheckVolume. The
 * buttons hold the working state: the next state is worked out from the tapped button, and the
 * volume is searched with the three button rows.
 */
#include "BootOrganizer/TrunkCarConfigurationUI.h"

#include "AppManagement/AppManager.h"
#include "BootOrganizer/SeatUI.h"
#include "BootOrganizer/TrunkManager.h"
#include "Vehicles/CarAnimated.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"

#include <algorithm>

namespace {

TrunkManager* ManagerOf(CarAnimated* car) { return car ? car->trunkManager.Get() : nullptr; }

}

void TrunkCarConfigurationUI::OnEnable()
{
    car = AppManager::CurrentCarOfApp();
    TrunkManager* manager = ManagerOf(car.Get());
    if (!manager) {
        return;
    }
    const SeatsDescription* seats = manager->GetSeatsDescription();
    // Without a description the copy is emptied, so the loop below hides every button instead of
    // showing seats of an earlier car.
    seatsDescription = seats ? *seats : SeatsDescription {};
    // The demo menu brought the car's seats back to rest before this shows.
    for (int r = 0; r < 3; ++r) {
        // Row and Buttons are dereferenced untested because both are non-null for 0 to 2, the only
        // values of r.
        const size_t described = seatsDescription.Row(r)->size();
        SeatButtons& buttons = *Buttons(r);
        for (size_t i = 0; i < buttons.size(); ++i) {
            if (SeatUI* button = buttons[i].Get()) {
                button->SetState(SeatState::USED);
                button->Owner().SetActive(i < described);
            }
        }
    }
    CheckVolume();
}

TrunkCarConfigurationUI::SeatButtons* TrunkCarConfigurationUI::Buttons(int row)
{
    switch (row) {
    case 0: return &row1;
    case 1: return &row2;
    case 2: return &row3;
    default: return nullptr;
    }
}

void TrunkCarConfigurationUI::ClickOnSeat(int row, int seat)
{
    SeatButtons* buttons = Buttons(row);
    const std::vector<SeatDescription>* descriptions = seatsDescription.Row(row);
    // Both lengths are tested because the buttons and the descriptions are filled separately: a
    // row may have more buttons than described seats, or fewer.
    if (!buttons || !descriptions || seat < 0 || seat >= static_cast<int>(descriptions->size()) || seat >= static_cast<int>(buttons->size())) {
        return;
    }
    if (SeatUI* button = (*buttons)[static_cast<size_t>(seat)].Get()) {
        // A copy: the description must outlive a set-up change mid-click.
        const SeatDescription description = (*descriptions)[static_cast<size_t>(seat)];
        ClickSeat(row, seat, *button, description);
    }
}

void TrunkCarConfigurationUI::SetSeat(int row, int seat, SeatState state)
{
    // Linked indices are authored numbers, so they are checked before a button is reached. A seat
    // without a button still has its state passed to the manager.
    SeatButtons* buttons = Buttons(row);
    if (buttons && seat >= 0 && seat < static_cast<int>(buttons->size())) {
        if (SeatUI* button = (*buttons)[static_cast<size_t>(seat)].Get()) {
            button->SetState(state);
        }
    }
    if (TrunkManager* manager = ManagerOf(car.Get())) {
        manager->UpdateSeatState(row, seat, state);
    }
}

void TrunkCarConfigurationUI::ClickSeat(int row, int seat, SeatUI& button, const SeatDescription& description)
{
    const SeatState s = button.GetState();
    // A missing button counts as flat, and so does an empty row, since all_of is true for no
    // elements.
    const bool secondRowFlat = std::all_of(row2.begin(), row2.end(), [](const engine::Ref<SeatUI>& b) { return !b || b->GetState() == SeatState::FULLFOLDED; });
    if (row == 2 && s == SeatState::REMOVED && secondRowFlat) {
        return;
    }

    // Each state offers the seat's next capability in this order, and the
    // seat goes back to use when it has none left.
    enum class Action { Backrest, Flat, Remove, Reset };
    Action action = Action::Reset;
    // Each flag includes the one before it, so a seat skips what it cannot do. A USED seat that is
    // only removable fails the first two tests and still reaches Remove, because fromFlat is true
    // for it as well.
    const bool fromUse = s == SeatState::USED || s == SeatState::NOTAVAILABLE;
    const bool fromBackrest = fromUse || s == SeatState::BACKRESTFOLDED;
    const bool fromFlat = fromBackrest || s == SeatState::FULLFOLDED;
    if (fromUse && description.isBackRestFoldable) {
        action = Action::Backrest;
    } else if (fromBackrest && description.isFullFoldable) {
        action = Action::Flat;
    } else if (fromFlat && description.isRemovable) {
        action = Action::Remove;
    }

    SeatState next = SeatState::USED;
    switch (action) {
    case Action::Backrest:
        // Linked seats are given the state directly; their own flags and links are not consulted,
        // so a tap does not spread from link to link.
        for (int j : description.backrestFoldableLinked) {
            SetSeat(row, j, SeatState::BACKRESTFOLDED);
        }
        next = SeatState::BACKRESTFOLDED;
        break;
    case Action::Flat:
        for (int j : description.fullFoldableLinked) {
            SetSeat(row, j, SeatState::FULLFOLDED);
            // A second-row seat folded flat takes the place of the
            // removable third-row seats behind it.
            if (row == 1) {
                for (size_t k = 0; k < seatsDescription.row3Seats.size(); ++k) {
                    if (seatsDescription.row3Seats[k].isRemovable) {
                        SetSeat(2, static_cast<int>(k), SeatState::REMOVED);
                    }
                }
            }
        }
        next = SeatState::FULLFOLDED;
        break;
    case Action::Remove:
        next = SeatState::REMOVED;
        break;
    case Action::Reset:
        // Third-row seats removed by the second row stay removed.
        for (int j : description.fullFoldableLinked) {
            SetSeat(row, j, SeatState::USED);
        }
        // Both lists are walked because the seat may have passed through both folds on earlier
        // taps, each moving its own set of linked seats.
        for (int j : description.backrestFoldableLinked) {
            SetSeat(row, j, SeatState::USED);
        }
        break;
    }
    button.SetState(next);
    if (TrunkManager* manager = ManagerOf(car.Get())) {
        manager->UpdateSeatState(row, seat, next);
    }
    // This comes last so that the search sees the finished layout, with the linked seats and the
    // tapped one in their new states.
    CheckVolume();
}

void TrunkCarConfigurationUI::CheckVolume()
{
    // SelectTrunkVolume leaves its result in the manager's `volume`, which is read back below.
    // Having no manager counts as no match: the error shows and the button is disabled.
    TrunkManager* manager = ManagerOf(car.Get());
    if (manager) {
        manager->SelectTrunkVolume(row1, row2, row3);
    }
    const bool matched = manager && manager->volume;
    if (errorText) {
        errorText->SetActive(!matched);
    }
    if (validateButton) {
        validateButton->interactable = matched;
    }
}

void TrunkCarConfigurationUI::Validate()
{
    if (selectObjectsUI) {
        selectObjectsUI->SetActive(true);
    }
    Owner().SetActive(false);
}
