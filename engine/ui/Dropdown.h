#pragma once

#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiTypes.h"

#include <optional>
#include <string>
#include <vector>

namespace engine::ui {

class Text;

struct DropdownOption {
    std::string text;
    std::optional<Sprite> image;
};

// A choice among options. A tap opens a list under it ("Dropdown List" on
// the root canvas, with "Item N" rows, above a full-canvas "Blocker" that
// closes it); choosing a row sets the value and closes the list.
class Dropdown : public Selectable, public IPointerClickHandler {
public:
    std::vector<DropdownOption> options;
    Ref<Text> captionText;
    // The list's look.
    float itemHeight { 60.0f };
    float itemFontSize { 32.0f };
    Color listColor { 1.0f, 1.0f, 1.0f, 1.0f };
    Color itemTextColor { 0.1f, 0.1f, 0.1f, 1.0f };
    // Raised with the new index; listeners may destroy the drop-down.
    Event<int> onValueChanged;

    int Value() const { return value_; }
    void SetValue(int index);
    void SetValueWithoutNotify(int index);
    // Writes the chosen option into the caption.
    void RefreshShownValue();

    void Show();
    void Hide();
    bool IsExpanded() const { return list_.Get() != nullptr && !list_->IsDestroyRequested(); }
    SceneObject* List() const { return list_.Get(); }

    void OnPointerClick(PointerEventData& data) override;

protected:
    void Awake() override;
    void OnDisable() override;

private:
    void Set(int index, bool notify);

    int value_ { 0 };
    Ref<SceneObject> list_;
    Ref<SceneObject> blocker_;
};

}
