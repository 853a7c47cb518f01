#pragma once

#include <glm/glm.hpp>

#include <string>
#include <vector>

namespace tools {

// What a configurable sample car's model can show, as its CarConfigurator
// lists it. Version ids are the cleaned lower-case offer labels; wheel,
// upholstery and pack ids are offer codes; paints are paint keys.
struct ConfiguratorDesign {
    struct Version {
        std::string id;
        std::string primaryColor;
        std::string secondaryColor;
        // The version shows the sport parts: a roof spoiler and a dark grille.
        bool sportParts { false };
    };
    std::vector<Version> versions;
    // Standard wheels and sport wheels, each fitted when the current engine
    // has its equipment.
    std::string wheelId, wheelEquipment;
    std::string sportWheelId, sportWheelEquipment;
    std::vector<std::string> upholsteryIds;
    // The seat colour of each upholstery after the first, which is the
    // interior's own cloth.
    std::vector<glm::vec4> upholsteryColors;
    // Pack ids (offer equipment of type OPTION or PACK). The spoiler pack
    // also brings the spoiler into versions without the sport parts.
    std::vector<std::string> packIds;
    std::string spoilerPackId;
    std::string twoToneId;       // the secondary paint's element id
    std::string twoToneColor;    // its paint key
    std::vector<std::string> twoToneIncompatible;
};

// The measurements and looks of one procedural sample car. Lengths are in
// metres; "from nose" distances run rearwards from the front tip.
struct CarDesign {
    std::string id;
    std::string name;
    std::string bodyStyle;      // "hatchback", "saloon", "suv", "estate"
    std::string definition;     // version label shown with the name
    std::string defaultColor;   // paint keys the authoring side starts from
    std::string defaultColorSecondary;

    float length { 4.5f };
    float width { 1.8f };       // body, without mirrors
    float height { 1.45f };     // roof
    float wheelbase { 2.7f };
    float frontOverhang { 0.85f };
    float wheelRadius { 0.33f };
    float tyreWidth { 0.21f };

    float sillHeight { 0.32f };   // lower edge of the body sides
    float noseHeight { 0.66f };   // bonnet top at the nose
    float bonnetHeight { 0.92f }; // bonnet top at the windscreen base
    float beltHeight { 0.96f };   // side window sill
    float tailHeight { 1.0f };    // boot deck or tailgate sill
    float windscreenBase { 1.3f };
    float windscreenTop { 2.1f };
    float roofRear { 3.4f };      // where the roof starts dropping at the back
    float rearBase { 3.9f };      // foot of the rear window
    bool glassInTailgate { false }; // a hatch lid carries the rear window
    float tumblehome { 0.8f };    // roof half-width over body half-width
    float noseRadius { 0.22f };
    float tailRadius { 0.18f };

    glm::vec4 paintPrimary { 0.6f, 0.05f, 0.05f, 1.0f };
    glm::vec4 paintSecondary { 0.9f, 0.9f, 0.9f, 1.0f };
    glm::vec4 flakes { 0.9f, 0.9f, 0.9f, 1.0f };
    float paintMetallic { 0.6f };
    glm::vec4 interior { 0.15f, 0.15f, 0.16f, 1.0f };
    glm::vec4 rim { 0.75f, 0.76f, 0.78f, 1.0f };
    glm::vec4 sportRim { 0.12f, 0.12f, 0.13f, 1.0f };

    // Set for the cars the catalogue marks configurable; empty versions otherwise.
    ConfiguratorDesign configurator;
    bool Configurable() const { return !configurator.versions.empty(); }
};

// The sample line-up, in catalogue order.
std::vector<CarDesign> SampleCarDesigns();

}
