#pragma once

#include "AppManagement/ITranslatedObject.h"
#include "UI/RadialMenuItem.h"
#include "UI/SnapMenuElement.h"

#include <optional>
#include <string>

namespace engine::ui {
class Button;
class Image;
class Text;
}

// A circular button of the radial menu. Near the selection angle its
// picture grows (1.5 times at the angle itself) and, exactly there, its
// labels show; the picture stays upright while the wheel turns.
class RadialMenuButton : public RadialMenuItem, public ITranslatedObject {
public:
    void UpdateUI(const SnapMenuElement& elt);
    void Translate() override;

    engine::Ref<engine::SceneObject> visual;
    engine::Ref<engine::ui::Text> textUI;
    engine::Ref<engine::ui::Text> descriptionTextUI;
    engine::Ref<engine::ui::Image> iconUI;
    engine::Ref<engine::ui::Image> iconUISecondary;
    engine::Ref<engine::ui::Button> button;
    // The record the button was built from; none for a button placed in the scene.
    std::optional<SnapMenuElement> element;
    std::string translationTagPrincipal;
    std::string translationTagSecondary;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;
};
