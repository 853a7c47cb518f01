/*
 * Copies the world position and rotation of a matching code onto its own object each frame,
 * scanning all loaded scenes until a match is held.
 */
#include "AppManagement/AttachToQRCode.h"

#include "AppManagement/QRCodeIdentifier.h"
#include "AppManagement/Utils/StringHelper.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

void AttachToQRCode::Start()
{
    // Update upper-cases only the identifier, so a name assigned after this point must already be
    // in upper case to match.
    targetSceneObjectName = Utils::StringHelper::ToUpper(targetSceneObjectName);
}

void AttachToQRCode::Update()
{
    if (!target) {
        // The whole scan runs: the last match wins.
        for (auto* scene : GetWorld().Scenes().LoadedScenes()) {
            for (auto* root : scene->RootsSnapshot()) {
                for (auto* code : root->GetComponentsInChildren<QRCodeIdentifier>()) {
                    if (Utils::StringHelper::ToUpper(code->identifier).find(targetSceneObjectName) != std::string::npos) {
                        target = engine::Ref<engine::SceneObject>(code->Owner());
                    }
                }
            }
        }
    }
    // Checked after the scan, so a code found this frame is followed at once.
    if (auto* followed = target.Get()) {
        GetTransform().SetPositionAndRotation(followed->GetTransform().Position(), followed->GetTransform().Rotation());
    }
}
