/*
 * Each frame the root's height and the x of its scale are copied over, each behind its own flag; a
 * root at scale 0.1 gives a backdrop at 0.3.
 */
#include "Interaction/BGStudio.h"

#include "AppManagement/AppManager.h"

#include "engine/core/SceneObject.h"

#include <algorithm>

void BGStudio::Update()
{
    auto* app = AppManager::instance();
    auto* root = app ? app->root.Get() : nullptr;
    if (!root) {
        return;
    }
    auto& t = GetTransform();
    if (followY) {
        engine::Vec3 p = t.Position();
        p.y = root->GetTransform().Position().y;
        t.SetPosition(p);
    }
    if (followScale) {
        float s = std::max(root->GetTransform().LocalScale().x, MinScale);
        t.SetLocalScale(engine::Vec3 { s });
    }
}
