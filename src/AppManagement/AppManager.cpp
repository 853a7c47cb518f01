// Sections: construction and creation step; document arrival; catalogue
// queries and the segment rule; content folders; settings; headset ids;
// luggage objects; country and language; other operations.
#include "AppManagement/AppManager.h"

#include "UI/ScreenFade.h"
#include "engine/core/StringUtil.h"

#include "AppManagement/Analytics.h"
#include "AppManagement/CarId.h"
#include "AppManagement/JsonHelper.h"
#include "AppManagement/Utils/Application.h"
#include "BootOrganizer/TrunkData.h"
#include "Vehicles/CarAnimated.h"

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/World.h"
#include "engine/platform/UrlOpener.h"

#include <algorithm>

namespace {

std::vector<std::string> Split(const std::string& text, const std::string& separator) { return engine::StringUtil::Split(text, separator); }

// Outside text in a log line: control characters masked, length capped.
std::string Printable(const std::string& s, size_t max = 300)
{
    std::string out = s.substr(0, max);
    for (auto& c : out) {
        // The cast matters: where char is signed, the bytes of non-ASCII UTF-8 text are negative
        // and would all be masked as control characters.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            c = '?';
        }
    }
    // Compares the original length, so a text of exactly max bytes gets no dots, and a cut one
    // comes out three bytes longer than max.
    if (s.size() > max) {
        out += "...";
    }
    return out;
}

// Each search starts again from the beginning, so a match formed by an earlier removal goes too:
// "a_d_dadad" without "_dad" becomes "a_dad", then "a". The text to remove must not be empty, as
// an empty one is found at 0 each time and the loop would not end.
std::string RemoveAll(std::string s, const std::string& what)
{
    for (size_t at; (at = s.find(what)) != std::string::npos;) {
        s.erase(at, what.size());
    }
    return s;
}

// Parentheses are needed: with braces the 1 would be taken as a character of the string, not as a
// count.
const std::string Separator(1, std::filesystem::path::preferred_separator);

}

// Construction and creation step.

AppManager::AppManager()
    : countryInfos(CountryInfo::BuiltInTable())
{
    // Set in the constructor, so it already holds when Awake runs the base step.
    isPersistant = true;
}

void AppManager::Awake()
{
    // The flags are read before the base step, so a copy that removes itself reads them too.
    auto& prefs = GetWorld().GetPrefs();
    // A missing, zero or negative number reads as "not done".
    isWelcomeDone = prefs.GetInt("WelcomeDone", 0) > 0;
    isLanguageChoosen = prefs.GetInt("LanguageChoosen", 0) > 0;
    // The texts the app ships read in the user's language from the first frame, long
    // before a catalogue (which may never come) lets InitLanguage settle the choice.
    currentLanguage = LanguageAtStart(GetWorld());
    Singleton<AppManager>::Awake();
}

// Document arrival.

void AppManager::SetTranslations(const std::string& json)
{
    // Says that the document step is over, not that it succeeded: the flag is set for empty text
    // as well, and when there is no TranslationManager to import into.
    isTranslationsSetted = true;
    if (!json.empty()) {
        if (auto* translations = TranslationManager::instance()) {
            translations->ImportDataFromJSON(json, true);
        }
    }
}

void AppManager::SetColors(const std::string& json)
{
    // Kept as raw text without any check; empty text also counts as arrived.
    colorsInfo = json;
    isColorSetted = true;
}

// Replaces the whole catalogue. countriesNames runs parallel to countries, and currentCountry is
// an index into both, so the two must change together.
void AppManager::SetCountries(std::vector<CountryDescription> countryList)
{
    countriesNames.clear();
    for (auto& country : countryList) {
        countriesNames.push_back(country.name);
    }
    // The move comes after the loop, which still needs the names in countryList.
    countries = std::move(countryList);
    isCountriesSetted = true;
    // Comes last, because it looks the country up by name in the list just filled. A second
    // catalogue therefore settles the current country anew.
    InitLanguage();
}

// Catalogue queries.

const CountryDescription* AppManager::CurrentCountry() const
{
    // Null is returned for an empty catalogue alone. Otherwise the pointer refers into countries,
    // and the next SetCountries invalidates it.
    if (countries.empty()) {
        return nullptr;
    }
    if (currentCountry < 0 || currentCountry >= static_cast<int>(countries.size())) {
        // A region the catalogue does not list leaves the index at -1; the
        // catalogue then still shows its first country rather than nothing.
        engine::Log::Error("[AppManager] Can't find country info : " + std::to_string(currentCountry));
        return &countries.front();
    }
    return &countries[static_cast<size_t>(currentCountry)];
}

bool AppManager::CheckAvailability(DateTime carRelease, int carMinVersion) const
{
    // Time is cut down to whole milliseconds before the comparison. Both limits are inclusive: a
    // car is available at the exact moment of its release, and to an app whose version equals
    // carMinVersion.
    auto now = std::chrono::floor<std::chrono::milliseconds>(GetWorld().GetClock().Now());
    return now >= carRelease && Utils::Application::GetAppVersionInt() >= carMinVersion;
}

// Gives copies in catalogue order, and an empty list without a catalogue. The list is built anew
// at each call, so a car appears as soon as its release time has passed. Callers that keep a
// pointer to an entry must keep the list as well.
std::vector<CarBundleDescription> AppManager::GetCarsFromCurrentCountry() const
{
    std::vector<CarBundleDescription> available;
    if (auto* country = CurrentCountry()) {
        for (auto& car : country->cars) {
            if (CheckAvailability(car.carRelease, car.carMinVersion)) {
                available.push_back(car);
            }
        }
    }
    return available;
}

// Goes through the country's full list, not GetCarsFromCurrentCountry, which leaves out the very
// cars that need a newer app. Release dates play no part. With app version 12, a car asking for 13
// gives true and one asking for 12 does not.
bool AppManager::AnAppUpdateIsAvailable() const
{
    auto* country = CurrentCountry();
    if (!country) {
        return false;
    }
    int appVersion = Utils::Application::GetAppVersionInt();
    return std::any_of(country->cars.begin(), country->cars.end(), [&](const CarBundleDescription& car) { return car.carMinVersion > appVersion; });
}

// The same car id may be listed more than once. With a null link the first entry with that id is
// taken; with a link member, entries where that member has no value are passed over. An empty
// string still counts as a value. The pointer refers into cars, so that list must outlive its use.
const CarBundleDescription* AppManager::FirstEntry(const std::vector<CarBundleDescription>& cars, const std::string& carId,
    std::optional<std::string> CarBundleDescription::*link) const
{
    for (auto& car : cars) {
        if (car.carId == carId && (!link || (car.*link).has_value())) {
            return &car;
        }
    }
    return nullptr;
}

// Reads the handle once and tests the result, so an empty id stands for "no car shown".
std::string AppManager::CurrentCarId() const
{
    auto* car = currentCar.Get();
    return car ? car->carId : std::string();
}

// The name field can hold one text per language, split by "§"; ChooseSegment picks one. An unknown
// or unavailable car gives "".
std::string AppManager::GetCarName(const std::string& carId) const
{
    auto cars = GetCarsFromCurrentCountry();
    auto* entry = FirstEntry(cars, carId);
    return entry ? ChooseSegment(entry->name, "§") : "";
}

std::string AppManager::GetCarDefinition(const std::string& carId) const
{
    auto cars = GetCarsFromCurrentCountry();
    auto* entry = FirstEntry(cars, carId);
    return entry ? entry->definition : "";
}

std::vector<std::string> AppManager::GetCarColorsDescription(const std::string& carId) const
{
    auto cars = GetCarsFromCurrentCountry();
    auto* entry = FirstEntry(cars, carId);
    return entry ? entry->colors : std::vector<std::string> {};
}

bool AppManager::IsCarConfigurable() const
{
    return currentCar ? IsCarConfigurable(CurrentCarId()) : false;
}

// A car that is not yet released, or that needs a newer app, is missing from the list and so
// counts as not configurable.
bool AppManager::IsCarConfigurable(const std::string& carId) const
{
    auto cars = GetCarsFromCurrentCountry();
    auto* entry = FirstEntry(cars, carId);
    return entry && entry->configurable;
}

// Passing link to FirstEntry is what allows the dereference below: an entry that comes back has a
// value there. The link must therefore not be null, since a null one would turn that filter off.
std::string AppManager::LinkOf(const std::string& carId, std::optional<std::string> CarBundleDescription::*link) const
{
    auto cars = GetCarsFromCurrentCountry();
    auto* entry = FirstEntry(cars, carId, link);
    return entry ? ExtractLink(*(entry->*link)) : "";
}

// NOTE: the forms without a car id give "" while no car is shown, rather than
// failing on the missing car.
std::string AppManager::GetCarProductUri() const { return currentCar ? GetCarProductUri(CurrentCarId()) : ""; }
std::string AppManager::GetCarProductUri(const std::string& carId) const { return LinkOf(carId, &CarBundleDescription::productUri); }
std::string AppManager::GetCarModelUri() const { return currentCar ? GetCarModelUri(CurrentCarId()) : ""; }
std::string AppManager::GetCarModelUri(const std::string& carId) const { return LinkOf(carId, &CarBundleDescription::modelUri); }
std::string AppManager::GetBuyPassLink() const { return currentCar ? GetBuyPassLink(CurrentCarId()) : ""; }
std::string AppManager::GetBuyPassLink(const std::string& carId) const { return LinkOf(carId, &CarBundleDescription::buyPassUri); }
std::string AppManager::GetTryLink() const { return currentCar ? GetTryLink(CurrentCarId()) : ""; }
std::string AppManager::GetTryLink(const std::string& carId) const { return LinkOf(carId, &CarBundleDescription::tryUri); }
std::string AppManager::GetStayInfoLink() const { return currentCar ? GetStayInfoLink(CurrentCarId()) : ""; }
std::string AppManager::GetStayInfoLink(const std::string& carId) const { return LinkOf(carId, &CarBundleDescription::stayInformedUri); }
std::string AppManager::GetDiscoverMoreText() const { return currentCar ? GetDiscoverMoreText(CurrentCarId()) : ""; }

std::string AppManager::GetDiscoverMoreText(const std::string& carId) const
{
    auto cars = GetCarsFromCurrentCountry();
    // Filters on the buy-pass link so the text comes from the same entry that GetBuyPassLink uses,
    // even when the car is listed several times. The tag is returned as it is, without a choice by
    // language.
    auto* entry = FirstEntry(cars, carId, &CarBundleDescription::buyPassUri);
    return entry ? entry->discoverMoreTextTag : "";
}

std::string AppManager::ExtractLink(const std::string& linkStr) const { return ChooseSegment(linkStr, "$"); }

// Picks the text for the current language out of "code|text" segments. Split at "$", "fr|A$en|B"
// gives B for en, and A, the first pair, for de. In "fr|A$B", fr gives A because the match comes
// first, while de gives B, the bare text. Segments with three or more parts are ignored, and "" is
// returned when nothing fits.
std::string AppManager::ChooseSegment(const std::string& field, const std::string& separator) const
{
    std::string language = GetLanguageCode();
    std::string fallback;
    for (auto& segment : Split(field, separator)) {
        auto parts = Split(segment, "|");
        if (parts.size() == 1) {
            return segment; // a bare text wins at once
        }
        if (parts.size() == 2) {
            if (fallback.empty()) {
                fallback = parts[1];
            }
            // Only the segment's code is lowered, so the comparison relies on GetLanguageCode
            // giving lower case.
            if (engine::StringUtil::ToLowerAscii(parts[0]) == language) {
                return parts[1];
            }
        }
    }
    return fallback;
}

// Content folders.

std::filesystem::path AppManager::RootFolder() const { return GetWorld().DataFolder(); }
// The join result is used without a test because the folder name is a fixed literal; a name built
// from outside text needs the test that GetConfigFilePath makes.
std::filesystem::path AppManager::BundlesFolder() const { return *engine::Paths::Join(RootFolder(), { "bundles" }); }
std::filesystem::path AppManager::ImagesFolder() const { return *engine::Paths::Join(RootFolder(), { "images" }); }

std::filesystem::path AppManager::ConfigsFolder() const
{
    // Both conditions are needed, so a stage preference left on in the data folder has no effect
    // outside a development build.
    return *engine::Paths::Join(RootFolder(), { isDevBuild && UseStageConfigs() ? "cars_configs_stg" : "cars_configs" });
}

bool AppManager::UseStageConfigs() const { return GetWorld().GetPrefs().GetInt("UseStageConfigs", 0) > 0; }
void AppManager::SetUseStageConfigs(bool useStage) { GetWorld().GetPrefs().SetInt("UseStageConfigs", useStage ? 1 : 0); }

// Builds the path below the configs folder. For "abc_dad" with country code FR and language code
// fr it gives folder abc and file abc_FR_fr.json: cars with and without the "_dad" mark share one
// config. When the country has no info its part is empty, as in abc__fr.json. A refused id gives
// "".
std::string AppManager::GetConfigFileShortPath(const std::string& carId) const
{
    if (!CarId::Check(carId, "AppManager")) {
        return "";
    }
    std::string id = RemoveAll(carId, "_dad");
    // "_dad" alone, or ids like "._dad.", leave nothing usable once stripped.
    if (!CarId::Check(id, "AppManager")) {
        return "";
    }
    return id + Separator + id + "_" + GetCountryIsoCode() + "_" + GetLanguageCode() + ".json";
}

std::filesystem::path AppManager::GetConfigFilePath(const std::string& carId) const
{
    std::string shortPath = GetConfigFileShortPath(carId);
    if (shortPath.empty()) {
        return {};
    }
    // The file name carries the country and language codes, which come from
    // built-in tables; the join checks every segment all the same.
    auto path = engine::Paths::JoinRelative(ConfigsFolder(), shortPath);
    // A join that is refused gives an empty path, the same answer as a refused id, so callers have
    // one case to test.
    return path ? *path : std::filesystem::path();
}

// Settings.

bool AppManager::ARWarningDisplayed() const { return GetWorld().GetPrefs().GetInt("ARWarning", 0) > 0; }
void AppManager::SetARWarningDisplayed(bool displayed) { GetWorld().GetPrefs().SetInt("ARWarning", displayed ? 1 : 0); }
// The default is 1, so music is on until the user turns it off; the other switches here start off.
bool AppManager::IsMusicActivated() const { return GetWorld().GetPrefs().GetInt("Music", 1) > 0; }
void AppManager::SetMusicActivated(bool music) { GetWorld().GetPrefs().SetInt("Music", music ? 1 : 0); }
bool AppManager::IsDepthActivated() const { return GetWorld().GetPrefs().GetInt("DepthState", 0) > 0; }
void AppManager::SetDepthActivated(bool depth) { GetWorld().GetPrefs().SetInt("DepthState", depth ? 1 : 0); }
// One preference per car, named by the id followed by "_version"; a car with nothing stored reads
// as version 0. The setter below must build the same key.
int AppManager::CarVersionStored(const std::string& carId) const { return GetWorld().GetPrefs().GetInt(carId + "_version", 0); }
void AppManager::SetCarVersionStored(const std::string& carId, int version) { GetWorld().GetPrefs().SetInt(carId + "_version", version); }

// Updates the field and the preference together: the field was read in Awake and would otherwise
// stay false until the next start.
void AppManager::SetWelcomeDone()
{
    isWelcomeDone = true;
    GetWorld().GetPrefs().SetInt("WelcomeDone", 1);
}

// Headset ids.

bool AppManager::IsValidHeadsetId(std::string_view id)
{
    // The limit is inclusive, and counts bytes.
    if (id.empty() || id.size() > MaxHeadsetIdLength) {
        return false;
    }
    // Plain ASCII ranges keep the answer independent of the locale. The ";" that separates ids in
    // the stored list is not among the accepted characters, so a valid id cannot split into two
    // when read back.
    return std::all_of(id.begin(), id.end(), [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
    });
}

namespace {

// The callers report Malformed and ListFull in the log; PassedOver stays silent, as it is an
// ordinary result.
enum class HeadsetIdVerdict { Taken, PassedOver, Malformed, ListFull };

// The one rule for the list of headset ids, kept when ids are added and
// again when the list is read back from the preferences, which anyone with
// the data folder can edit: an empty id or one already listed is passed
// over, a malformed one is refused, and the list holds at most MaxHeadsetIds.
HeadsetIdVerdict TakeHeadsetId(std::vector<std::string>& list, const std::string& id)
{
    // Comes before the other tests, so the empty piece that a closing ";" can leave is not
    // reported as malformed, and an id already listed is not reported as refused when the list is
    // full.
    if (id.empty() || std::find(list.begin(), list.end(), id) != list.end()) {
        return HeadsetIdVerdict::PassedOver;
    }
    if (!AppManager::IsValidHeadsetId(id)) {
        return HeadsetIdVerdict::Malformed;
    }
    // Tested after the form of the id, so an id reported as ListFull is known to be well formed.
    if (list.size() >= AppManager::MaxHeadsetIds) {
        return HeadsetIdVerdict::ListFull;
    }
    list.push_back(id);
    return HeadsetIdVerdict::Taken;
}

}

// Rebuilds the list from the preference at each call, in stored order. Dropped ids are left out of
// the result but stay in the preference until the next SaveMRHeadsetIDs.
std::vector<std::string> AppManager::GetMRRelayHeadsetIDs() const
{
    std::vector<std::string> list;
    std::string dropped;
    size_t droppedCount = 0;
    for (auto& id : Split(GetWorld().GetPrefs().GetString("HeadsetID", ""), ";")) {
        const auto verdict = TakeHeadsetId(list, id);
        if (verdict == HeadsetIdVerdict::Malformed || verdict == HeadsetIdVerdict::ListFull) {
            // The counter is tested before it is raised, so the first id gets no ";" before it and
            // later ones do.
            dropped += (droppedCount++ ? ";" : "") + id;
        }
    }
    // One line however many: the list is read each time a screen shows it.
    if (droppedCount > 0) {
        engine::Log::Error("[AppManager] Dropped " + std::to_string(droppedCount) + " stored Headset ids (malformed, or past the cap of "
            + std::to_string(MaxHeadsetIds) + ") : " + Printable(dropped));
    }
    return list;
}

// Adds to the list as read back and filtered. The result is saved even when no id was taken, so
// stored ids that were dropped disappear and updatedHeadsetMRRelayID fires each time.
void AppManager::AddMRHeadsetIDs(const std::string& idsToAdd)
{
    engine::Log::Info("[AppManager] Add Headset ids : " + Printable(idsToAdd));
    auto list = GetMRRelayHeadsetIDs();
    for (auto& id : Split(idsToAdd, ";")) {
        switch (TakeHeadsetId(list, id)) {
        case HeadsetIdVerdict::Taken:
            // Logged without Printable: a taken id has passed IsValidHeadsetId, so it has no
            // control characters and a bounded length.
            engine::Log::Info("[AppManager] Add Headset id : " + id);
            break;
        case HeadsetIdVerdict::Malformed:
            engine::Log::Error("[AppManager] Refused Headset id : " + Printable(id, MaxHeadsetIdLength));
            break;
        case HeadsetIdVerdict::ListFull:
            engine::Log::Error("[AppManager] Headset id list full (" + std::to_string(MaxHeadsetIds) + "), not added : " + id);
            break;
        case HeadsetIdVerdict::PassedOver:
            break;
        }
    }
    SaveMRHeadsetIDs(list);
}

void AppManager::SaveMRHeadsetIDs(const std::vector<std::string>& idsList)
{
    std::string text;
    for (auto& id : idsList) {
        if (!id.empty()) {
            // Every id is followed by a separator, so "a" and "b" are stored as "a;b;"; the reader
            // passes over an empty piece at the end. The form of the ids is not tested here but
            // when the list is read.
            text += id + ";";
        }
    }
    engine::Log::Info("[AppManager] Save Headset ids : " + Printable(text, 4096));
    GetWorld().GetPrefs().SetString("HeadsetID", text);
    // Fired after the preference is written, so a listener that reads the list again gets the new
    // one.
    updatedHeadsetMRRelayID.Invoke();
}

// The list holds no duplicates, so erasing one match is enough. An unknown id still leads to a
// save, and with it to the event.
void AppManager::RemoveMRHeadsetID(const std::string& id)
{
    auto list = GetMRRelayHeadsetIDs();
    engine::Log::Info("[AppManager] Remove Headset id : " + Printable(id));
    if (auto it = std::find(list.begin(), list.end(), id); it != list.end()) {
        list.erase(it);
    }
    SaveMRHeadsetIDs(list);
}

// Luggage objects.

std::vector<TrunkUserObject> AppManager::GetTrunkUserObjects() const
{
    std::vector<TrunkUserObject> objects;
    std::string stored = GetWorld().GetPrefs().GetString("TrunkUserObjects", "");
    if (!stored.empty()) {
        // Unreadable stored text gives the built-in objects alone.
        if (auto read = JsonHelper::FromJson<TrunkUserObject>(stored)) {
            objects = std::move(*read);
        }
    }
    // The built-in objects follow the user's own ones. Without a TrunkData the own objects are
    // returned alone.
    if (auto* data = TrunkData::instance()) {
        objects.insert(objects.end(), data->defaultTrunkUserObjects.begin(), data->defaultTrunkUserObjects.end());
    }
    return objects;
}

// Stores the objects that are not marked isTemplate. GetTrunkUserObjects appends the built-in list
// at each read, so a built-in object stored here as well would come back twice.
void AppManager::SaveTrunkUserObjects(const std::vector<TrunkUserObject>& objects)
{
    std::vector<TrunkUserObject> own;
    std::copy_if(objects.begin(), objects.end(), std::back_inserter(own), [](const TrunkUserObject& o) { return !o.isTemplate; });
    try {
        GetWorld().GetPrefs().SetString("TrunkUserObjects", JsonHelper::ToJson(own));
    } catch (const nlohmann::ordered_json::exception&) {
        // A name that is not valid UTF-8 cannot be written; the stored list stays as it was.
    }
}

// Country and language.

int AppManager::GetCountryId(const std::string& countryName) const
{
    // Case is ignored for ASCII letters alone; an accented letter must match byte for byte. The
    // first match wins, and -1 means that the catalogue does not list the country.
    std::string wanted = engine::StringUtil::ToLowerAscii(countryName);
    for (size_t i = 0; i < countriesNames.size(); ++i) {
        if (engine::StringUtil::ToLowerAscii(countriesNames[i]) == wanted) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Pushes the language one way, from this object to the translations; without a TranslationManager
// it does nothing.
void AppManager::ApplyLanguageToTranslationManager() const
{
    if (auto* translations = TranslationManager::instance()) {
        translations->SetLanguage(currentLanguage);
    }
}

// Settles country and language once the country names are known. Without a stored choice both come
// from the device. With one, the stored country is looked up and the stored language restored; if
// the catalogue does not list that country, the country comes from the device while the language
// stays the stored one.
void AppManager::InitLanguage()
{
    auto& prefs = GetWorld().GetPrefs();
    if (!isLanguageChoosen) {
        AutoSelectRegionals();
        AutoSelectLanguage();
        ApplyLanguageToTranslationManager();
        return;
    }
    // The country is stored by name, since its index can differ from one catalogue to the next.
    currentCountry = GetCountryId(prefs.GetString("Country", defaultCountryName));
    if (currentCountry == -1) {
        AutoSelectRegionals();
        // Clears the field alone. The preference keeps its value, so the next start tries the
        // stored choice again.
        isLanguageChoosen = false;
    }
    currentLanguage = StoredLanguage(prefs);
    // Applied here too, so the stored language is in force whichever of the
    // catalogue and the showroom's start comes first.
    ApplyLanguageToTranslationManager();
}

// The names on the right must match the catalogue's country names, ASCII case aside, because
// GetCountryId looks them up there.
std::string AppManager::CountryOfRegion(const std::string& region)
{
    static const std::map<std::string, std::string> table {
        { "AT", "AUSTRIA" }, { "BE", "BELGIUM" }, { "BG", "BULGARIA" }, { "CH", "SWITZERLAND" },
        { "CZ", "CZECH-REPUBLIC" }, { "DE", "GERMANY" }, { "DK", "DENMARK" }, { "DZ", "ALGERIA" },
        { "ES", "SPAIN" }, { "FI", "FINLAND" }, { "FR", "FRANCE" }, { "GB", "UNITED-KINGDOM" },
        { "HR", "CROATIA" }, { "HU", "HUNGARY" }, { "IL", "ISRAEL" }, { "IT", "ITALY" },
        { "MA", "MOROCCO" }, { "NL", "NETHERLANDS" }, { "NO", "NORWAY" }, { "PL", "POLAND" },
        { "PT", "PORTUGAL" }, { "RO", "ROMANIA" }, { "SE", "SWEDEN" }, { "SI", "SLOVENIA" },
        { "SK", "SLOVAKIA" }, { "TR", "TURKEY" }, { "UK", "UNITED-KINGDOM" }, { "IE", "IRELAND" },
    };
    // The lookup is exact, so the region must come in upper case. An unlisted region, or the empty
    // one that stands for a missing locale, gives FRANCE.
    auto it = table.find(region);
    return it == table.end() ? "FRANCE" : it->second;
}

TranslationManager::Language AppManager::LanguageOfSystemLanguage(engine::SystemLanguage language)
{
    using S = engine::SystemLanguage;
    using L = TranslationManager::Language;
    switch (language) {
    case S::Arabic: return L::Arabic;
    case S::Bulgarian: return L::Bulgarian;
    case S::Czech: return L::Czech;
    case S::Dutch: return L::Dutch;
    case S::English: return L::English;
    case S::French: return L::French;
    case S::German: return L::German;
    case S::Greek: return L::Greek;
    case S::Hebrew: return L::Hebrew;
    case S::Hungarian: return L::Hungarian;
    case S::Italian: return L::Italian;
    case S::Polish: return L::Polish;
    case S::Portuguese: return L::Portuguese;
    case S::Romanian: return L::Romanian;
    case S::SerboCroatian: return L::Croatian;
    case S::Slovak: return L::Slovak;
    case S::Slovenian: return L::Slovenian;
    case S::Spanish: return L::Spanish;
    case S::Turkish: return L::Turkish;
    // Covers Unknown too, which the callers pass when the world has no DeviceLocale, as well as
    // system languages without a counterpart above.
    default: return L::English;
    }
}

void AppManager::AutoSelectRegionals()
{
    engine::Log::Info("[AppManager] Autoselect regional settings");
    currentCountry = 0;
    auto* locale = GetWorld().GetService<engine::DeviceLocale>();
    std::string region = locale ? locale->Region() : "";
    // Goes from region to country name to index: "DE" becomes "GERMANY", then its place in
    // countriesNames. The result is -1 when the catalogue does not list that country.
    currentCountry = GetCountryId(CountryOfRegion(region));
}

// The number comes from the preferences and may be anything, so its range is tested before the
// cast; a value outside it gives English. A missing entry reads as 0, the first language of the
// enumeration's range.
TranslationManager::Language AppManager::StoredLanguage(const engine::Prefs& prefs)
{
    int stored = prefs.GetInt("Language", 0);
    return (stored >= TranslationManager::NbLanguage || stored < 0) ? TranslationManager::English : static_cast<TranslationManager::Language>(stored);
}

// Needs a world but no AppManager and no catalogue, which is why Awake can use it. It reads the
// preference directly and leaves the country aside, as no country names are known yet.
TranslationManager::Language AppManager::LanguageAtStart(engine::World& world)
{
    auto& prefs = world.GetPrefs();
    if (prefs.GetInt("LanguageChoosen", 0) > 0) {
        return StoredLanguage(prefs);
    }
    auto* locale = world.GetService<engine::DeviceLocale>();
    return LanguageOfSystemLanguage(locale ? locale->Language() : engine::SystemLanguage::Unknown);
}

// Sets the field and stores nothing, so the app follows the device language at each start until
// UpdateLanguagesSettings records a choice.
void AppManager::AutoSelectLanguage()
{
    auto* locale = GetWorld().GetService<engine::DeviceLocale>();
    currentLanguage = LanguageOfSystemLanguage(locale ? locale->Language() : engine::SystemLanguage::Unknown);
}

void AppManager::UpdateLanguagesSettings(int language, int country)
{
    // The screens pass indexes; one outside the tables would store a name that does not exist.
    if (country < 0 || country >= static_cast<int>(countriesNames.size())) {
        engine::Log::Error("[AppManager] Can't find country info : " + std::to_string(country));
        return;
    }
    if (language < 0 || language >= TranslationManager::NbLanguage) {
        engine::Log::Error("[AppManager] Unknown language : " + std::to_string(language));
        return;
    }
    // Both indexes have been tested by now, so a refused call leaves preferences and fields as
    // they were.
    auto& prefs = GetWorld().GetPrefs();
    isLanguageChoosen = true;
    prefs.SetInt("LanguageChoosen", 1);
    prefs.SetInt("Language", language);
    prefs.SetString("Country", countriesNames[static_cast<size_t>(country)]);
    currentCountry = country;
    currentLanguage = static_cast<TranslationManager::Language>(language);
    // Reported after the fields are set, because GetCountryIsoCode reads currentCountry and would
    // otherwise send the former country.
    if (auto* analytics = Analytics::instance()) {
        analytics->AddRegionalsEvent(GetCountryIsoCode(), std::string(TranslationManager::LanguageName(currentLanguage)));
    }
}

// Unlike CurrentCountry it does not fall back to the first country: with the index at -1 the
// catalogue still shows cars, while this gives null and the ISO code is empty. The table is
// searched with the name in lower case.
const CountryInfo* AppManager::CurrentCountryInfo() const
{
    if (currentCountry < 0 || currentCountry >= static_cast<int>(countriesNames.size())) {
        return nullptr;
    }
    auto it = countryInfos.find(engine::StringUtil::ToLowerAscii(countriesNames[static_cast<size_t>(currentCountry)]));
    return it == countryInfos.end() ? nullptr : &it->second;
}

std::string AppManager::GetCountryIsoCode() const
{
    auto* info = CurrentCountryInfo();
    return info ? info->IsoCode : "";
}

// Gives the code used in config file names and for choosing segments. It starts from the built-in
// code, prefers the one in the loaded translations for the same language, then keeps it only if
// the current country lists it. Otherwise the country's first code is used: "el" in a country
// listing "nl" and "fr" gives "nl". Without country info the code is returned unfiltered.
std::string AppManager::GetLanguageCode() const
{
    std::string code = TranslationManager::GetLanguageInfo(currentLanguage).Bcp47Code;
    if (auto* translations = TranslationManager::instance()) {
        if (auto it = translations->languageTranslations.find(currentLanguage); it != translations->languageTranslations.end()) {
            code = it->second.Bcp47Code;
        }
    }
    auto* info = CurrentCountryInfo();
    if (!info) {
        return code;
    }
    if (std::find(info->LanguagesCodes.begin(), info->LanguagesCodes.end(), code) != info->LanguagesCodes.end()) {
        return code;
    }
    // A country that lists no codes gives "", even though the language has a code of its own.
    return info->LanguagesCodes.empty() ? "" : info->LanguagesCodes.front();
}

std::vector<std::string> AppManager::GetLanguagesCode() const
{
    auto* info = CurrentCountryInfo();
    return info ? info->LanguagesCodes : std::vector<std::string> {};
}

std::string AppManager::GetCountryNameInNativeLanguage() const
{
    auto* info = CurrentCountryInfo();
    return info ? info->NativeName : "";
}

// Searches the country table, not the catalogue, so it also answers for countries that the
// catalogue does not list. ASCII case is ignored, and an unknown name gives "".
std::string AppManager::GetCountryNameInNativeLanguage(const std::string& countryName) const
{
    auto it = countryInfos.find(engine::StringUtil::ToLowerAscii(countryName));
    return it == countryInfos.end() ? "" : it->second.NativeName;
}

// Other operations.

void AppManager::OpenURL(const std::string& url)
{
    // The event is sent before the link is opened, and also when no opener is registered, so it
    // counts requests rather than opened pages.
    if (auto* analytics = Analytics::instance()) {
        auto* car = currentCar.Get();
        analytics->AddOpenUrlEvent(car ? car->carName : "", url);
    }
    if (auto* opener = GetWorld().GetService<engine::UrlOpener>()) {
        opener->OpenURL(url);
    } else {
        engine::Log::Error("[AppManager] No link opener on this platform");
    }
}

void AppManager::GoToScene(const std::string& scene)
{
    // The routine takes its own copy of the name: the caller's string may not outlive the fade.
    StartRoutine(GoToSceneRoutine(scene));
}

engine::Routine AppManager::GoToSceneRoutine(std::string scene)
{
    // Without a ScreenFade the load is requested at once, with no wait.
    if (auto* fade = GetWorld().FindObjectOfType<ScreenFade>()) {
        fade->FadeOut(0.0f);
        // Holds the load back until the fade has had its time. The fade pointer is not used after
        // this wait, during which the object could be destroyed.
        co_await engine::RealSeconds { fade->fadeTime };
    }
    GetWorld().Scenes().LoadSceneAsync(scene);
}

// Static shortcut for code that has no manager at hand; null stands both for "no manager" and for
// "no car shown".
CarAnimated* AppManager::CurrentCarOfApp()
{
    AppManager* app = instance();
    return app ? app->currentCar.Get() : nullptr;
}

// Without a manager the list is empty, so the built-in objects are missing as well.
std::vector<TrunkUserObject> AppManager::TrunkUserObjectsOfApp()
{
    const AppManager* app = instance();
    return app ? app->GetTrunkUserObjects() : std::vector<TrunkUserObject> {};
}
