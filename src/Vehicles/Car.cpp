/*
 * Paints a car by paint key: the keys are looked up in the paint dictionary first, then the
 * translated names are stored and the paint is written into the two groups of body materials. The
 * dictionary is fetched at Start, and again on demand as long as none is held.
 */
#include "Vehicles/Car.h"

#include "AppManagement/TranslationManager.h"

#include "engine/core/Log.h"
#include "engine/render/Material.h"

void Car::Start()
{
    colorsDico = ColorsDictionnary::instance();
}

ColorsDictionnary* Car::Dictionary()
{
    // SetColor may be called before Start has run or before a dictionary exists, so an unset
    // reference is looked up again; the result can still be null.
    if (!colorsDico) {
        colorsDico = ColorsDictionnary::instance();
    }
    return colorsDico.Get();
}

void Car::SetColor(const std::string& colorCodePrincipal, const std::string& colorCodeSecondary)
{
    if (colorCodePrincipal.empty()) {
        return;
    }
    auto* dico = Dictionary();
    if (!dico) {
        engine::Log::Error("[Car] No paint dictionary to paint " + colorCodePrincipal + " with");
        return;
    }
    const auto* primary = dico->colors.Find(colorCodePrincipal);
    if (!primary) {
        engine::Log::Error("[Car] Color code not found in dictionnary : " + colorCodePrincipal);
        return;
    }
    // Both lookups come before the first write, so an unknown secondary key leaves names and
    // materials as they were.
    const ColorsDictionnary::CarColorDefinition* secondary = nullptr;
    if (!colorCodeSecondary.empty()) {
        secondary = dico->colors.Find(colorCodeSecondary);
        if (!secondary) {
            engine::Log::Error("[Car] Color code not found in dictionnary : " + colorCodeSecondary);
            return;
        }
    }

    carColorNamePrincipal = TranslationManager::Translate(primary->name);
    carColorNameSecondary = secondary ? TranslationManager::Translate(secondary->name) : std::string();

    for (const auto& material : carBodyMaterials) {
        UpdateMatToColor(material, colorCodePrincipal);
    }
    // A one-colour paint gives the second group the primary key, so both groups match.
    const std::string& second = secondary ? colorCodeSecondary : colorCodePrincipal;
    for (const auto& material : carBodyMaterialsSecondary) {
        UpdateMatToColor(material, second);
    }
}

void Car::UpdateMatToColor(const std::shared_ptr<engine::Material>& material, const std::string& colorCode)
{
    if (!material) {
        return;
    }
    auto* dico = Dictionary();
    const auto* paint = dico ? dico->colors.Find(colorCode) : nullptr;
    if (!paint) {
        engine::Log::Error("[Car] Color code not found in dictionnary : " + colorCode);
        return;
    }
    paint->ApplyToMaterial(*material, paint->tilingFlakes);
}
