#pragma once

#include "AppManagement/AudioClipsArray.h"
#include "AppManagement/SerializableDictionary.h"
#include "AppManagement/SpritesArray.h"
#include "AppManagement/StringsArray.h"
#include "AppManagement/TexturesArray.h"
#include "AppManagement/VideoClipsArray.h"

#include "engine/render/Material.h"

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

// The app's translation tables: the string table merged with the downloaded
// translations document, and the per-language variants of pictures, clips
// and textures that scenes bind to. One per world, shipped as a built-in
// asset named "TranslationStorage" (an empty one when the build has none),
// so every TranslationManager of every scene shares it and a scene reload
// keeps what was imported.
class TranslationStorage {
public:
    using StringsTranslationDictionary = SerializableDictionary<std::string, StringsArray>;
    using SpritesTranslationDictionary = SerializableDictionary<std::shared_ptr<const engine::ui::Sprite>, SpritesArray>;
    using VideoClipTranslationDictionary = SerializableDictionary<std::shared_ptr<const engine::VideoClip>, VideoClipsArray>;
    using AudioClipTranslationDictionary = SerializableDictionary<std::shared_ptr<const engine::AudioClip>, AudioClipsArray>;
    using MaterialDictionary = SerializableDictionary<std::weak_ptr<engine::Material>, std::shared_ptr<engine::Texture2D>, SameWeakTarget>;
    using Textures2DTranslationDictionary = SerializableDictionary<std::shared_ptr<engine::Texture2D>, TexturesArray>;

    // The world's storage, made empty on first use when the build ships none.
    static TranslationStorage& Instance();

    // Appends `key` to customStrings unless it is there already; true when appended.
    // Found through an index, so an import of n new keys takes linear time.
    bool AddCustomString(const std::string& key);

    StringsTranslationDictionary stringsTranslations;
    // Keys added at run time, in the order they came, without duplicates.
    std::vector<std::string> customStrings;
    SpritesTranslationDictionary spritesTranslations;
    std::vector<std::shared_ptr<const engine::ui::Sprite>> customSprites;
    VideoClipTranslationDictionary videoClipsTranslations;
    std::vector<std::shared_ptr<const engine::VideoClip>> customVideoClips;
    AudioClipTranslationDictionary audioClipsTranslations;
    std::vector<std::shared_ptr<const engine::AudioClip>> customAudioClips;
    MaterialDictionary materials;
    Textures2DTranslationDictionary texturesTranslations;

private:
    // The keys of customStrings[0, customStringsIndexed_).
    std::unordered_set<std::string> customStringsIndex_;
    size_t customStringsIndexed_ { 0 };
};
