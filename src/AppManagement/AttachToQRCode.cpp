#include "AppManagement/AttachToQRCode.h"

#include "AppManagement/QRCodeIdentifier.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

#include <unicode/locid.h> // locale-independent upper-casing
#include <unicode/unistr.h>

namespace {

std::string Upper(const std::string& text)
{
    auto s = icu::UnicodeString::fromUTF8(text);
    s.toUpper(icu::Locale::getRoot());
    std::string out;
    s.toUTF8String(out);
    return out;
}

}

void AttachToQRCode::Start()
{
    targetSceneObjectName = Upper(targetSceneObjectName);
}

void AttachToQRCode::Update()
{
    if (!target) {
        // The whole scan runs: the last match wins.
        for (auto* scene : GetWorld().Scenes().LoadedScenes()) {
            for (auto* root : scene->RootsSnapshot()) {
                for (auto* code : root->GetComponentsInChildren<QRCodeIdentifier>()) {
                    if (Upper(code->identifier).find(targetSceneObjectName) != std::string::npos) {
                        target = engine::Ref<engine::SceneObject>(code->Owner());
                    }
                }
            }
        }
    }
    if (auto* followed = target.Get()) {
        GetTransform().SetPositionAndRotation(followed->GetTransform().Position(), followed->GetTransform().Rotation());
    }
}
