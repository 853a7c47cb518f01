#pragma once

#include "engine/core/Component.h"

// A popup that closes itself `delay` seconds after it was opened (never when
// delay is 0 or less).
class NotificationPopup : public engine::Component {
public:
    void Desactivate();

    float delay { 0.0f };

protected:
    void OnEnable() override;
};
