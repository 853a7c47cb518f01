/*
 * Rebuilds the list of packed and left-out luggage, and also holds the code for its entries' count
 * and colours. UpdateButtons drops the old entries and passes each object to AddIcon, which raises
 * the count of a matching entry or makes a new one. Fitted objects must go first, because a fitted
 * object joins whichever entry has its name, even an error one. A tap goes through ButtonClick to
 * the TrunkManager.
 */
#include "UI/TrunkObjectsDisplayMenu.h"

#include "AppManagement/Utils/SceneObjects.h"
#include "BootOrganizer/TrunkData.h"
#include "BootOrganizer/TrunkManager.h"
#include "UI/MenuButton.h"
#include "UI/TrunkObjectDisplayUI.h"
#include "engine/core/SceneObject.h"
#include "engine/core/StringUtil.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

void TrunkObjectDisplayUI::SetNBObjects(int count)
{
    _nbObjects = count;
    if (numberUI) {
        numberUI->SetText(std::to_string(count));
    }
}

void TrunkObjectDisplayUI::UpdateUI(bool error)
{
    isError = error;
    const engine::ui::Color frame = error ? errorColor : normalColor;
    // The braces copy the refs, not the images, so the colour still reaches the shown pictures.
    for (const auto& picture : { border, numberBG, image }) {
        if (picture) {
            picture->color = frame;
        }
    }
    const engine::ui::Color ink = error ? errorTextColor : normalTextColor;
    for (const auto& text : { numberUI, nameUI }) {
        if (text) {
            text->color = ink;
        }
    }
}

void TrunkObjectsDisplayMenu::UpdateButtons(const std::vector<const TrunkUserObject*>& userObjects, const std::vector<const TrunkUserObject*>& notAdded)
{
    if (trunkObjectDisplayParent) {
        Utils::SceneObjects::DestroyChildren(*trunkObjectDisplayParent);
    }
    // Old entries must be forgotten along with their objects, or AddIcon would go on counting on
    // them.
    trunkButtons.clear();
    buttons.clear();
    for (const TrunkUserObject* object : userObjects) {
        if (object) {
            AddIcon(*object, false);
        }
    }
    for (const TrunkUserObject* object : notAdded) {
        if (object) {
            AddIcon(*object, true);
        }
    }
}

void TrunkObjectsDisplayMenu::AddIcon(const TrunkUserObject& object, bool isError)
{
    const std::string key = engine::StringUtil::ToLowerAscii(object.name);
    for (const auto& entry : trunkButtons) {
        // A left-out object joins only an error entry. With "Bag" and "bag" fitted and "BAG" left
        // out, the first two share an entry counting 2 and the third gets an error entry counting
        // 1.
        if (entry && (!isError || entry->isError) && engine::StringUtil::ToLowerAscii(entry->name) == key) {
            entry->SetNBObjects(entry->NBObjects() + 1);
            return;
        }
    }
    if (!trunkObjectDisplayParent || !trunkObjectDisplayTemplate) {
        return;
    }
    engine::SceneObject& made = trunkObjectDisplayTemplate(*trunkObjectDisplayParent);
    auto* entry = made.GetComponent<TrunkObjectDisplayUI>();
    if (!entry) {
        return;
    }
    if (entry->image) {
        const TrunkData* data = TrunkData::instance();
        entry->image->sprite = data ? data->GetType(object.typeID).icon : std::nullopt;
    }
    entry->name = object.name;
    entry->type = object.typeID;
    if (entry->nameUI) {
        entry->nameUI->SetText(DisplayName(object));
    }
    entry->SetNBObjects(1);
    if (isError) {
        // Also sets isError, which the next left-out object of this name looks for.
        entry->UpdateUI(true);
    } else if (entry->button) {
        // The callback keeps its own copy, so it does not depend on the caller's object at the
        // time of the tap. This is the stored name, not the DisplayName shown.
        const std::string name = object.name;
        entry->button->onClick.Add(this, [this, name] { ButtonClick(name); });
    }
    trunkButtons.emplace_back(entry);
    buttons.emplace_back(made.GetComponent<MenuButton>());
}

void TrunkObjectsDisplayMenu::ButtonClick(const std::string& name)
{
    if (auto* manager = GetWorld().FindObjectOfType<TrunkManager>()) {
        manager->OutlineObjects(name);
    }
}

engine::Routine TrunkObjectsDisplayMenu::CloseAnimationRoutine()
{
    // The base animation runs as a routine of its own, so this one can wait
    // past it and then put the main drawer back.
    (void)StartRoutine(SlidingMenu::CloseAnimationRoutine());
    // Counted from the start of the base animation, not from its end, so that animation has to fit
    // within this second.
    co_await engine::Seconds { 1.0f };
    if (mainMenu) {
        mainMenu->ResetMenuPos();
    }
}
