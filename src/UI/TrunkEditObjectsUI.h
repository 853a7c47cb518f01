#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <functional>

namespace engine {
class SceneObject;
}
class TrunkObjectEditPanelUI;

// The user object editor's list: every own luggage object with an edit and
// a delete button, and an add button; the built-in objects never show
// here. It rebuilds each time it shows, after a deletion and after a save.
class TrunkEditObjectsUI : public engine::Component {
public:
    // Makes one row under the parent; the object carries a TrunkObjectEditUI.
    using RowTemplate = std::function<engine::SceneObject&(engine::SceneObject& parent)>;

    RowTemplate trunkObjectTemplate;
    engine::Ref<engine::SceneObject> parentList;
    engine::Ref<TrunkObjectEditPanelUI> editTrunkObject;

    void UpdateUI();
    // Removes own object `id` and stores the rest in their order.
    void DeleteObj(int id);
    void EditObj(int id);
    void AddObj();
    void Validate() { }

protected:
    void Start() override;
    void OnEnable() override;
};
