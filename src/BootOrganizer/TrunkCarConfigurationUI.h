#pragma once

#include "BootOrganizer/TrunkConfiguration.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <vector>

namespace engine {
class SceneObject;
namespace ui {
class Button;
}
}
class CarAnimated;
class SeatUI;

// The seat layout screen of the boot organiser's personal mode: one button
// per seat of the car's current trunk set-up, up to three rows. Each tap
// moves a seat (and the seats linked to it) to its next state, animates the
// car and looks for the trunk volume authored for the seats as they now
// are; only with one can the user go on to the luggage choice.
//
// Seat state machine, for a tap on a seat in state s:
//
//   | s                    | goes to (first one the seat can take)        |
//   |----------------------|----------------------------------------------|
//   | USED, NOTAVAILABLE   | BACKRESTFOLDED, FULLFOLDED, REMOVED, USED    |
//   | BACKRESTFOLDED       | FULLFOLDED, REMOVED, USED                    |
//   | FULLFOLDED           | REMOVED, USED                                |
//   | REMOVED, other       | USED                                         |
//
// A third-row seat removed while every second-row seat lies flat stays
// removed: the flat second row covers it.
class TrunkCarConfigurationUI : public engine::Component {
public:
    using SeatButtons = std::vector<engine::Ref<SeatUI>>;

    SeatButtons row1;
    SeatButtons row2;
    SeatButtons row3;
    SeatsDescription seatsDescription;
    engine::Ref<CarAnimated> car;
    engine::Ref<engine::SceneObject> selectObjectsUI;
    // Shown while no trunk volume matches the seats.
    engine::Ref<engine::SceneObject> errorText;
    engine::Ref<engine::ui::Button> validateButton;

    // A row outside 0 .. 2, or a seat the row does not describe, does nothing.
    void ClickOnSeat(int row, int seat);
    void ClickSeat(int row, int seat, SeatUI& button, const SeatDescription& description);
    // Picks the volume of the seats as they are; the screen can be
    // validated exactly when there is one.
    void CheckVolume();
    // Goes on to the luggage choice.
    void Validate();

protected:
    // Every showing starts with all described seats in use.
    void OnEnable() override;

private:
    SeatButtons* Buttons(int row);
    // Button `seat` of `row` shows `state` and the car's seat takes it.
    void SetSeat(int row, int seat, SeatState state);
};
