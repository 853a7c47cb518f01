#pragma once

#include "AppManagement/ITranslatedObject.h"
#include "AppManagement/SceneObjectsArray.h"
#include "AppManagement/SerializableDictionary.h"
#include "AppManagement/TranslationStorage.h"

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class AudioSource;
class SceneObject;
class VideoPlayer;
namespace ui {
class Image;
class Text;
}
}

// The localisation layer of the showroom. Every text shown to the user is a
// key in square brackets ("[BUTTON_DOWNLOAD]") that Translate turns into the
// text of the current language, falling back to the key language (English)
// and then to the key itself. A language change re-applies the language to
// the scene elements bound here (labels, pictures, sounds, videos, material
// textures, object variants) and then to every screen part registered at run
// time. Arabic is shaped into its contextual forms and laid out right to left.
//
// The manager is a plain scene component reached through `instance()`, one
// per scene; the string table it reads and the imports merged into it live in
// the world's TranslationStorage, shared by every manager.
class TranslationManager : public engine::Component {
public:
    enum Language : int32_t {
        French = 0,
        English = 1,
        Spanish = 2,
        Italian = 3,
        German = 4,
        Dutch = 5,
        Romanian = 6,
        Polish = 7,
        Portuguese = 8,
        Turkish = 9,
        Arabic = 10,
        Bulgarian = 11,
        Croatian = 12,
        Czech = 13,
        Hebrew = 14,
        Hungarian = 15,
        Slovak = 16,
        Slovenian = 17,
        Greek = 18,
        Serbian = 19,
        Ukrainian = 20,
        Estonian = 21,
        Lithuanian = 22,
        Latvian = 23,
        Russian = 24,
        NbLanguage = 25,
    };

    struct LanguageInfo {
        std::string NativeName;
        std::string Bcp47Code;
    };

    TranslationManager();

    // The scene's manager: the cached one while its object lives, else the
    // first active one found in the loaded scenes (possibly none).
    static TranslationManager* instance();

    // Language table. Valid without any manager in the scene.
    static const std::array<LanguageInfo, NbLanguage>& LanguageTable();
    // The language's row; empty strings for a value outside 0..24.
    static LanguageInfo GetLanguageInfo(Language language);
    // The member name ("Arabic"); "NbLanguage" for the count, "" outside 0..25.
    static std::string_view LanguageName(Language language);

    // Text.
    // The key's text in the current language; the key unchanged when no
    // manager exists or the key has no row. Line feeds come back as "\n\r".
    static std::string Translate(const std::string& key);
    // Makes sure the key has a row; true when a row was added.
    bool AddCustomString(const std::string& key);
    // Merges a translations document ({"rows":{"rowsData":[{"key":...,
    // "translatedStrings":{"strings":[...]}}]}}) into the string table. A
    // document that cannot be read changes nothing.
    void ImportDataFromJSON(const std::string& document, bool addNewStrings);
    // True when ImportDataFromJSON would import rows from the document; otherwise
    // false, with the reason in `why`. Changes nothing.
    static bool CanImport(const std::string& document, std::string& why);
    // "$" and the value, with two decimals when it has a fractional part.
    static std::string FormatPrice(float value);

    // Language switch.
    void SetLanguage(Language language);
    // By member name, any letter case, blanks around ignored; English when no member matches.
    void SetLanguage(const std::string& languageName);
    // Direction, character spacing and alignment of a label for the current language.
    void UpdateTextUIForArabic(engine::ui::Text& label) const;

    // Runtime registry. Entries are weak: a registrant destroyed without
    // removing itself is skipped and dropped at the next switch. An object
    // added twice is translated twice. The object must be a component (or
    // another engine object) so its lifetime can be followed.
    void AddRuntimeObjectToTranslate(ITranslatedObject* object);
    // Removes the first live occurrence.
    void RemoveRuntimeObjectToTranslate(ITranslatedObject* object);
    // Live registrations, in registration order.
    size_t RuntimeObjectCount() const;

    // Asset variants for the current language; the asset itself without a row or entry.
    std::shared_ptr<const engine::AudioClip> Translate(const std::shared_ptr<const engine::AudioClip>& clip) const;
    std::shared_ptr<const engine::VideoClip> Translate(const std::shared_ptr<const engine::VideoClip>& clip) const;
    std::shared_ptr<const engine::ui::Sprite> Translate(const std::shared_ptr<const engine::ui::Sprite>& picture) const;

    // Queries over the scene bindings.
    std::vector<engine::SceneObject*> GetSceneObjects(const std::string& key) const;
    std::vector<engine::SceneObject*> GetSceneObjects(const std::shared_ptr<const engine::AudioClip>& clip) const;
    std::vector<engine::SceneObject*> GetSceneObjects(const std::shared_ptr<const engine::VideoClip>& clip) const;
    std::vector<engine::SceneObject*> GetSceneObjects(const std::shared_ptr<const engine::ui::Sprite>& picture) const;
    bool CheckStringIsPresentInElements(const std::string& key) const;
    bool CheckAudioClipIsPresentInElements(const std::shared_ptr<const engine::AudioClip>& clip) const;
    bool CheckVideoClipIsPresentInElements(const std::shared_ptr<const engine::VideoClip>& clip) const;
    bool CheckSpriteIsPresentInElements(const std::shared_ptr<const engine::ui::Sprite>& picture) const;
    bool CheckIfTextureIsUsedInMaterials(const std::shared_ptr<engine::Texture2D>& texture) const;
    // Puts the authored texts, pictures, textures and clips back (an authoring-tool step).
    void RestoreOriginals();

    // The string and asset tables in force: the world's storage unless the scene set another.
    TranslationStorage& GetStorage();
    const TranslationStorage& GetStorage() const { return const_cast<TranslationManager*>(this)->GetStorage(); }

    using UITextDictionary = SerializableDictionary<engine::Ref<engine::ui::Text>, std::string, SameRefTarget>;
    using UISdfTextDictionary = UITextDictionary;
    using UISdfTextUIDictionary = UITextDictionary;
    using UIImageDictionary = SerializableDictionary<engine::Ref<engine::ui::Image>, std::shared_ptr<const engine::ui::Sprite>, SameRefTarget>;
    using VideoSourceDictionary = SerializableDictionary<engine::Ref<engine::VideoPlayer>, std::shared_ptr<const engine::VideoClip>, SameRefTarget>;
    using AudioSourceDictionary = SerializableDictionary<engine::Ref<engine::AudioSource>, std::shared_ptr<const engine::AudioClip>, SameRefTarget>;
    using SceneObjectDictionary = SerializableDictionary<engine::Ref<engine::SceneObject>, SceneObjectsArray, SameRefTarget>;

    // Language table.
    std::map<Language, LanguageInfo> languageTranslations;

    // Scene bindings, set by the scene builder. Plain labels, labels placed
    // in the 3D scene, and labels of screen canvases are all UI text widgets;
    // they differ in how a language switch lays them out.
    UITextDictionary uiTexts;
    std::vector<engine::Ref<engine::ui::Text>> uiTextsExcludes;
    UISdfTextDictionary uiSdfTexts;
    std::vector<engine::Ref<engine::ui::Text>> uiSdfTextsExcludes;
    UISdfTextUIDictionary uiSdfTextUIs;
    std::vector<engine::Ref<engine::ui::Text>> uiSdfTextUIsExcludes;
    UIImageDictionary uiImages;
    std::vector<engine::Ref<engine::ui::Image>> uiImagesExcludes;
    VideoSourceDictionary videoPlayers;
    std::vector<engine::Ref<engine::VideoPlayer>> videoPlayersExcludes;
    AudioSourceDictionary audioSources;
    std::vector<engine::Ref<engine::AudioSource>> audioSourcesExcludes;
    SceneObjectDictionary sceneObjectsTranslations;

    // State.
    Language currentLanguage { French };
    Language keyLanguage { English };
    // Null: the world's TranslationStorage.
    TranslationStorage* storage { nullptr };

private:
    struct Registration {
        engine::Ref<engine::Object> handle;
        ITranslatedObject* object { nullptr };
        bool removed { false };
        bool Live() const { return !removed && handle; }
    };

    // The cell of a row, "" when the row has no such cell.
    static const std::string& Cell(const StringsArray& row, int index);
    // The key-language cell when not empty, else the key.
    std::string Fallback(const StringsArray& row, const std::string& key) const;
    // The row of a bound label's key, or null when the label is skipped.
    const StringsArray* BoundRow(const engine::Ref<engine::ui::Text>& label, const std::string& key,
        const std::vector<engine::Ref<engine::ui::Text>>& excludes) const;

    // Steps of a language switch, in their order.
    void ApplyPlainTexts();
    void ApplySceneTexts();
    void ApplyScreenTexts();
    void ApplyImages();
    void ApplyAudioSources();
    void ApplyVideoPlayers();
    void ApplyMaterialTextures();
    void ApplyObjectVariants();
    void TranslateRegisteredObjects();

    std::vector<std::shared_ptr<Registration>> translatedObjects;
};
