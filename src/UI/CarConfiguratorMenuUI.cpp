/*
 * Runs the customizing panel, which shows one list at a time for the car given to SetCar, plus the
 * main buttons leading to the lists. A list is opened by StartList, filled by AddEntry and closed
 * by EndList. A click reaches a handler that hands the choice to the CarConfiguratorManager and
 * ends in AfterChoice, which refreshes buttons and highlights, records analytics and triggers the
 * sync callback. The manager owns the current choice, so the panel reads it from there when it
 * builds or refreshes, and matches it to elements by their id.
 */
#include "UI/CarConfiguratorMenuUI.h"

#include "AppManagement/Analytics.h"
#include "AppManagement/AppManager.h"
#include "AppManagement/TranslationManager.h"
#include "AppManagement/Utils/SceneObjects.h"
#include "AppManagement/Utils/StringHelper.h"
#include "UI/ConfiguratorEltIconUI.h"
#include "UI/ConfiguratorEltTextUI.h"
#include "UI/SlidingMenuSnap.h"
#include "Vehicles/CarAnimated.h"
#include "Vehicles/CarConfigurator.h"
#include "Vehicles/CarConfiguratorManager.h"
#include "Vehicles/ColorsDictionnary.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/StringUtil.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <algorithm>

using Mode = CarConfiguratorMenuUI::CarConfiguratorDisplayMode;
using SubMenu = NetworkSyncData::CustomizeSubMenuType;
using engine::StringUtil::ToLowerAscii;

namespace {

bool EqualsNoCase(const std::string& a, const std::string& b) { return ToLowerAscii(a) == ToLowerAscii(b); }

// An exact match including case, unlike EqualsNoCase.
bool Contains(const std::vector<std::string>& list, const std::string& value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

void ShowObject(engine::SceneObject* object, bool show)
{
    if (object) {
        object->SetActive(show);
    }
}

// The offer record as an equipment of the engine, when it is one.
const ConfiguratorImporter::Equipment* EquipmentOf(const ConfiguratorImporter::Engine* engine, const ConfiguratorImporter::ImporterClassElement* offer)
{
    if (engine && offer) {
        for (const auto& equipment : engine->equipments) {
            // Compares addresses, not codes: the offer counts only if it is the very record stored
            // in engine->equipments. A copy with the same code would give nullptr, so callers must
            // pass the manager's own pointer.
            if (&equipment == offer) {
                return &equipment;
            }
        }
    }
    return nullptr;
}

void SetHighlight(ConfiguratorEltUI* elt, bool on)
{
    if (elt) {
        ShowObject(elt->highlight.Get(), on);
    }
}

}

// ---------------------------------------------------------------------------
// The two enumerations
// ---------------------------------------------------------------------------

NetworkSyncData::CustomizeSubMenuType CarConfiguratorMenuUI::SubMenuOf(CarConfiguratorDisplayMode mode)
{
    switch (mode) {
    case Mode::ENGINE:
        return SubMenu::ENGINE;
    case Mode::COLORS:
        return SubMenu::COLOR;
    case Mode::WHEELS:
        return SubMenu::WHEEL;
    case Mode::UPHOLSTERY:
        return SubMenu::UPHOLSTERY;
    case Mode::PACKS:
        return SubMenu::PACKS;
    }
    // Reached only by a value that matches no case above; colours serve as the fallback in both
    // directions.
    return SubMenu::COLOR;
}

// The inverse of SubMenuOf for the five pairs, so a new list needs a case in both.
CarConfiguratorMenuUI::CarConfiguratorDisplayMode CarConfiguratorMenuUI::DisplayModeOf(NetworkSyncData::CustomizeSubMenuType subMenu)
{
    switch (subMenu) {
    case SubMenu::ENGINE:
        return Mode::ENGINE;
    case SubMenu::COLOR:
        return Mode::COLORS;
    case SubMenu::UPHOLSTERY:
        return Mode::UPHOLSTERY;
    case SubMenu::WHEEL:
        return Mode::WHEELS;
    case SubMenu::PACKS:
        return Mode::PACKS;
    }
    return Mode::COLORS;
}

// ---------------------------------------------------------------------------
// Creation, showing, binding
// ---------------------------------------------------------------------------

void CarConfiguratorMenuUI::Awake()
{
    FrameUI::Awake();
    if (auto* parent = elementParent.Get()) {
        elementsGridLayout = parent->GetComponent<engine::ui::GridLayoutGroup>();
        // Removes what the scene placed under the parent, so that lists start from an empty grid.
        // The layout component sits on the parent itself and survives.
        Utils::SceneObjects::DestroyChildren(*parent);
    }
    FindManagers();
    // The manager and the dictionary may come with a scene loaded later, so the search is repeated
    // after each load.
    sceneLoadedConnection_ = GetWorld().Scenes().sceneLoaded.Add(this, [this](engine::Scene&) { FindManagers(); });
}

void CarConfiguratorMenuUI::FindManagers()
{
    carConfiguratorManager = GetWorld().FindObjectOfType<CarConfiguratorManager>(true);
    colorDico = GetWorld().FindObjectOfType<ColorsDictionnary>(true);
}

// The role decides whether menu and list changes are sent and whether the grid gets the headset
// layout. The sync of the configuration itself does not ask for it. Without an app manager the
// answer is false.
bool CarConfiguratorMenuUI::HeadsetRole() const
{
    auto* app = AppManager::instance();
    return app && app->isMR();
}

// Separates the two kinds of car: one with a configurator gets lists from its version, engine and
// elements, one without gets only the paints AppManager describes.
bool CarConfiguratorMenuUI::IsConfigurable() const { return car && car->configurator; }

std::string CarConfiguratorMenuUI::CarId() const { return car ? car->carId : std::string(); }

void CarConfiguratorMenuUI::Show()
{
    FrameUI::Show();
    auto* app = AppManager::instance();
    // The frame opens even without a car, but the analytics event, the menu message and the list
    // all need one.
    if (!car || !app) {
        return;
    }
    if (auto* analytics = Analytics::instance()) {
        analytics->AddCarCustomizeMenuEvent(CarId());
    }
    if (HeadsetRole() && sync.sendMenuData) {
        sync.sendMenuData(NetworkSyncData::MenuType::CUSTOMIZE, "");
    }
    if (auto* ask = askConfiguratorButton.Get()) {
        ask->Owner().SetActive(!app->GetCarProductUri(CarId()).empty());
    }
    // Comes after the menu message: the rebuild makes StartList send the sub-menu, which then
    // follows the menu it belongs to.
    RefreshDisplayedElements();
}

void CarConfiguratorMenuUI::Hide() { FrameUI::Hide(); }

// A car without a configurator has only colours, so that list is built at once. A configurable car
// gets just its main buttons here; its list follows when Show or a version change calls
// RefreshDisplayedElements. Null is accepted and counts as not configurable.
void CarConfiguratorMenuUI::SetCar(CarAnimated* newCar)
{
    car = newCar;
    if (!IsConfigurable()) {
        DisplayColors();
    }
    // Needed although EndList makes the same call: DisplayColors can return before EndList, and
    // for a configurable car it has not run at all.
    UpdateMainButtons();
}

void CarConfiguratorMenuUI::SetVersionFromExt(const std::string& /*versionID*/)
{
    // The id is left unused because the lists read the version from the manager, which must
    // therefore hold the new one before this call.
    if (!car) {
        return;
    }
    // The buttons come first, because RefreshDisplayedElements judges by their active state
    // whether the list shown still exists in the new version.
    UpdateMainButtons();
    RefreshDisplayedElements();
}

// Adds the sync call to the refresh; SetVersionFromExt leaves it out, so a version applied through
// that method causes no echo.
void CarConfiguratorMenuUI::SetVersion(const std::string& versionID)
{
    SetVersionFromExt(versionID);
    if (sync.updateCarConfiguration) {
        sync.updateCarConfiguration();
    }
}

// ---------------------------------------------------------------------------
// Building a list
// ---------------------------------------------------------------------------

void CarConfiguratorMenuUI::StartList(CarConfiguratorDisplayMode mode)
{
    if (HeadsetRole() && sync.sendConfigUIData) {
        sync.sendConfigUIData(SubMenuOf(mode));
    }
    // Carousel, element list and indicator are cleared before the objects are destroyed, so none
    // of them is left with an element about to go.
    if (auto* carousel = slidingMenu.Get()) {
        carousel->Reset();
    }
    currentButtons.clear();
    SetIndicator("");
    // Set before the first element is made: EndList lights the main button of this mode, and
    // RefreshDisplayedElements later rebuilds the same list from it.
    displayMode = mode;
    if (auto* parent = elementParent.Get()) {
        Utils::SceneObjects::DestroyChildren(*parent);
    }
}

// `text` picks the template: true for the engines, false for the four icon lists. The entry is
// taken by value because its click is moved into the button. Without the parent or the template
// the choice is skipped silently.
void CarConfiguratorMenuUI::AddEntry(Entry entry, bool text)
{
    auto* parent = elementParent.Get();
    const auto& make = text ? textElementTemplate : iconElementTemplate;
    if (!parent || !make) {
        return;
    }
    // Asked for by the base type, so both templates fit; the dynamic_cast below finds the picture
    // parts where there are any.
    auto* elt = make(*parent).GetComponent<ConfiguratorEltUI>();
    if (!elt) {
        return;
    }
    if (auto* label = elt->text.Get()) {
        label->SetText(entry.label);
    }
    if (auto* icons = dynamic_cast<ConfiguratorEltIconUI*>(elt)) {
        if (auto* image = icons->icon.Get()) {
            image->sprite = entry.icon ? entry.icon : defaultSprite;
        }
        // secondaryIcon is an optional within an optional. The outer one tells whether the choice
        // has a second colour at all, the inner one whether that colour has a swatch: outer set
        // and inner empty shows defaultSprite, outer empty hides the mask.
        if (auto* image = icons->secondaryIcon.Get(); image && entry.secondaryIcon) {
            image->sprite = *entry.secondaryIcon ? *entry.secondaryIcon : defaultSprite;
        }
        ShowObject(icons->secondaryIconMask.Get(), entry.secondaryIcon.has_value());
    }
    // UpdateElementsButtons compares this id later, so it must be the same string the handler
    // passes on for the highlight.
    elt->id = entry.id;
    // Named after its id, so a script or a test finds each element by its path.
    elt->Owner().SetName(entry.id);
    if (auto* button = elt->button.Get()) {
        button->onClick.Add(elt, std::move(entry.click));
    }
    SetHighlight(elt, entry.highlight);
    currentButtons.emplace_back(elt);
    if (auto* carousel = slidingMenu.Get()) {
        carousel->AddItem(*elt);
    }
}

void CarConfiguratorMenuUI::EndList(int selected, bool oneColumn)
{
    // `selected` is a position among the shown elements, counted from 0. An empty list still
    // arrives with 0, which is not below the size 0, so a hidden carousel is then left alone.
    if (auto* carousel = slidingMenu.Get()) {
        if (carousel->Owner().ActiveInHierarchy()) {
            carousel->SelectItem(selected, true, false);
        } else if (selected >= 0 && selected < static_cast<int>(currentButtons.size())) {
            // A hidden carousel cannot move; it takes the choice and settles on it when shown.
            carousel->currentItem = selected;
            // SelectItem does not run on this path, so the indicator is filled from the element's
            // own label.
            auto* elt = currentButtons[static_cast<size_t>(selected)].Get();
            SetIndicator(elt && elt->text ? elt->text->text : std::string());
        }
    }
    UpdateMainButtons();
    UpdateGridLayout(oneColumn);
}

// The text belongs to the carousel; without a carousel or an indicator the call does nothing.
void CarConfiguratorMenuUI::SetIndicator(const std::string& label)
{
    auto* carousel = slidingMenu.Get();
    if (auto* indicator = carousel ? carousel->indicatorText.Get() : nullptr) {
        indicator->SetText(label);
    }
}

// nullopt covers both a key missing from the dictionary and a paint without a sprite; AddEntry
// shows defaultSprite for either.
std::optional<engine::ui::Sprite> CarConfiguratorMenuUI::Swatch(const std::string& key) const
{
    const auto* paint = colorDico ? colorDico->colors.Find(key) : nullptr;
    return paint ? paint->colorSprite : std::nullopt;
}

// A paint the dictionary lacks shows its raw key rather than an empty label.
std::string CarConfiguratorMenuUI::PaintName(const std::string& key) const
{
    const auto* paint = colorDico ? colorDico->colors.Find(key) : nullptr;
    return paint ? TranslationManager::Translate(paint->name) : key;
}

// The click holds a Ref instead of a raw pointer, so it does nothing once the panel is gone. The
// id is moved into the closure and no longer depends on the record it came from.
std::function<void()> CarConfiguratorMenuUI::Handler(void (CarConfiguratorMenuUI::*handler)(const std::string&), std::string id)
{
    return [self = engine::Ref<CarConfiguratorMenuUI>(this), handler, id = std::move(id)] {
        if (auto* panel = self.Get()) {
            (panel->*handler)(id);
        }
    };
}

// ---------------------------------------------------------------------------
// The five lists
// ---------------------------------------------------------------------------

void CarConfiguratorMenuUI::DisplayEngines()
{
    StartList(Mode::ENGINE);
    auto* manager = carConfiguratorManager.Get();
    int selected = 0;
    if (const auto* version = manager ? manager->GetCurrentVersion() : nullptr) {
        // Copied: the engine lookups below may complete the configuration.
        const auto engines = version->engines;
        for (size_t i = 0; i < engines.size(); ++i) {
            // Case is ignored here, so a current "E1" matches an offered "e1". Without a match
            // nothing is lit and `selected` stays 0.
            const bool current = EqualsNoCase(engines[i].code, manager->currentEngineID);
            selected = current ? static_cast<int>(i) : selected;
            AddEntry({ engines[i].code, engines[i].label, std::nullopt, std::nullopt, current, Handler(&CarConfiguratorMenuUI::SetEngine, engines[i].code) },
                true);
        }
    }
    EndList(selected, true);
}

// Two sources feed this list. A configurable car takes the colours of its current version, first
// alone and then paired with the second colours of its configurator; another car takes the
// descriptions AppManager has for its id. Without the dictionary the method leaves before
// StartList, so the former list stays.
void CarConfiguratorMenuUI::DisplayColors()
{
    if (!colorDico) {
        return;
    }
    StartList(Mode::COLORS);
    int selected = 0;
    // Counts the elements added, not the colours visited, since EndList needs a place among the
    // elements: if colour 0 has no key, colour 1 becomes element 0.
    int position = 0;
    // The counterpart of Handler for a click that carries two codes, with the same guard against a
    // panel that is gone.
    const auto paintHandler = [self = engine::Ref<CarConfiguratorMenuUI>(this)](std::string principal, std::string secondary) {
        return [self, principal = std::move(principal), secondary = std::move(secondary)] {
            if (auto* panel = self.Get()) {
                panel->SetColor(principal, secondary);
            }
        };
    };
    auto* manager = carConfiguratorManager.Get();

    if (IsConfigurable() && manager) {
        const auto* version = manager->GetCurrentVersion();
        const auto colors = version ? version->colors : std::vector<ConfiguratorImporter::Color> {};
        const auto current = Utils::StringHelper::ToUpper(manager->currentDicoColor);
        const auto& currentSecondary = manager->currentSecondaryDicoColor;
        // Runs parallel to `colors`, with an empty string where no code was found, so that one
        // index i fits both vectors in both passes.
        std::vector<std::string> keys;
        for (const auto& color : colors) {
            keys.push_back(manager->ImporterToColorCode(color.code));
        }

        // Pass 1: one element per single paint of the version.
        for (size_t i = 0; i < colors.size(); ++i) {
            const auto& key = keys[i];
            if (key.empty()) {
                engine::Log::Error("[CarConfiguratorMenuUI] Color code not found for importer color code " + colors[i].code);
                continue;
            }
            engine::Log::Info("[CarConfiguratorMenuUI] Display color " + key);
            const bool isCurrent = current == key;
            // The position follows the principal colour even when a second one is set, while the
            // highlight needs the plain paint. Pass 2 overwrites the position if it meets the
            // actual pair.
            selected = isCurrent ? position : selected;
            AddEntry({ key, colors[i].label, Swatch(key), std::nullopt, isCurrent && currentSecondary.empty(), paintHandler(key, "") }, false);
            ++position;
        }

        // Pass 2: each second colour the model allows, with every paint it goes with.
        for (const auto& secondary : car->configurator->secondaryColors) {
            if (!manager->CheckCarElement(&secondary, true)) {
                continue;
            }
            for (size_t i = 0; i < colors.size(); ++i) {
                const auto& key = keys[i];
                // A pair is dropped when the paint has no key, is listed as incompatible, or the
                // second colour has no code. With three usable paints and one second colour that
                // excludes one of them, this pass adds two elements behind the three single ones.
                if (key.empty() || Contains(secondary.incompatibleColors, key) || secondary.colorCode.empty()) {
                    continue;
                }
                const auto& code = secondary.colorCode;
                const bool exact = manager->currentDicoColor == key && currentSecondary == code;
                if (EqualsNoCase(manager->currentDicoColor, key) && EqualsNoCase(currentSecondary, code)) {
                    selected = position;
                }
                // The id joins both codes without a separator, as SetColor does for the highlight:
                // "AAA" and "BBB" give "AAABBB".
                AddEntry({ key + code, colors[i].label + " / " + PaintName(code), Swatch(key), Swatch(code), exact, paintHandler(key, code) }, false);
                ++position;
            }
        }
    } else if (!IsConfigurable()) {
        auto* app = AppManager::instance();
        const auto paints = app ? app->GetCarColorsDescription(CarId()) : std::vector<std::string> {};
        if (paints.empty()) {
            return;
        }
        const auto current = ToLowerAscii(manager ? manager->currentDicoColor : std::string());
        const auto currentSecondary = ToLowerAscii(manager ? manager->currentSecondaryDicoColor : std::string());
        for (const auto& description : paints) {
            // Skipped before the split, whose first part is read without a check.
            if (description.empty()) {
                continue;
            }
            // A description is one code or two with a slash between: "abc/def" becomes "ABC" and
            // "DEF" and the id "ABCDEF". Further parts are ignored.
            const auto parts = engine::StringUtil::Split(description, "/");
            const auto principal = Utils::StringHelper::ToUpper(parts[0]);
            const auto secondary = parts.size() > 1 ? Utils::StringHelper::ToUpper(parts[1]) : std::string();
            std::string label;
            if (secondary.empty()) {
                engine::Log::Info("[CarConfiguratorMenuUI] Color : " + principal);
                label = PaintName(principal);
            } else {
                label = PaintName(principal) + " / " + PaintName(secondary);
            }
            // Both halves must match, so the plain paint is not current while a second colour is
            // set.
            const bool isCurrent = ToLowerAscii(principal) == current && ToLowerAscii(secondary) == currentSecondary;
            selected = isCurrent ? position : selected;
            std::optional<std::optional<engine::ui::Sprite>> second;
            if (!secondary.empty()) {
                // The assignment sets the outer optional even when Swatch finds nothing, so a pair
                // with an unknown swatch still shows its second icon, with the default sprite.
                second = Swatch(secondary);
            }
            AddEntry({ principal + secondary, label, Swatch(principal), second, isCurrent, paintHandler(principal, secondary) }, false);
            ++position;
        }
    }
    EndList(selected, false);
}

void CarConfiguratorMenuUI::DisplayWheels()
{
    StartList(Mode::WHEELS);
    auto* manager = carConfiguratorManager.Get();
    int selected = 0;
    if (manager && IsConfigurable()) {
        const auto* engine = manager->GetCurrentEngine();
        // False for every code while there is no current engine, which leaves the list empty.
        const auto equipped = [engine](const std::string& code) {
            return engine && std::any_of(engine->equipments.begin(), engine->equipments.end(), [&](const auto& e) { return e.code == code; });
        };
        int position = 0;
        for (const auto& wheel : car->configurator->wheels) {
            // Only the equipment lists decide, and a wheel without conditions never shows.
            const bool allowed = std::any_of(wheel.conditions.begin(), wheel.conditions.end(),
                [&](const ConfigurationCondition& c) { return std::any_of(c.equipment.begin(), c.equipment.end(), equipped); });
            // Conditions are alternatives, and so are the codes within one: with { A, B } and { C
            // }, an engine equipped with C alone lets the wheel through.
            if (!allowed) {
                continue;
            }
            // The offer's label is preferred; the name in the car's own data stands in when the
            // manager finds no offer.
            const auto* offer = manager->GetConfiguratorElementById(wheel.id);
            const bool current = manager->currentWheelsID == wheel.id;
            selected = current ? position : selected;
            AddEntry({ wheel.id, offer ? offer->label : wheel.name, std::nullopt, std::nullopt, current, Handler(&CarConfiguratorMenuUI::SetWheels, wheel.id) },
                false);
            ++position;
        }
    }
    EndList(selected, false);
}

void CarConfiguratorMenuUI::DisplayUpholstery()
{
    StartList(Mode::UPHOLSTERY);
    auto* manager = carConfiguratorManager.Get();
    int selected = 0;
    if (manager && IsConfigurable()) {
        int position = 0;
        for (const auto& upholstery : car->configurator->upholsteries) {
            // The manager's check on the id decides here, not the equipment conditions used for
            // the wheels.
            if (!manager->CheckConfiguratorElement(upholstery.id)) {
                continue;
            }
            const auto* offer = manager->GetConfiguratorElementById(upholstery.id);
            const bool current = manager->currentUpholsteryID == upholstery.id;
            selected = current ? position : selected;
            AddEntry({ upholstery.id, offer ? offer->label : upholstery.name, std::nullopt, std::nullopt, current,
                         Handler(&CarConfiguratorMenuUI::SetUpholstery, upholstery.id) },
                false);
            ++position;
        }
    }
    EndList(selected, false);
    if (manager) {
        // Replaces whatever EndList left in the indicator with the label of the manager's current
        // upholstery. Without a choice, or without an offer for it, the text is emptied, although
        // `selected` may still be 0.
        const auto* offer = manager->currentUpholsteryID.empty() ? nullptr : manager->GetConfiguratorElementById(manager->currentUpholsteryID);
        SetIndicator(offer ? offer->label : std::string());
    }
}

void CarConfiguratorMenuUI::DisplayPacks()
{
    StartList(Mode::PACKS);
    auto* manager = carConfiguratorManager.Get();
    if (manager && IsConfigurable()) {
        for (const auto& pack : car->configurator->packs) {
            const bool available = manager->dontCheckPackInAOC ? manager->CheckCarElement(manager->GetCarElementById(pack.id), true)
                                                               : manager->CheckConfiguratorElement(pack.id);
            if (!available) {
                continue;
            }
            const auto* offer = manager->GetConfiguratorElementById(pack.id);
            // A second filter for an offer that is an equipment of the current engine: its type
            // must be OPTION or PACK and its car element must pass the check. A pack without an
            // offer, or with one stored elsewhere, skips this test.
            if (const auto* equipment = EquipmentOf(manager->GetCurrentEngine(), offer)) {
                const bool optionOrPack = equipment->type == "OPTION" || equipment->type == "PACK";
                if (!optionOrPack || !manager->CheckCarElement(manager->GetCarElementById(equipment->code), true)) {
                    continue;
                }
            }
            AddEntry({ pack.id, offer ? offer->label : pack.name, std::nullopt, std::nullopt, Contains(manager->currentPacksIDs, pack.id),
                         Handler(&CarConfiguratorMenuUI::SwitchPack, pack.id) },
                false);
        }
    }
    // Several packs can be current at once, so there is no single position to move to and the list
    // starts at 0.
    EndList(0, false);
}

// Goes through DisplayModeOf, so a value outside the known sub-menus opens the colours.
void CarConfiguratorMenuUI::DisplaySubMenu(NetworkSyncData::CustomizeSubMenuType subMenu)
{
    switch (DisplayModeOf(subMenu)) {
    case Mode::ENGINE:
        DisplayEngines();
        break;
    case Mode::COLORS:
        DisplayColors();
        break;
    case Mode::WHEELS:
        DisplayWheels();
        break;
    case Mode::UPHOLSTERY:
        DisplayUpholstery();
        break;
    case Mode::PACKS:
        DisplayPacks();
        break;
    }
}

// Rebuilds the list last shown if its main button is still active, else the colours. When a new
// version leaves one set of wheels, wheelsButton goes off and a panel on WHEELS turns to COLORS.
// The answer is only as fresh as the last UpdateMainButtons.
void CarConfiguratorMenuUI::RefreshDisplayedElements()
{
    // Asks for the button's own flag, not its state in the hierarchy, so the answer also holds
    // while the panel is hidden.
    const auto shown = [](const engine::Ref<ConfiguratorEltTextUI>& button) { return button && button->Owner().ActiveSelf(); };
    if (displayMode == Mode::ENGINE && shown(engineButton)) {
        DisplayEngines();
    } else if (displayMode == Mode::WHEELS && shown(wheelsButton)) {
        DisplayWheels();
    } else if (displayMode == Mode::UPHOLSTERY && shown(upholsteryButton)) {
        DisplayUpholstery();
    } else if (displayMode == Mode::PACKS && shown(packButton)) {
        DisplayPacks();
    } else {
        DisplayColors();
    }
}

// ---------------------------------------------------------------------------
// Element handlers
// ---------------------------------------------------------------------------

// The steps every handler ends with, once the manager has the choice:
// the main buttons, the highlights by `refresh`, the analytics event with
// the car id and `value`, and the peer's copy of the configuration.
void CarConfiguratorMenuUI::AfterChoice(const std::string* refresh, AnalyticsEvent event, const std::string& value)
{
    // No list is rebuilt here: `refresh` and `value` can refer to the id held by the clicked
    // element's handler, and a rebuild destroys that element.
    UpdateMainButtons();
    // Null stands for the packs, where several ids may be lit and the manager's list decides;
    // otherwise only elements with the given id are lit.
    if (refresh) {
        UpdateElementsButtons(*refresh);
    } else if (auto* manager = carConfiguratorManager.Get()) {
        UpdateElementsButtons(manager->currentPacksIDs);
    }
    if (auto* analytics = Analytics::instance()) {
        (analytics->*event)(CarId(), value);
    }
    // The callback gets no argument, so the manager must already hold the new choice when
    // AfterChoice is called.
    if (sync.updateCarConfiguration) {
        sync.updateCarConfiguration();
    }
}

void CarConfiguratorMenuUI::SetEngine(const std::string& engineID)
{
    if (auto* manager = carConfiguratorManager.Get()) {
        manager->UpdateEngine(engineID);
        // The event reports the engine the manager holds after the update, while the highlight
        // goes by the id that was clicked.
        AfterChoice(&engineID, &Analytics::AddCarChangeEngineEvent, manager->currentEngineID);
    }
}

void CarConfiguratorMenuUI::SetWheels(const std::string& wheelsID)
{
    // Without a manager the click has no effect: nothing is lit, recorded or sent.
    if (auto* manager = carConfiguratorManager.Get()) {
        manager->UpdateWheels(wheelsID);
        AfterChoice(&wheelsID, &Analytics::AddCarChangeWheelsEvent, wheelsID);
    }
}

void CarConfiguratorMenuUI::SetUpholstery(const std::string& upholsteryID)
{
    if (auto* manager = carConfiguratorManager.Get()) {
        manager->UpdateUpholstery(upholsteryID);
        AfterChoice(&upholsteryID, &Analytics::AddCarChangeUpholsteryEvent, upholsteryID);
    }
}

// Packs are a multiple choice: the highlights follow the whole pack list.
void CarConfiguratorMenuUI::SwitchPack(const std::string& packID)
{
    if (auto* manager = carConfiguratorManager.Get()) {
        // The id does not tell whether the pack goes on or off; currentPacksIDs, read after this
        // call, does.
        manager->UpdatePack(packID);
        AfterChoice(nullptr, &Analytics::AddCarChangeOptionEvent, packID);
    }
}

void CarConfiguratorMenuUI::SetColor(const std::string& principal, const std::string& secondary)
{
    auto* manager = carConfiguratorManager.Get();
    if (!manager) {
        return;
    }
    // Both codes are checked before UpdateColors, so a pair with one unknown half changes nothing.
    // An empty secondary is valid and means a single paint. When both are unknown, the error names
    // the principal.
    const bool principalKnown = colorDico && colorDico->colors.Contains(principal);
    const bool secondaryKnown = secondary.empty() || (colorDico && colorDico->colors.Contains(secondary));
    if (!principalKnown || !secondaryKnown) {
        engine::Log::Error("[CarConfiguratorMenuUI] Color code " + (principalKnown ? secondary : principal) + " not found in dictionnary");
        return;
    }
    manager->UpdateColors(principal, secondary);
    // The pair is written in two forms: "AAABBB" is the element id for the highlight, "AAA/BBB"
    // goes to the analytics. For a single paint both are "AAA".
    const auto pair = principal + secondary;
    AfterChoice(&pair, &Analytics::AddCarChangeColorEvent, secondary.empty() ? principal : principal + "/" + secondary);
    // Written after AfterChoice, whose highlight pass may have put the element's label into the
    // indicator; the names come from what the manager holds after the update.
    SetIndicator(manager->currentSecondaryDicoColor.empty()
            ? PaintName(manager->currentDicoColor)
            : PaintName(manager->currentDicoColor) + " / " + PaintName(manager->currentSecondaryDicoColor));
}

// ---------------------------------------------------------------------------
// Highlights and layout
// ---------------------------------------------------------------------------

void CarConfiguratorMenuUI::UpdatePacksButtons()
{
    // Acts on whatever list is open, so outside the pack list it turns off each element whose id
    // is not a current pack.
    if (auto* manager = carConfiguratorManager.Get()) {
        UpdateElementsButtons(manager->currentPacksIDs);
    }
}

// The indicator changes only when a match has a label, so an id that is not listed turns all
// highlights off but leaves the text as it was.
void CarConfiguratorMenuUI::UpdateElementsButtons(const std::string& id)
{
    for (const auto& ref : currentButtons) {
        auto* elt = ref.Get();
        if (!elt) {
            continue;
        }
        SetHighlight(elt, elt->id == id);
        if (elt->id == id && elt->text) {
            SetIndicator(elt->text->text);
        }
    }
}

// Leaves the indicator alone, because a set of ids names no single choice.
void CarConfiguratorMenuUI::UpdateElementsButtons(const std::vector<std::string>& ids)
{
    for (const auto& ref : currentButtons) {
        if (auto* elt = ref.Get()) {
            SetHighlight(elt, Contains(ids, elt->id));
        }
    }
}

void CarConfiguratorMenuUI::UpdateMainButtons()
{
    const auto show = [](const engine::Ref<ConfiguratorEltTextUI>& button, bool shown) { ShowObject(button ? &button->Owner() : nullptr, shown); };
    const auto interactable = [](const engine::Ref<ConfiguratorEltTextUI>& button, bool on) {
        if (auto* b = button ? button->button.Get() : nullptr) {
            b->interactable = on;
        }
    };
    // A car without a configurator offers paints only. This branch leaves before the manager is
    // asked, so it also works without one.
    if (!IsConfigurable()) {
        show(colorButton, true);
        for (const auto* other : { &engineButton, &wheelsButton, &upholsteryButton, &packButton }) {
            show(*other, false);
        }
        return;
    }
    auto* manager = carConfiguratorManager.Get();
    if (!manager) {
        return;
    }
    // A null version hides the engine, colour and upholstery buttons; wheels and packs go by the
    // manager's counts instead.
    const auto* version = manager->GetCurrentVersion();
    interactable(engineButton, !manager->currentVersionID.empty());
    // Engines and packs show from the first entry on, while wheels, colours and upholstery need at
    // least two: a version with one engine and one colour shows the engine button and hides the
    // colour button.
    show(engineButton, version && !version->engines.empty());
    show(wheelsButton, manager->GetWheelsCount() > 1);
    show(colorButton, version && version->colors.size() > 1);
    show(upholsteryButton, version && version->upholsteries.size() > 1);
    show(packButton, manager->GetOptionsNbInCurrentVersion() > 0);
    // The engine button needs only a version; the other four need an engine as well, so a button
    // can be visible and still not react.
    const bool chosen = !manager->currentVersionID.empty() && !manager->currentEngineID.empty();
    for (const auto* button : { &wheelsButton, &colorButton, &upholsteryButton, &packButton }) {
        interactable(*button, chosen);
    }
    const std::pair<const engine::Ref<ConfiguratorEltTextUI>*, Mode> kinds[] = {
        { &engineButton, Mode::ENGINE },
        { &colorButton, Mode::COLORS },
        { &wheelsButton, Mode::WHEELS },
        { &upholsteryButton, Mode::UPHOLSTERY },
        { &packButton, Mode::PACKS },
    };
    // Lights the button of the current displayMode, even if it is hidden, and turns the others
    // off.
    for (const auto& [button, kind] : kinds) {
        SetHighlight(button->Get(), displayMode == kind);
    }
}

void CarConfiguratorMenuUI::UpdateGridLayout(bool oneColumn)
{
    auto* grid = elementsGridLayout.Get();
    // Outside the headset role the scene's own layout is kept; forceMR applies the headset layout
    // in either role.
    if (!grid || !(HeadsetRole() || forceMR)) {
        return;
    }
    grid->constraint = engine::ui::GridLayoutGroup::Constraint::FixedColumnCount;
    // The engines' text takes one column of 800 units, the icons four of 300 with gaps of 10: 4 *
    // 300 + 3 * 10 = 1230 units across.
    grid->constraintCount = oneColumn ? 1 : 4;
    grid->cellSize = oneColumn ? engine::Vec2 { 800.0f, 180.0f } : engine::Vec2 { 300.0f, 180.0f };
    // The negative gap lets the engine rows overlap, 180 - 40 = 140 units from one to the next;
    // icon rows stand 180 + 165 = 345 apart.
    grid->spacing = oneColumn ? engine::Vec2 { 20.0f, -40.0f } : engine::Vec2 { 10.0f, 165.0f };
}
