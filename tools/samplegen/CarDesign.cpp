/*
 * Builds a fixed list of four sample cars, each filled field by field and then copied into the
 * result. BodyShape reads windscreenBase, windscreenTop, roofRear and rearBase as distances back
 * from the nose, so they must rise in that order and stay below length. A field left unset keeps
 * what a new CarDesign holds; the first two cars, for instance, set no configurator data. Colour
 * ids and RGBA paint values are separate fields that nothing here ties together, so a new default
 * colour means editing both.
 */
#include "samplegen/CarDesign.h"

namespace tools {

std::vector<CarDesign> SampleCarDesigns()
{
    std::vector<CarDesign> cars;

    CarDesign pico;
    pico.id = "Vordi_Pico_2025";
    pico.name = "Vordi Pico";
    pico.bodyStyle = "hatchback";
    pico.definition = "Urban";
    pico.defaultColor = "PICO_CORAL_RED";
    pico.defaultColorSecondary = "PICO_CLOUD_WHITE";
    pico.length = 3.72f;
    pico.width = 1.70f;
    pico.height = 1.50f;
    // The rear overhang is not stored but is what remains: 3.72 - 0.70 - 2.42 = 0.60.
    pico.wheelbase = 2.42f;
    pico.frontOverhang = 0.70f;
    pico.wheelRadius = 0.30f;
    pico.tyreWidth = 0.18f;
    // Equal to wheelRadius, so the sill cuts the arch circle at its widest and ArchHalfSpan()
    // gives the full 0.36.
    pico.sillHeight = 0.30f;
    pico.noseHeight = 0.66f;
    pico.bonnetHeight = 0.90f;
    pico.beltHeight = 0.95f;
    pico.tailHeight = 0.93f;
    pico.windscreenBase = 0.92f;
    pico.windscreenTop = 1.70f;
    pico.roofRear = 3.28f;
    pico.rearBase = 3.60f;
    pico.glassInTailgate = true;
    pico.tumblehome = 0.80f;
    pico.noseRadius = 0.22f;
    pico.tailRadius = 0.14f;
    pico.paintPrimary = { 0.78f, 0.16f, 0.12f, 1.0f };
    pico.paintSecondary = { 0.93f, 0.93f, 0.91f, 1.0f };
    pico.flakes = { 1.0f, 0.75f, 0.7f, 1.0f };
    pico.paintMetallic = 0.3f;
    pico.interior = { 0.22f, 0.22f, 0.24f, 1.0f };
    // push_back copies, so a field set after this line would not reach the list.
    cars.push_back(pico);

    CarDesign aster;
    aster.id = "Vordi_Aster_2025";
    aster.name = "Vordi Aster";
    aster.bodyStyle = "saloon";
    aster.definition = "Executive";
    aster.defaultColor = "ASTER_ABYSS_BLUE";
    aster.defaultColorSecondary = "ASTER_GRAPHITE";
    aster.length = 4.78f;
    aster.width = 1.84f;
    aster.height = 1.44f;
    aster.wheelbase = 2.86f;
    aster.frontOverhang = 0.90f;
    aster.wheelRadius = 0.34f;
    aster.tyreWidth = 0.23f;
    aster.sillHeight = 0.32f;
    aster.noseHeight = 0.66f;
    aster.bonnetHeight = 0.92f;
    aster.beltHeight = 0.97f;
    // Higher than beltHeight, so the belt line climbs toward the back; BodyShape adds 0.02 at
    // rearBase, which makes 1.04 there.
    aster.tailHeight = 1.02f;
    aster.windscreenBase = 1.40f;
    aster.windscreenTop = 2.22f;
    aster.roofRear = 3.30f;
    // Leaves 4.78 - 3.98 = 0.80 of body behind the cabin as a boot deck; the other three cars
    // leave 0.10 to 0.12.
    aster.rearBase = 3.98f;
    aster.glassInTailgate = false;
    // Scales the half width at the roof edge: 0.92 * 0.78 = 0.718 in the middle of the car.
    aster.tumblehome = 0.78f;
    aster.noseRadius = 0.24f;
    aster.tailRadius = 0.20f;
    aster.paintPrimary = { 0.05f, 0.12f, 0.36f, 1.0f };
    aster.paintSecondary = { 0.12f, 0.12f, 0.13f, 1.0f };
    aster.flakes = { 0.6f, 0.7f, 1.0f, 1.0f };
    aster.paintMetallic = 0.8f;
    aster.interior = { 0.35f, 0.24f, 0.16f, 1.0f };
    aster.rim = { 0.55f, 0.56f, 0.58f, 1.0f };
    cars.push_back(aster);

    CarDesign terran;
    terran.id = "Vordi_Terran_2025";
    terran.name = "Vordi Terran";
    terran.bodyStyle = "suv";
    terran.definition = "Adventure";
    terran.defaultColor = "TERRAN_FOREST_GREEN";
    terran.defaultColorSecondary = "TERRAN_SAND";
    terran.length = 4.62f;
    terran.width = 1.90f;
    terran.height = 1.72f;
    terran.wheelbase = 2.76f;
    terran.frontOverhang = 0.90f;
    terran.wheelRadius = 0.38f;
    terran.tyreWidth = 0.25f;
    // Above wheelRadius, so the sill cuts the arch circle over its centre and the opening narrows:
    // sqrt(0.44 * 0.44 - 0.08 * 0.08) = 0.433 for ArchHalfSpan().
    terran.sillHeight = 0.46f;
    terran.noseHeight = 0.86f;
    terran.bonnetHeight = 1.10f;
    terran.beltHeight = 1.16f;
    terran.tailHeight = 1.12f;
    terran.windscreenBase = 1.22f;
    terran.windscreenTop = 1.92f;
    // The roof falls from 1.69 here to 1.14 at rearBase within 0.22, which gives a steep tail.
    terran.roofRear = 4.30f;
    terran.rearBase = 4.52f;
    terran.glassInTailgate = true;
    terran.tumblehome = 0.84f;
    terran.noseRadius = 0.26f;
    terran.tailRadius = 0.16f;
    terran.paintPrimary = { 0.12f, 0.26f, 0.16f, 1.0f };
    terran.paintSecondary = { 0.78f, 0.70f, 0.55f, 1.0f };
    terran.flakes = { 0.8f, 0.9f, 0.7f, 1.0f };
    terran.paintMetallic = 0.5f;
    terran.interior = { 0.18f, 0.17f, 0.15f, 1.0f };
    terran.rim = { 0.25f, 0.25f, 0.27f, 1.0f };
    terran.sportRim = { 0.72f, 0.45f, 0.22f, 1.0f };
    // The first version repeats the default colour pair set above, so a change of defaults belongs
    // in both places.
    terran.configurator.versions = {
        { "hyline 145", "TERRAN_FOREST_GREEN", "TERRAN_SAND", false },
        { "edition noire", "TERRAN_VOLCANIC_GREY", "", true },
    };
    terran.configurator.wheelId = "TER_WHL_17";
    terran.configurator.wheelEquipment = "TER_EQ_ALLOY17";
    terran.configurator.sportWheelId = "TER_WHL_19";
    terran.configurator.sportWheelEquipment = "TER_EQ_ALLOY19";
    terran.configurator.upholsteryIds = { "TER_UPH_CLOTH", "TER_UPH_ALCANTARA" };
    terran.configurator.upholsteryColors = { { 0.42f, 0.2f, 0.09f, 1.0f } };
    terran.configurator.packIds = { "TER_OPT_SPOILER", "TER_PACK_WINTER" };
    // Repeats an entry of packIds, so the two have to be renamed together.
    terran.configurator.spoilerPackId = "TER_OPT_SPOILER";
    terran.configurator.twoToneId = "TER_TWO_TONE_SAND";
    terran.configurator.twoToneColor = "TERRAN_SAND";
    // Lists the two-tone colour itself, since sand over a sand body would show no second tone.
    terran.configurator.twoToneIncompatible = { "TERRAN_SAND" };
    cars.push_back(terran);

    CarDesign vela;
    vela.id = "Vordi_Vela_Estate_2025";
    vela.name = "Vordi Vela Estate";
    vela.bodyStyle = "estate";
    vela.definition = "Touring";
    vela.defaultColor = "VELA_MOON_SILVER";
    vela.defaultColorSecondary = "VELA_MIDNIGHT_BLACK";
    vela.length = 4.92f;
    vela.width = 1.85f;
    vela.height = 1.50f;
    vela.wheelbase = 2.88f;
    vela.frontOverhang = 0.92f;
    vela.wheelRadius = 0.34f;
    vela.tyreWidth = 0.23f;
    vela.sillHeight = 0.32f;
    vela.noseHeight = 0.66f;
    vela.bonnetHeight = 0.93f;
    vela.beltHeight = 0.98f;
    // Same as beltHeight, yet the belt still bulges to 1.00 at rearBase through the added 0.02;
    // Pchip gives that peak slope 0, so the curve does not overshoot it.
    vela.tailHeight = 0.98f;
    vela.windscreenBase = 1.40f;
    vela.windscreenTop = 2.20f;
    // Keeps the roof up from 2.20 to 4.52, nearly to the tail, and leaves 0.28 for the drop to the
    // belt.
    vela.roofRear = 4.52f;
    vela.rearBase = 4.80f;
    vela.glassInTailgate = true;
    vela.tumblehome = 0.80f;
    // Rounds the nose over 0.24 in side view and over 0.24 * 1.6 = 0.384 in plan.
    vela.noseRadius = 0.24f;
    vela.tailRadius = 0.14f;
    vela.paintPrimary = { 0.62f, 0.64f, 0.66f, 1.0f };
    vela.paintSecondary = { 0.04f, 0.04f, 0.05f, 1.0f };
    vela.flakes = { 0.95f, 0.95f, 1.0f, 1.0f };
    vela.paintMetallic = 0.9f;
    vela.interior = { 0.12f, 0.12f, 0.13f, 1.0f };
    vela.sportRim = { 0.08f, 0.08f, 0.09f, 1.0f };
    vela.configurator.versions = {
        { "sportline 130", "VELA_MOON_SILVER", "VELA_MIDNIGHT_BLACK", false },
        { "elan gt", "VELA_BORDEAUX", "", true },
    };
    vela.configurator.wheelId = "VEL_WHL_17";
    vela.configurator.wheelEquipment = "VEL_EQ_ALLOY17";
    vela.configurator.sportWheelId = "VEL_WHL_18";
    vela.configurator.sportWheelEquipment = "VEL_EQ_ALLOY18";
    vela.configurator.upholsteryIds = { "VEL_UPH_CLOTH", "VEL_UPH_LEATHER" };
    vela.configurator.upholsteryColors = { { 0.55f, 0.36f, 0.22f, 1.0f } };
    vela.configurator.packIds = { "VEL_OPT_SPOILER", "VEL_PACK_FAMILY" };
    vela.configurator.spoilerPackId = "VEL_OPT_SPOILER";
    vela.configurator.twoToneId = "VEL_TWO_TONE_BLACK";
    // The same id stands in defaultColorSecondary, the first version and twoToneIncompatible, so a
    // rename touches all four.
    vela.configurator.twoToneColor = "VELA_MIDNIGHT_BLACK";
    vela.configurator.twoToneIncompatible = { "VELA_MIDNIGHT_BLACK" };
    cars.push_back(vela);

    return cars;
}

}
