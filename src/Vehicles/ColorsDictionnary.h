#pragma once

#include "AppManagement/SerializableDictionary.h"
#include "AppManagement/Singleton.h"

#include "engine/core/Math.h"
#include "engine/render/Color.h"
#include "engine/ui/UiTypes.h"

#include <optional>
#include <utility>
#include <string>
#include <vector>

namespace engine {
class Material;
}

// Every body paint the showroom can apply, keyed by paint key (letter case
// counts). The scene brings a built-in set; at start the dictionary merges
// the paint document that AppManager received, then fetches one swatch per
// paint through the image loader. The start-up screen waits for
// `colorsImported`, which turns true once every swatch request has called
// back.
class ColorsDictionnary : public Singleton<ColorsDictionnary> {
public:
    struct CarColorDefinition {
        std::string name;
        engine::Color baseColor { 0.0f, 0.0f, 0.0f, 0.0f };
        engine::Color colorFresnel { 0.0f, 0.0f, 0.0f, 0.0f };
        engine::Color colorFresnel2 { 0.0f, 0.0f, 0.0f, 0.0f };
        float fresnelPower { 1.0f };
        float fresnelPower2 { 0.9f };
        float metallic { 0.0f };
        float fresnelMetallic { 1.0f };
        float glossiness { 0.0f };
        float clearCoat { 0.95f };
        float dust { 0.14f };
        engine::Vec2 tilingFlakes { 0.27f, 0.27f };
        engine::Color colorFlakes { 1.0f, 1.0f, 1.0f, 1.0f };
        float fresnelFlakes { 1.8f };
        float flakesBumpStrenght { 0.18f };
        std::optional<engine::ui::Sprite> colorSprite;

        // One record of the paint document; keys that are missing keep their construction
        // values. Nothing when the text is not an object, or a known key has the wrong type
        // or a number out of the float range.
        static std::optional<CarColorDefinition> FromJson(const std::string& text, std::string& error);
        std::string ToJson() const;

        // Writes this paint into a body material under the paint shader's property names;
        // the flakes tiling is passed in because a component may force its own.
        void ApplyToMaterial(engine::Material& material, engine::Vec2 flakesTiling) const;
    };
    using CarColorsDico = SerializableDictionary<std::string, CarColorDefinition>;
    using Records = std::vector<std::pair<std::string, CarColorDefinition>>;

    // The records of a paint document, in document order; nothing, with the reason in
    // `error`, when the text is not a paint dictionary or any one record is unreadable.
    // The importer reads through it, and a downloaded document is checked with it
    // before it may replace the stored copy.
    static std::optional<Records> ReadDocument(const std::string& json, std::string& error);

    // Merges a paint document (a record named by the document replaces the scene's whole),
    // then starts the swatch loading. An unreadable document merges nothing (logged) and the
    // swatches of the scene's paints are still loaded, so start-up goes on.
    void UpdateColors(const std::string& json);
    void UpdateSprites();
    void SpriteLoaded(const std::string& id);
    // Authoring: merge the paint file of the data folder; write the paints to the working folder.
    void ImportJSON();
    void ExportJSON();

    CarColorsDico colors;
    bool exportJSON { false };
    bool importJSON { false };
    bool colorsImported { false };
    int colorsToImport { 0 };

protected:
    void OnEnable() override;
    void Update() override;

private:
    engine::Routine WaitForColors();
    // Merges the document's records; false (logged) when it does not parse.
    bool Merge(const std::string& json, bool keepSwatches);
    std::vector<std::string> Keys() const;

    bool started_ { false };
};
