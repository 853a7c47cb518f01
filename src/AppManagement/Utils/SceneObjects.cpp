#include "AppManagement/Utils/SceneObjects.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace Utils {

engine::SceneObject* SceneObjects::FindObjectInGrandChildren(engine::SceneObject& origin, std::string_view name)
{
    if (origin.Name() == name) {
        return &origin;
    }
    for (auto* child : origin.ChildrenSnapshot()) {
        if (auto* found = FindObjectInGrandChildren(*child, name)) {
            return found;
        }
    }
    return nullptr;
}

void SceneObjects::DestroyChildren(engine::SceneObject& parent)
{
    for (auto* child : parent.ChildrenSnapshot()) {
        parent.GetWorld().Destroy(*child);
    }
}

}
