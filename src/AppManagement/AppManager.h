#pragma once

#include "AppManagement/CountryInfo.h"
#include "AppManagement/Singleton.h"
#include "AppManagement/TranslationManager.h"
#include "BootOrganizer/TrunkUserObject.h"
#include "Vehicles/Content/CountryArray.h"

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/platform/DeviceLocale.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

class CarAnimated;

namespace engine {
class Prefs;
class SceneObject;
class World;
}

// The application's state for the whole run. It lives in the first scene as
// a persistent manager, so it survives every scene load and the copy that a
// reloaded first scene brings removes itself.
//
// It keeps the small settings stored between runs, receives the three
// start-up documents (translations, paints, catalogue), answers every
// question about the catalogue of the current country, picks and stores
// the country and the language, builds the local content paths, and keeps
// the known headset ids and the user's luggage objects. It also holds the
// few scene objects many components read: the current car, the content
// root and the camera the user looks through.
class AppManager : public Singleton<AppManager> {
public:
    using UpdatedHeadsetMRRelayID = engine::Event<>;

    AppManager();

    // Headset ids: the longest id and the most ids kept; longer or more are refused.
    static constexpr size_t MaxHeadsetIdLength = 64;
    static constexpr size_t MaxHeadsetIds = 32;
    static bool IsValidHeadsetId(std::string_view id);

    // Document arrival (translations, then paints, then the catalogue).
    void SetTranslations(const std::string& json);
    void SetColors(const std::string& json);
    const std::string& GetColorsInfo() const { return colorsInfo; }
    void SetCountries(std::vector<CountryDescription> countryList);
    bool TranslationsSetted() const { return isTranslationsSetted; }
    bool ColorsSetted() const { return isColorSetted; }
    bool CountriesSetted() const { return isCountriesSetted; }
    int NbCountries() const { return static_cast<int>(countries.size()); }
    const std::vector<std::string>& CountriesList() const { return countriesNames; }

    // Catalogue of the current country. Without a catalogue every query gives
    // nothing; a current country that is not one of it reads country 0.
    std::vector<CarBundleDescription> GetCarsFromCurrentCountry() const;
    bool CheckAvailability(DateTime carRelease, int carMinVersion) const;
    bool AnAppUpdateIsAvailable() const;
    std::string GetCarName(const std::string& carId) const;
    std::string GetCarDefinition(const std::string& carId) const;
    std::vector<std::string> GetCarColorsDescription(const std::string& carId) const;
    bool IsCarConfigurable() const;
    bool IsCarConfigurable(const std::string& carId) const;
    std::string GetCarProductUri() const;
    std::string GetCarProductUri(const std::string& carId) const;
    std::string GetCarModelUri() const;
    std::string GetCarModelUri(const std::string& carId) const;
    std::string GetBuyPassLink() const;
    std::string GetBuyPassLink(const std::string& carId) const;
    std::string GetTryLink() const;
    std::string GetTryLink(const std::string& carId) const;
    std::string GetStayInfoLink() const;
    std::string GetStayInfoLink(const std::string& carId) const;
    std::string GetDiscoverMoreText() const;
    std::string GetDiscoverMoreText(const std::string& carId) const;
    // The text of the current language from a "$"-separated link list.
    std::string ExtractLink(const std::string& linkStr) const;
    // The same rule for any separator ("§" for names).
    std::string ChooseSegment(const std::string& field, const std::string& separator) const;

    // Content folders, under the data folder.
    std::filesystem::path RootFolder() const;
    std::filesystem::path BundlesFolder() const;
    std::filesystem::path ImagesFolder() const;
    std::filesystem::path ConfigsFolder() const;
    bool UseStageConfigs() const;
    void SetUseStageConfigs(bool useStage);
    // "<id>/<id>_<ISO>_<lang>.json" with every "_dad" removed from the id;
    // "" (with an error line) for a refused car id.
    std::string GetConfigFileShortPath(const std::string& carId) const;
    // ConfigsFolder joined with the short path; empty for a refused car id.
    std::filesystem::path GetConfigFilePath(const std::string& carId) const;

    // Settings.
    bool ARWarningDisplayed() const;
    void SetARWarningDisplayed(bool displayed);
    bool IsMusicActivated() const;
    void SetMusicActivated(bool music);
    bool IsDepthActivated() const;
    void SetDepthActivated(bool depth);
    int CarVersionStored(const std::string& carId) const;
    void SetCarVersionStored(const std::string& carId, int version);
    void SetWelcomeDone();

    // Headset ids, stored as "a;b;".
    std::vector<std::string> GetMRRelayHeadsetIDs() const;
    void AddMRHeadsetIDs(const std::string& idsToAdd);
    void SaveMRHeadsetIDs(const std::vector<std::string>& idsList);
    void RemoveMRHeadsetID(const std::string& id);

    // The user's luggage objects, followed by the built-in ones.
    std::vector<TrunkUserObject> GetTrunkUserObjects() const;
    void SaveTrunkUserObjects(const std::vector<TrunkUserObject>& objects);

    // Country and language.
    int GetCountryId(const std::string& countryName) const;
    void InitLanguage();
    void AutoSelectRegionals();
    void AutoSelectLanguage();
    void UpdateLanguagesSettings(int language, int country);
    std::string GetCountryIsoCode() const;
    std::string GetLanguageCode() const;
    std::vector<std::string> GetLanguagesCode() const;
    std::string GetCountryNameInNativeLanguage() const;
    std::string GetCountryNameInNativeLanguage(const std::string& countryName) const;
    // The catalogue country of a device region ("GB" gives "UNITED-KINGDOM"; unknown ones "FRANCE").
    static std::string CountryOfRegion(const std::string& region);
    static TranslationManager::Language LanguageOfSystemLanguage(engine::SystemLanguage language);
    // The stored "Language": 0 (French) when absent, English for a value outside the table.
    static TranslationManager::Language StoredLanguage(const engine::Prefs& prefs);
    // The language a run starts in: the stored choice, or the device's on a first run.
    static TranslationManager::Language LanguageAtStart(engine::World& world);
    // The current car of the app's state; null without the state or a car.
    static CarAnimated* CurrentCarOfApp();
    // GetTrunkUserObjects of the app's core; none without it.
    static std::vector<TrunkUserObject> TrunkUserObjectsOfApp();

    // Other operations.
    void OpenURL(const std::string& url);
    void GoToScene(const std::string& scene);
    // This is the phone and tablet build: never the headset role.
    bool isMR() const { return false; }
    bool isMRLink() const { return isMRLinkActive; }

    // Events.
    UpdatedHeadsetMRRelayID updatedHeadsetMRRelayID;

    // State.
    bool isWelcomeDone { false };
    bool isLanguageChoosen { false };
    int currentCountry { 0 };
    bool isCountriesSetted { false };
    bool isTranslationsSetted { false };
    bool isColorSetted { false };
    std::string colorsInfo;
    TranslationManager::Language currentLanguage { TranslationManager::French };
    bool isDevBuild { false };
    std::vector<CountryDescription> countries;
    std::vector<std::string> countriesNames;
    std::string defaultCountryName { "France" };
    engine::Ref<CarAnimated> currentCar;
    engine::Ref<engine::SceneObject> root;
    engine::Ref<engine::SceneObject> userCam;
    bool isMRLinkActive { false };
    std::string popupDisplayed;
    std::map<std::string, CountryInfo> countryInfos;

protected:
    void Awake() override;

private:
    // Fades the view out when a screen fade exists, then loads the scene.
    engine::Routine GoToSceneRoutine(std::string scene);
    // The current country; country 0 (logging why) when the index is out of
    // range, null when the catalogue has no country.
    const CountryDescription* CurrentCountry() const;
    const CountryInfo* CurrentCountryInfo() const;
    std::string CurrentCarId() const;
    // The first available entry of that car, optionally the first whose link is present.
    const CarBundleDescription* FirstEntry(const std::vector<CarBundleDescription>& cars, const std::string& carId,
        std::optional<std::string> CarBundleDescription::*link = nullptr) const;
    std::string LinkOf(const std::string& carId, std::optional<std::string> CarBundleDescription::*link) const;
    void ApplyLanguageToTranslationManager() const;
};
