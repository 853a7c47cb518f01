#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

#include <functional>

namespace engine {
class SceneObject;
}

// The luggage type picker of the user object editor: one entry per type of
// the catalogue, rebuilt each time it shows; a tap reports the type's index
// and closes the picker.
class TrunkSelectObjectTypeUI : public engine::Component {
public:
    // Makes one entry under the parent; the object carries a TrunkObjectTypeUI.
    using EntryTemplate = std::function<engine::SceneObject&(engine::SceneObject& parent)>;

    // The picked type's index in the catalogue; listeners combine.
    engine::Event<int> typeUpdated;
    EntryTemplate typeObjectTemplate;
    engine::Ref<engine::SceneObject> parentList;

    void Validate() { }

protected:
    void OnEnable() override;
};
