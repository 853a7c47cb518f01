// The selection half of the configurator: reading the offer, binding the
// car, the choices, the lookups and checks, the default choices and the
// local price. Applying the configuration to the model and the texture
// streaming are in CarConfiguratorManagerApply.cpp.
#include "Vehicles/CarConfiguratorManager.h"

#include "AppManagement/AppManager.h"
#include "AppManagement/Utils/PriceFormatter.h"
#include "AppManagement/Utils/StringHelper.h"
#include "Vehicles/CarAXSManager.h"
#include "Vehicles/CarAnimated.h"
#include "Vehicles/CarConfigurator.h"
#include "Vehicles/ColorsDictionnary.h"
#include "UI/CarConfiguratorMenuUI.h"
#include "UI/CarOptimizationUI.h"

#include "engine/assets/AssetBundle.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/StringUtil.h"
#include "engine/core/World.h"
#include "engine/platform/MemoryNotifications.h"

#include <algorithm>
#include <fstream>
#include <sstream>

using engine::StringUtil::ToLowerAscii;

namespace {

bool EqualsNoCase(const std::string& a, const std::string& b) { return ToLowerAscii(a) == ToLowerAscii(b); }

// Spelling and case must match exactly here, unlike EqualsNoCase and FindNoCase; ids tested
// against a condition's lists or the chosen packs have to be written the same way on both sides.
bool Contains(const std::vector<std::string>& list, const std::string& value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

// These two types mark equipment that is chosen rather than simply present: ConditionHolds leaves
// them out when its equipmentCanBePack is false, and WheelEquipmentCode accepts no other type.
bool IsOptionOrPack(const ConfiguratorImporter::Equipment& e) { return e.type == "OPTION" || e.type == "PACK"; }

// The version, engine and pack tests of the rule share one shape: an empty
// list passes only while its "unavailable" list is empty too.
bool ListTest(const std::vector<std::string>& allowed, const std::vector<std::string>& unavailable, const std::string& value)
{
    // With no allowed values, a non-empty unavailable list rejects whatever the value is: {} and
    // {"a"} fail for "b" too. With allowed {"a", "b"} and unavailable {"b"}, only "a" passes.
    if (allowed.empty()) {
        return unavailable.empty();
    }
    return Contains(allowed, value) && !Contains(unavailable, value);
}

// The first record in list order wins when codes repeat. The result points into the given vector,
// so it is valid only until that vector changes; null means no match.
template<typename T>
const T* FindNoCase(const std::vector<T>& records, const std::string& code)
{
    for (const auto& r : records) {
        if (EqualsNoCase(r.code, code)) {
            return &r;
        }
    }
    return nullptr;
}

}

// Gives the form in which version ids are stored and compared. GetVersion cleans both the asked id
// and the label, so either a label or an id already cleaned finds the same version.
std::string CarConfiguratorManager::CleanStrToLower(const std::string& str)
{
    // CleanString keeps ASCII letters only (accents stripped), so lowering
    // its result gives the same id as lowering first, "É" included.
    return ToLowerAscii(Utils::StringHelper::CleanString(str));
}

void CarConfiguratorManager::Awake()
{
    // The app always runs (there is no authoring editor): the forced country
    // is only for reading an offer without the application state.
    forcedCountry.clear();
    auto& memory = engine::MemoryNotifications::Of(GetWorld());
    lowMemoryConnection_ = memory.lowMemory.Add(this, [this] { OnLowMemory(); });
    usageConnection_ = memory.usageChanged.Add(this, [](engine::MemoryUsage usage) {
        engine::Log::Info("[CarConfiguratorManager] Memory Usage changed : " + std::string(engine::MemoryUsageName(usage)));
    });
    if (auto* overlay = carOptimizationUI.Get()) {
        overlay->Hide();
    }
}

CarConfiguratorMenuUI* CarConfiguratorManager::Menu()
{
    // Searched on first need and then kept; a search that finds nothing is repeated at the next
    // call, so callers have to accept null.
    if (!carConfiguratorMenuUI) {
        carConfiguratorMenuUI = GetWorld().FindObjectOfType<CarConfiguratorMenuUI>(true);
    }
    return carConfiguratorMenuUI.Get();
}

void CarConfiguratorManager::OnLowMemory()
{
    engine::Log::Error("[CarConfiguratorManager] LOW MEMORY ALERT");
    // The mode is switched on before the assets are released, and nothing in this handler switches
    // it off again.
    lowMemoryMode = true;
    engine::AssetBundle::UnloadUnusedAssets();
}

// ---------------------------------------------------------------------------
// Offer and car
// ---------------------------------------------------------------------------

void CarConfiguratorManager::Init(const std::string& carId, const std::string& forceCountry)
{
    // An offer replaces importerData only after it was read in full. On each early return below,
    // the offer of the previous call stays in place, so a caller cannot take a return from Init as
    // proof that the asked car was loaded.
    std::filesystem::path path;
    // With an application manager the path comes from it alone and forceCountry is not used; the
    // branch below builds the path by hand.
    if (auto* app = AppManager::instance()) {
        path = app->GetConfigFilePath(carId);
    } else {
        std::string id = carId;
        // Every "_dad" is cut from the id, so "abc_dad" with the country "be_fr" reads
        // cars_configs/abc/abc_be_fr.json below the data folder.
        for (size_t at; (at = id.find("_dad")) != std::string::npos;) {
            id.erase(at, 4);
        }
        auto joined = engine::Paths::Join(GetWorld().DataFolder(), { "cars_configs", id, id + "_" + forceCountry + ".json" });
        path = joined ? *joined : std::filesystem::path();
        // Only a two-part value sets the forced country, and the first part is the one kept:
        // "be_fr" gives "be". Any other form leaves the former value.
        if (const auto parts = engine::StringUtil::Split(forceCountry, "_"); parts.size() == 2) {
            forcedCountry = parts[0];
        }
    }
    engine::Log::Info("[CarConfigurationManager] Read car configuration : " + path.string());
    std::error_code ec;
    // The error_code overload turns a file system error into false instead of an exception. A
    // missing file ends here without a log of its own, the path having been logged just above.
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) {
        return;
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    auto offer = in ? ConfiguratorImporter::ReadOffer(text.str(), error) : std::nullopt;
    if (!in) {
        error = "the file cannot be read";
    }
    if (!offer) {
        engine::Log::Error("[CarConfigurationManager] Error while reading car configuration file : " + error);
        return;
    }
    // The move replaces the version lists, so pointers obtained earlier from GetVersion,
    // GetEngine, GetColor or GetConfiguratorElementById must not be used after this.
    importerData = std::move(*offer);
}

void CarConfiguratorManager::SetCar(CarAnimated* newCar)
{
    // All choices are dropped first, also for a null car, so an id of the previous car is never
    // tested against the new one. The offer itself is not touched: Init has to have read the new
    // car's offer before this call for the version match below to use it.
    car = newCar;
    currentVersionID.clear();
    currentEngineID.clear();
    currentWheelsID.clear();
    currentUpholsteryID.clear();
    currentPacksIDs.clear();
    currentDicoColor.clear();
    currentSecondaryDicoColor.clear();
    if (!newCar) {
        return;
    }
    auto* configurator = newCar->configurator.Get();
    if (!configurator) {
        UpdateVersion(newCar->carDefinition);
        return;
    }
    std::string versionId = newCar->carDefinition;
    // The starting version is the first one, in the offer's order, that the model also lists. When
    // the two share none, the car's own definition stays the id.
    for (const auto& version : importerData.versions) {
        const auto id = CleanStrToLower(version.label);
        if (std::any_of(configurator->versionIDs.begin(), configurator->versionIDs.end(), [&](const auto& v) { return CleanStrToLower(v) == id; })) {
            versionId = id;
            break;
        }
    }
    UpdateVersion(versionId);
}

std::vector<std::string> CarConfiguratorManager::GetAvailableVersions(CarAnimated* forCar)
{
    std::vector<std::string> labels;
    auto* configurator = forCar ? forCar->configurator.Get() : nullptr;
    if (!configurator) {
        return labels;
    }
    // Labels have to be shortened before the comparison below, since a longer offer label would
    // not equal the model's id. The fix works on the application's current car, which need not be
    // forCar.
    FixVersion();
    for (const auto& version : importerData.versions) {
        const auto id = CleanStrToLower(version.label);
        if (std::any_of(configurator->versionIDs.begin(), configurator->versionIDs.end(), [&](const auto& v) { return CleanStrToLower(v) == id; })) {
            labels.push_back(version.label);
        }
    }
    return labels;
}

void CarConfiguratorManager::FixVersion()
{
    // Cuts an offer label down to the model id it contains, for cars whose id holds "trovik" and a
    // seat count. For a "5p" car with the id "zen", "Trovik Zen 5 places" becomes "Zen", in the
    // label's own case. Running it again changes nothing: a label without its digit is skipped,
    // and one that kept it is cut to the same text.
    auto* app = AppManager::instance();
    auto* current = app ? app->currentCar.Get() : nullptr;
    auto* configurator = current ? current->configurator.Get() : nullptr;
    if (!configurator || current->carId.find("trovik") == std::string::npos) {
        return;
    }
    const bool fivePlaces = current->carId.find("5p") != std::string::npos;
    const bool sevenPlaces = current->carId.find("7p") != std::string::npos;
    for (auto& version : importerData.versions) {
        const auto lower = ToLowerAscii(version.label);
        const bool qualifies = (fivePlaces && lower.find('5') != std::string::npos) || (sevenPlaces && lower.find('7') != std::string::npos);
        if (!qualifies) {
            continue;
        }
        for (const auto& id : configurator->versionIDs) {
            const auto at = lower.find(ToLowerAscii(id));
            // An empty id would be found at position 0 and cut the label to nothing, hence the
            // test. The first id contained in the label wins, so the order of versionIDs matters
            // when one id is part of another.
            if (!id.empty() && at != std::string::npos) {
                version.label = version.label.substr(at, id.size());
                break;
            }
        }
    }
}

void CarConfiguratorManager::UpdateVersion(const std::string& versionID)
{
    // Only the latest request may survive: an earlier routine still waiting for a car would
    // otherwise apply its older version as well once the car arrives.
    if (updateVersionRoutine.Id() != 0) {
        StopRoutine(updateVersionRoutine);
    }
    updateVersionRoutine = StartRoutine(UpdateVersionRoutine(versionID));
}

// The id is taken by value because the routine can outlive the caller's string while it waits,
// frame after frame, for a car to be set.
engine::Routine CarConfiguratorManager::UpdateVersionRoutine(std::string versionID)
{
    while (!car) {
        co_await engine::EndOfFrame {};
    }
    UpdateVersionInternal(versionID);
}

// ---------------------------------------------------------------------------
// Choices
// ---------------------------------------------------------------------------

bool CarConfiguratorManager::RestoreConfiguration(const LinkedConfiguration& configuration)
{
    if (!car || !car->configurator) {
        engine::Log::Error("[CarConfiguratorManager] No configurable car to restore a configuration on");
        return false;
    }
    // Both refusals come before the first assignment, so a false result leaves the current
    // configuration as it was.
    if (configuration.adminCode != importerData.adminCode || !GetVersion(configuration.versionID)) {
        engine::Log::Error("[CarConfiguratorManager] The configuration is not one of this car's offer: " + configuration.adminCode + " / "
            + configuration.versionID);
        return false;
    }
    // Version and engine must be stored before the wheel search: WheelEquipmentCode looks up
    // currentEngineID among the engines of the current version, and with the old values it would
    // compare against the wrong equipment.
    currentVersionID = CleanStrToLower(configuration.versionID);
    currentEngineID = configuration.engineID;
    currentDicoColor = configuration.colorCode;
    currentSecondaryDicoColor.clear();
    currentUpholsteryID = configuration.upholsteryID;
    currentPacksIDs = configuration.packsIDs;
    // The link names a wheel by its optional equipment only: the wheel that
    // gives that code under the new engine, else the current one while valid.
    if (!configuration.wheelsEquipmentCode.empty()) {
        for (const auto& wheel : car->configurator->wheels) {
            if (WheelEquipmentCode(wheel.id) == configuration.wheelsEquipmentCode) {
                currentWheelsID = wheel.id;
                break;
            }
        }
    }
    // Called directly instead of through UpdateVersion, as the car is known to be there; the
    // accessories below are then switched after the version was applied, not before.
    UpdateVersionInternal(currentVersionID);
    if (auto* accessories = car->carAXSManager.Get()) {
        // An accessory's id is its index in axsList. Each entry with the reference is switched,
        // but only if it has an object and its state differs; accessories the configuration does
        // not name keep their state.
        for (const auto& [reference, on] : configuration.accessories) {
            for (size_t i = 0; i < accessories->axsList.size(); ++i) {
                const int id = static_cast<int>(i);
                if (accessories->axsList[i].reference == reference && accessories->axsList[i].obj && accessories->IsOn(id) != on) {
                    car->ActivateAxs(id, on);
                }
            }
        }
    }
    return true;
}

void CarConfiguratorManager::UpdateEngine(const std::string& engineID)
{
    // The id is stored unchecked, as in the wheel and upholstery setters below.
    // AssignFirstCompatibleElements is the step that replaces an id the offer or the model does
    // not accept.
    currentEngineID = engineID;
    UpdateElements();
}

void CarConfiguratorManager::UpdateWheels(const std::string& wheelsID)
{
    currentWheelsID = wheelsID;
    UpdateElements();
}

void CarConfiguratorManager::UpdateUpholstery(const std::string& upholsteryID)
{
    currentUpholsteryID = upholsteryID;
    UpdateElements();
}

void CarConfiguratorManager::UpdateColors(const std::string& dicoColorCodePrincipal, const std::string& dicoColorCodeSecondary)
{
    // Both colours are recorded before the car is tested, so a choice made without a car is kept,
    // though nothing is applied then.
    currentDicoColor = dicoColorCodePrincipal;
    currentSecondaryDicoColor = dicoColorCodeSecondary;
    if (!car) {
        return;
    }
    if (auto* configurator = car->configurator.Get()) {
        // The packs that come with a secondary colour go when another one is chosen.
        for (const auto& secondary : configurator->secondaryColors) {
            for (const auto& packId : secondary.packIDs) {
                if (secondary.colorCode == dicoColorCodeSecondary) {
                    // A pack is added once at most, and only if the current offer knows it. If
                    // colour A brings P1 and colour B brings P2, choosing B adds P2 and the other
                    // branch drops P1.
                    if (!Contains(currentPacksIDs, packId) && GetConfiguratorElementById(packId)) {
                        currentPacksIDs.push_back(packId);
                    }
                } else {
                    std::erase(currentPacksIDs, packId);
                }
            }
        }
    }
    UpdateElements();
}

void CarConfiguratorManager::UpdatePack(const std::string& id)
{
    // The call is a toggle: the same id given twice adds the pack and takes it out again.
    if (Contains(currentPacksIDs, id)) {
        std::erase(currentPacksIDs, id);
    } else {
        currentPacksIDs.push_back(id);
    }
    // The cast gives null for an unknown id and for an element of another kind, which then has no
    // incompatibilities. With B chosen and listed as incompatible by A, choosing A leaves only A.
    if (const auto* pack = dynamic_cast<const CarPack*>(GetCarElementById(id))) {
        size_t removed = 0;
        for (const auto& other : pack->incompatiblePacks) {
            removed += std::erase(currentPacksIDs, other);
        }
        // The menu is looked up only when another pack was dropped, a change its buttons could not
        // know of from the toggled pack alone.
        if (auto* menu = removed > 0 ? Menu() : nullptr) {
            menu->UpdatePacksButtons();
        }
    }
    UpdateElements();
}

// ---------------------------------------------------------------------------
// Lookups
// ---------------------------------------------------------------------------

const ConfiguratorImporter::Version* CarConfiguratorManager::GetCurrentVersion() const
{
    // No id yet means the first version of the offer, but an id that matches no label gives null
    // and not that default. Callers therefore have to test the result even when the offer has
    // versions.
    if (currentVersionID.empty()) {
        return importerData.versions.empty() ? nullptr : &importerData.versions.front();
    }
    return GetVersion(currentVersionID);
}

const ConfiguratorImporter::Version* CarConfiguratorManager::GetVersion(const std::string& id) const
{
    if (id.empty()) {
        return nullptr;
    }
    const auto key = CleanStrToLower(id);
    for (const auto& version : importerData.versions) {
        if (CleanStrToLower(version.label) == key) {
            return &version;
        }
    }
    return nullptr;
}

const ConfiguratorImporter::Engine* CarConfiguratorManager::GetCurrentEngine()
{
    // This getter can change state: without an engine it fills in the missing or invalid choices
    // first. If that cannot be done, for instance without a configurable car, the id stays empty
    // and the result is null.
    if (currentEngineID.empty()) {
        AssignFirstCompatibleElements();
    }
    return currentEngineID.empty() ? nullptr : GetEngine(currentEngineID);
}

const ConfiguratorImporter::Engine* CarConfiguratorManager::GetEngine(const std::string& id) const
{
    const auto* version = GetCurrentVersion();
    if (!version) {
        return nullptr;
    }
    for (const auto& engine : version->engines) {
        if (engine.code == id) {
            return &engine;
        }
    }
    return nullptr;
}

const ConfiguratorImporter::Color* CarConfiguratorManager::GetColor(const std::string& dicoColorId) const
{
    const auto* version = GetCurrentVersion();
    if (!version) {
        return nullptr;
    }
    // Callers pass the colour dictionary's key, not the offer's code, so it is translated before
    // the exact comparison.
    const auto code = DicoToImporterColorCode(dicoColorId);
    for (const auto& color : version->colors) {
        if (color.code == code) {
            return &color;
        }
    }
    return nullptr;
}

std::string CarConfiguratorManager::DicoToImporterColorCode(const std::string& dicoCode) const
{
    const auto* version = GetCurrentVersion();
    if (!version) {
        return {};
    }
    // A dictionary key contains the offer's code, in any case: the key "te_knv_1" finds the offer
    // colour "KNV" and returns it in the offer's spelling. The first colour that fits wins, and an
    // empty result means that none did.
    const auto key = ToLowerAscii(dicoCode);
    for (const auto& color : version->colors) {
        if (key.find(ToLowerAscii(color.code)) != std::string::npos) {
            return color.code;
        }
    }
    return {};
}

std::string CarConfiguratorManager::ImporterToColorCode(const std::string& importerCode) const
{
    auto* dictionary = GetWorld().FindObjectOfType<ColorsDictionnary>(true);
    if (!dictionary) {
        return {};
    }
    // The reverse of DicoToImporterColorCode: the offer code is searched inside the dictionary's
    // keys, so "KNV" can return "te_knv_1". The first such key wins, and it is returned as the
    // dictionary spells it.
    const auto code = ToLowerAscii(importerCode);
    for (const auto& [key, paint] : dictionary->colors) {
        if (ToLowerAscii(key).find(code) != std::string::npos) {
            return key;
        }
    }
    return {};
}

const CarElementDefinition* CarConfiguratorManager::GetCarElementById(const std::string& id) const
{
    // Searches the model's elements, not the offer, by exact id; secondary colours are found by
    // their colour code. The pointer belongs to the car's configurator, and an id shared by two
    // kinds gives the kind searched first.
    auto* configurator = car ? car->configurator.Get() : nullptr;
    if (!configurator) {
        return nullptr;
    }
    for (const auto& wheel : configurator->wheels) {
        if (wheel.id == id) {
            return &wheel;
        }
    }
    for (const auto& upholstery : configurator->upholsteries) {
        if (upholstery.id == id) {
            return &upholstery;
        }
    }
    for (const auto& secondary : configurator->secondaryColors) {
        if (secondary.colorCode == id) {
            return &secondary;
        }
    }
    for (const auto& pack : configurator->packs) {
        if (pack.id == id) {
            return &pack;
        }
    }
    return nullptr;
}

std::string CarConfiguratorManager::WheelEquipmentCode(const std::string& wheelsID)
{
    const auto* wheel = dynamic_cast<const CarWheel*>(GetCarElementById(wheelsID));
    const auto* engine = GetCurrentEngine();
    if (!wheel || !engine) {
        return {};
    }
    // The first condition with a match decides, and within it the last matching code: the break
    // leaves only the inner loop. If a condition names "A" and "B" and the engine lists both as
    // options, the result is "B".
    for (const auto& condition : wheel->conditions) {
        std::string found;
        for (const auto& code : condition.equipment) {
            for (const auto& equipment : engine->equipments) {
                if (equipment.code == code && IsOptionOrPack(equipment)) {
                    found = code;
                    break;
                }
            }
        }
        if (!found.empty()) {
            return found;
        }
    }
    return {};
}

const ConfiguratorImporter::ImporterClassElement* CarConfiguratorManager::GetConfiguratorElementById(const std::string& id)
{
    // The order of the searches is the rule for a code used by two kinds of records: the earlier
    // kind hides the later one. Changing it would change the record returned, and with it the
    // price GetPrice adds.
    if (const auto* version = GetVersion(id)) {
        return version;
    }
    const auto* version = GetCurrentVersion();
    if (!version) {
        return nullptr;
    }
    if (const auto* engine = FindNoCase(version->engines, id)) {
        return engine;
    }
    if (const auto* wheel = FindNoCase(version->wheels, id)) {
        return wheel;
    }
    if (const auto* engine = GetCurrentEngine()) {
        if (const auto* equipment = FindNoCase(engine->equipments, id)) {
            return equipment;
        }
    }
    // The engine step may have completed the configuration: look again.
    version = GetCurrentVersion();
    if (!version) {
        return nullptr;
    }
    if (const auto* accessory = FindNoCase(version->axs, id)) {
        return accessory;
    }
    if (const auto* upholstery = FindNoCase(version->upholsteries, id)) {
        return upholstery;
    }
    const auto lower = ToLowerAscii(id);
    // Colours are matched by containment, so a dictionary key can be passed as it is, whereas the
    // other records need the whole code, in any case.
    for (const auto& color : version->colors) {
        if (lower.find(ToLowerAscii(color.code)) != std::string::npos) {
            return &color;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Checks
// ---------------------------------------------------------------------------

bool CarConfiguratorManager::CheckConfiguratorElement(const std::string& elt) const
{
    // The const counterpart of GetConfiguratorElementById: it answers without ever completing the
    // configuration, which is why AssignFirstCompatibleElementsUnguarded can call it without
    // recursion.
    if (GetVersion(elt)) {
        return true;
    }
    const auto* version = GetCurrentVersion();
    if (!version) {
        return false;
    }
    if (FindNoCase(version->engines, elt) || FindNoCase(version->wheels, elt)) {
        return true;
    }
    // Without an engine, equipment is not searched and no default is chosen. Equipment that is
    // neither an option nor a pack does not count as an element one can choose.
    if (const auto* engine = currentEngineID.empty() ? nullptr : GetEngine(currentEngineID)) {
        for (const auto& equipment : engine->equipments) {
            if (IsOptionOrPack(equipment) && EqualsNoCase(equipment.code, elt)) {
                return true;
            }
        }
    }
    // Colours need their whole offer code here, so a dictionary key has to go through
    // DicoToImporterColorCode first.
    return FindNoCase(version->axs, elt) || FindNoCase(version->upholsteries, elt) || FindNoCase(version->colors, elt);
}

bool CarConfiguratorManager::CountryMatches(const std::string& entry) const
{
    const auto lower = ToLowerAscii(entry);
    if (auto* app = AppManager::instance(); app && lower == ToLowerAscii(app->GetCountryIsoCode())) {
        return true;
    }
    return !forcedCountry.empty() && lower == ToLowerAscii(forcedCountry);
}

bool CarConfiguratorManager::ConditionHolds(const ConfigurationCondition& c, const ConfiguratorImporter::Engine* engine, bool equipmentCanBePack) const
{
    // The lists are compared exactly with the current ids. RestoreConfiguration and the default
    // choices store the version id cleaned and in lower case, so a condition has to name versions
    // in that form.
    const bool versionOk = ListTest(c.versions, c.unavailableVersions, currentVersionID);
    const bool engineOk = ListTest(c.engines, c.unavailableEngines, currentEngineID);

    bool countryOk = true;
    if (!c.countrySpecific.empty() || !c.unavailableCountries.empty()) {
        // One match among the wanted countries is enough, but a match among the unavailable ones
        // overrules it: with {"FR", "BE"} wanted and {"BE"} unavailable, FR passes while BE and DE
        // fail.
        const auto matches = [this](const auto& list) { return std::any_of(list.begin(), list.end(), [this](const auto& e) { return CountryMatches(e); }); };
        countryOk = (c.countrySpecific.empty() || matches(c.countrySpecific)) && !matches(c.unavailableCountries);
    }

    bool packsOk = true;
    if (!c.packs.empty() || !c.unavailablePacks.empty()) {
        const auto selected = [this](const auto& id) { return Contains(currentPacksIDs, id); };
        // Unlike the countries, every listed pack must be chosen, and a single chosen pack from
        // the unavailable list fails the condition.
        packsOk = std::all_of(c.packs.begin(), c.packs.end(), selected) && std::none_of(c.unavailablePacks.begin(), c.unavailablePacks.end(), selected);
    }

    // An engine code that names no engine of the version has no equipment:
    // required equipment is then missing and unavailable equipment absent.
    bool equipmentOk = true;
    // As long as no engine is chosen, the equipment test is skipped and counts as passed.
    if ((!c.equipment.empty() || !c.unavailableEquipment.empty()) && !currentEngineID.empty()) {
        // With equipmentCanBePack false, an option or pack of the engine counts as absent: it
        // cannot satisfy a required code, nor can it rule the element out through the unavailable
        // list.
        const auto present = [&](const std::string& code) {
            return engine && std::any_of(engine->equipments.begin(), engine->equipments.end(), [&](const auto& e) {
                return e.code == code && (equipmentCanBePack || !IsOptionOrPack(e));
            });
        };
        equipmentOk = std::all_of(c.equipment.begin(), c.equipment.end(), present)
            && std::none_of(c.unavailableEquipment.begin(), c.unavailableEquipment.end(), present);
    }
    return versionOk && engineOk && countryOk && packsOk && equipmentOk;
}

bool CarConfiguratorManager::CheckCarElement(const CarElementDefinition* element, bool equipmentCanBePack) const
{
    if (!element) {
        return false;
    }
    if (element->conditions.empty()) {
        return true;
    }
    const auto* engine = GetEngine(currentEngineID);
    bool available = false;
    // Conditions are alternatives, so one that holds makes the element available, while the tests
    // inside a condition must all pass.
    for (const auto& condition : element->conditions) {
        available = ConditionHolds(condition, engine, equipmentCanBePack) || available;
    }
    return available;
}

int CarConfiguratorManager::GetWheelsCount() const
{
    auto* configurator = car ? car->configurator.Get() : nullptr;
    if (!configurator) {
        return 0;
    }
    // Passing true also counts wheels whose required equipment the engine offers only as an option
    // or pack.
    return static_cast<int>(std::count_if(configurator->wheels.begin(), configurator->wheels.end(), [this](const auto& w) { return CheckCarElement(&w, true); }));
}

int CarConfiguratorManager::GetOptionsNbInCurrentVersion() const
{
    auto* configurator = car ? car->configurator.Get() : nullptr;
    if (!configurator) {
        return 0;
    }
    // A pack counts when the offer knows its id; the model's own conditions for the pack are not
    // consulted.
    return static_cast<int>(std::count_if(configurator->packs.begin(), configurator->packs.end(), [this](const auto& p) { return CheckConfiguratorElement(p.id); }));
}

// ---------------------------------------------------------------------------
// Default choices
// ---------------------------------------------------------------------------

void CarConfiguratorManager::AssignFirstCompatibleElements()
{
    // The function called below dereferences both the car and its configurator, so it must not be
    // reached without this test.
    if (!car || !car->configurator) {
        return;
    }
    AssignFirstCompatibleElementsUnguarded();
}

void CarConfiguratorManager::AssignFirstCompatibleElementsUnguarded()
{
    auto& configurator = *car->configurator;
    // The order of the steps matters: the engine is checked against the version, the default
    // colour is looked up by version id, and the wheels need the engine's equipment. A choice that
    // is still valid is kept at each step.
    if (currentVersionID.empty() && !importerData.versions.empty()) {
        currentVersionID = CleanStrToLower(importerData.versions.front().label);
    }
    // The remaining steps all read the current version; without one they
    // stop, as a failed lookup would.
    const auto* version = GetCurrentVersion();
    if (!version) {
        engine::Log::Error("[CarConfiguratorManager] Exception in AssignFirstCompatibleElements : no offer version for id " + currentVersionID);
        return;
    }

    if ((currentEngineID.empty() || !CheckConfiguratorElement(currentEngineID)) && !version->engines.empty()) {
        currentEngineID = version->engines.front().code;
    }

    // While the app runs the packs stay as chosen, even those the new
    // version or engine does not offer.

    if ((currentDicoColor.empty() || !CheckConfiguratorElement(DicoToImporterColorCode(currentDicoColor))) && !version->colors.empty()) {
        // The model's own default for this version comes first. Otherwise the offer's first colour
        // is translated to a dictionary key, which is empty if the dictionary has no match.
        if (const auto* pair = configurator.defaultColors.Find(currentVersionID)) {
            currentDicoColor = pair->primaryColor;
        } else {
            currentDicoColor = ImporterToColorCode(version->colors.front().code);
        }
    }

    // A secondary colour is optional, so an invalid one is cleared and not replaced. An id the car
    // does not know gives a null element, which CheckCarElement rejects, so it is cleared as well.
    if (!currentSecondaryDicoColor.empty() && !CheckCarElement(GetCarElementById(currentSecondaryDicoColor), true)) {
        currentSecondaryDicoColor.clear();
    }

    if ((currentWheelsID.empty() || !CheckCarElement(GetCarElementById(currentWheelsID), false)) && !configurator.wheels.empty()) {
        // A wheel whose condition names an equipment of the engine comes
        // with it; the last such wheel in the model's order wins.
        bool matched = false;
        if (const auto* engine = currentEngineID.empty() ? nullptr : GetEngine(currentEngineID)) {
            for (const auto& wheel : configurator.wheels) {
                for (const auto& condition : wheel.conditions) {
                    for (const auto& code : condition.equipment) {
                        for (const auto& equipment : engine->equipments) {
                            if (equipment.code == code) {
                                currentWheelsID = wheel.id;
                                matched = true;
                            }
                        }
                    }
                }
            }
        }
        if (!matched) {
            // Without a wheel tied to the engine's equipment, the first one whose conditions hold
            // is taken; if none does, the former id stays.
            for (const auto& wheel : configurator.wheels) {
                if (CheckCarElement(&wheel, false)) {
                    currentWheelsID = wheel.id;
                    break;
                }
            }
        }
    }

    // The new id is a code of the offer, yet the model must have upholsteries too, or the choice
    // is left alone.
    if ((currentUpholsteryID.empty() || !CheckConfiguratorElement(currentUpholsteryID)) && !configurator.upholsteries.empty()
        && !version->upholsteries.empty()) {
        currentUpholsteryID = version->upholsteries.front().code;
    }
}

// ---------------------------------------------------------------------------
// Price
// ---------------------------------------------------------------------------

std::string CarConfiguratorManager::GetPrice()
{
    int64_t total = 0;
    std::string currency = "EUR";
    if (const auto* version = GetCurrentVersion()) {
        total = version->price;
        if (!version->currency.empty()) {
            currency = version->currency;
        }
    }
    // The engine's price is the price of the version with that engine.
    if (const auto* engine = GetCurrentEngine()) {
        // Replaces the version's price instead of adding to it. With a version at 30000, its
        // engine at 32000, a pack at 500 and a colour at 700, the total is 33200.
        total = engine->price;
    }
    const auto add = [&](const std::string& id) {
        // An empty id, or one the offer does not know, adds nothing, so an incomplete
        // configuration still gets a price.
        if (const auto* record = id.empty() ? nullptr : GetConfiguratorElementById(id)) {
            total += record->price;
        }
    };
    // Copied: a lookup may complete the configuration as it goes.
    const auto packs = currentPacksIDs;
    for (const auto& id : packs) {
        add(id);
    }
    add(currentUpholsteryID);
    add(DicoToImporterColorCode(currentDicoColor));
    add(currentWheelsID);
    // The formatter receives the amount with the currency right behind it, as in "33200EUR"; the
    // locale is fixed and does not follow the country of the offer.
    return Utils::PriceFormatter::FormatPrice(std::to_string(total) + currency, "fr-FR");
}
