#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

// Turns its object with one finger: a drag across the whole screen width
// turns it half a turn about y, a drag over the whole height a quarter turn
// about x. A frame whose touch 0 is over the user interface is left to it.
//
//   touch 0  | does
//   ---------+-------------------------------------------------------------
//   began    | FirstPoint = touch; the temporary angles = the current ones
//   moved    | SecondPoint = touch; angles from the temporary ones plus the
//            | drag since FirstPoint; local rotation = (yAngle, xAngle, 0)
//   other    | nothing
class MobileTouchRotateView : public engine::Component {
public:
    engine::Vec3 FirstPoint { 0.0f };
    engine::Vec3 SecondPoint { 0.0f };
    float xAngle { 0.0f };
    float yAngle { 0.0f };
    float xAngleTemp { 0.0f };
    float yAngleTemp { 0.0f };

protected:
    void Update() override;
};
