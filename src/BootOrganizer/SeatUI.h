#pragma once

#include "BootOrganizer/TrunkConfiguration.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/UiTypes.h"

#include <optional>
#include <string>

namespace engine::ui {
class Image;
class Text;
}
class TrunkCarConfigurationUI;

// How a seat button looks in one state: a sprite, or the image's own
// shape without one, in a tint, and the translation key of a caption.
struct SeatPicture {
    std::optional<engine::ui::Sprite> sprite;
    engine::ui::Color color { engine::ui::White };
    std::string label;
};

// One seat button of the seat layout screen. The seat's state lives here
// only: the car shows it through its animations.
class SeatUI : public engine::Component {
public:
    engine::Ref<engine::ui::Image> image;
    // Shows the state's caption, when the button has one.
    engine::Ref<engine::ui::Text> labelUI;
    SeatPicture used;
    SeatPicture notAvailable;
    SeatPicture backRestFolded;
    SeatPicture removed;
    SeatPicture fullFolded;
    int rowID { 0 };
    int seatID { 0 };
    SeatState currentState { SeatState::USED };
    engine::Ref<TrunkCarConfigurationUI> carConfigurationUI;

    // Shows the state's picture (another value keeps the picture).
    void SetState(SeatState state);
    SeatState GetState() const { return currentState; }
    // Bound to the button.
    void Click();

protected:
    void Start() override;
};
