#pragma once

#include "engine/core/Component.h"

#include <vector>

namespace engine::ui {

class Toggle;

// At most one of its toggles is on; with allowSwitchOff false, the one that
// is on cannot be turned off by a tap (another must be chosen).
class ToggleGroup : public Component {
public:
    bool allowSwitchOff { false };

    bool AnyTogglesOn() const;
    std::vector<Toggle*> ActiveToggles() const;
    std::vector<Toggle*> Toggles() const;
    void SetAllTogglesOff(bool notify = true);

private:
    friend class Toggle;
    void Register(Toggle& t);
    void Unregister(Toggle& t);
    // A toggle turned on: the others go off, raising their events.
    void NotifyToggleOn(Toggle& t, bool notify);

    std::vector<Ref<Toggle>> toggles_;
};

}
