/*
 * Edits a working copy of one luggage object and hands it to the application's list when Save
 * accepts it. Both Display overloads load currentObject and refill the fields through UpdateUI;
 * the type picker and the measuring put their results into the same copy and refill too. Typed
 * sizes stay in the fields, in centimetres, until Save reads them, while the object holds metres.
 * isAdd decides whether Save appends the object or updates the entry at objectID.
 */
#include "UI/TrunkObjectEditPanelUI.h"

#include "AppManagement/AppManager.h"
#include "AppManagement/TranslationManager.h"
#include "BootOrganizer/ScanTrunkObject.h"
#include "BootOrganizer/TrunkData.h"
#include "UI/TrunkSelectObjectTypeUI.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/StringUtil.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace {

// A size not given yet (a new object's) shows as an empty field, where the
// user types it, rather than a 0 that is never accepted.
void SetField(engine::ui::InputField* field, float metres)
{
    if (field) {
        field->SetTextWithoutNotify(metres > 0.0f ? WholeCentimetres(metres) : std::string {});
    }
}

}

void TrunkObjectEditPanelUI::Start()
{
    if (auto* picker = trunkSelectObjectTypeUI.Get()) {
        picker->typeUpdated.Add(this, [this](int type) { TypeUpdated(type); });
    }
    if (auto* scan = scanTrunkObject.Get()) {
        scan->scanDone.Add(this, [this](engine::Vec3 dimensions) { ScanDone(dimensions); });
    }
}

// The measurement left by closing the measuring without validating is not this object's.
void TrunkObjectEditPanelUI::Measure()
{
    if (auto* scan = scanTrunkObject.Get()) {
        scan->Reset();
        scan->Activate();
    }
}

void TrunkObjectEditPanelUI::Display(int id, const TrunkUserObject& object)
{
    Owner().SetActive(true);
    currentObject = object;
    isAdd = false;
    objectID = id;
    UpdateUI();
}

void TrunkObjectEditPanelUI::Display()
{
    Owner().SetActive(true);
    isAdd = true;
    // -1 equals no list index, so CheckNameUsed compares a new object's name with every stored
    // one.
    objectID = -1;
    currentObject = TrunkUserObject {};
    UpdateUI();
}

void TrunkObjectEditPanelUI::UpdateUI()
{
    const TrunkData* data = TrunkData::instance();
    if (iconUI) {
        iconUI->sprite = data ? data->GetType(currentObject.typeID).icon : std::nullopt;
    }
    if (typeNameUI) {
        typeNameUI->SetText(data ? TranslationManager::Translate(data->GetType(currentObject.typeID).translationTag) : std::string {});
    }
    if (nameUI) {
        nameUI->SetTextWithoutNotify(currentObject.name);
    }
    if (nameTextUI) {
        nameTextUI->color = CheckNameUsed(currentObject.name) ? errorColor : normalColor;
    }
    // Save takes the type from typeID, not from currentObject, so the two must agree after each
    // refill.
    typeID = currentObject.typeID;
    SetField(heightUI.Get(), currentObject.dimensions.y);
    SetField(widthUI.Get(), currentObject.dimensions.x);
    SetField(depthUI.Get(), currentObject.dimensions.z);
    // Refilled fields hold the object's own sizes, which need no warning.
    for (engine::ui::InputField* field : { heightUI.Get(), widthUI.Get(), depthUI.Get() }) {
        SetTextColor(field, normalColor);
    }
    if (sizeErrorUI) {
        sizeErrorUI->SetActive(false);
    }
}

void TrunkObjectEditPanelUI::NameUpdated(const std::string& name)
{
    if (nameTextUI) {
        nameTextUI->color = CheckNameUsed(name) ? errorColor : normalColor;
    }
    // Kept in the copy even when the name is taken, so a refill after a type choice or a
    // measurement puts it back; the refusal is left to Save.
    currentObject.name = name;
}

void TrunkObjectEditPanelUI::TypeUpdated(int type)
{
    currentObject.typeID = type;
    UpdateUI();
}

void TrunkObjectEditPanelUI::ScanDone(const engine::Vec3& dimensions)
{
    currentObject.dimensions = dimensions;
    UpdateUI();
}

// Compares with the whole stored list, built-in objects included, and ignores case: "bag" clashes
// with "Bag". The entry at objectID is skipped, so an edited object can keep its own name.
bool TrunkObjectEditPanelUI::CheckNameUsed(const std::string& name) const
{
    const std::vector<TrunkUserObject> objects = AppManager::TrunkUserObjectsOfApp();
    for (size_t i = 0; i < objects.size(); ++i) {
        if (static_cast<int>(i) != objectID && engine::StringUtil::EqualsNoCase(objects[i].name, name)) {
            return true;
        }
    }
    return false;
}

// Trims spaces and tabs, then requires the whole rest to be one number. " 12,5 " becomes "12.5"
// and gives 12.5, while "40 cm" leaves text after the 40 and gives none, as does "1,000.5", which
// ends up with two dots.
std::optional<float> TrunkObjectEditPanelUI::ReadCentimetres(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    // from_chars ignores the locale; a comma becomes the dot it reads.
    std::string dotted(text);
    std::replace(dotted.begin(), dotted.end(), ',', '.');
    float value = 0.0f;
    const char* end = dotted.data() + dotted.size();
    const auto [stop, error] = std::from_chars(dotted.data(), end, value, std::chars_format::fixed);
    if (dotted.empty() || error != std::errc {} || stop != end) {
        return std::nullopt;
    }
    return value;
}

void TrunkObjectEditPanelUI::SetTextColor(engine::ui::InputField* field, engine::ui::Color color)
{
    if (field && field->textComponent) {
        field->textComponent->color = color;
    }
}

std::optional<float> TrunkObjectEditPanelUI::CheckedSize(engine::ui::InputField* field)
{
    // A missing field counts as unreadable, so Save is refused without it.
    const std::optional<float> typed = field ? ReadCentimetres(field->GetText()) : std::nullopt;
    // Written so that a NaN is refused too.
    const bool inRange = typed && *typed >= MinCentimetres && *typed <= MaxCentimetres;
    SetTextColor(field, inRange ? normalColor : errorColor);
    // Centimetres become metres here: 40 gives 0.4. Both limits are themselves accepted, so
    // results run from 0.01 to 3.
    return inRange ? std::optional<float>(*typed / 100.0f) : std::nullopt;
}

void TrunkObjectEditPanelUI::Save()
{
    const std::string name = nameUI ? nameUI->GetText() : std::string {};
    // Stops before the sizes are looked at, so with a refused name neither their colours nor the
    // size error change.
    if (name.empty() || CheckNameUsed(name)) {
        return;
    }
    // Every field is checked, so each refused one shows its colour at once.
    const std::optional<float> width = CheckedSize(widthUI.Get());
    const std::optional<float> height = CheckedSize(heightUI.Get());
    const std::optional<float> depth = CheckedSize(depthUI.Get());
    const bool sizesRead = width && height && depth;
    if (sizeErrorUI) {
        sizeErrorUI->SetActive(!sizesRead);
    }
    if (!sizesRead) {
        engine::Log::Info("[TrunkObjectEditPanelUI] size refused: each goes from 1 cm to 3 m");
        return;
    }
    currentObject.name = name;
    currentObject.typeID = typeID;
    // The order is x width, y height, z depth, as UpdateUI expects when it fills the fields.
    currentObject.dimensions = { *width, *height, *depth };
    std::vector<TrunkUserObject> objects = AppManager::TrunkUserObjectsOfApp();
    if (isAdd) {
        objects.push_back(currentObject);
    } else if (objectID >= 0 && objectID < static_cast<int>(objects.size())) {
        // Just these three members are replaced; whatever else the stored entry holds stays as it
        // was.
        TrunkUserObject& stored = objects[static_cast<size_t>(objectID)];
        stored.name = currentObject.name;
        stored.typeID = currentObject.typeID;
        stored.dimensions = currentObject.dimensions;
    }
    // Handed over before the events below, because listeners such as TrunkEditObjectsUI read the
    // list again when saved fires.
    if (AppManager* app = AppManager::instance()) {
        app->SaveTrunkUserObjects(objects);
    }
    if (!isAdd) {
        objectUpdated(objectID, currentObject);
    }
    Owner().SetActive(false);
    saved();
}
