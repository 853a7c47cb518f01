#pragma once

#include "Vehicles/ColorsDictionnary.h"

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class Material;
}

// The painted car: the body materials that take the primary and the
// secondary paint of a two-tone paint, and the translated names of the
// paints last applied. Paints come from the scene's paint dictionary by
// paint key (letter case counts).
class Car : public engine::Component {
public:
    // Paints the car; `colorCodeSecondary` is empty for a one-colour paint.
    // A key the dictionary lacks changes nothing but an error line.
    void SetColor(const std::string& colorCodePrincipal, const std::string& colorCodeSecondary);
    // Writes one paint of the dictionary into one material; nothing for a
    // missing material or key.
    void UpdateMatToColor(const std::shared_ptr<engine::Material>& material, const std::string& colorCode);

    std::vector<std::shared_ptr<engine::Material>> carBodyMaterials;
    std::vector<std::shared_ptr<engine::Material>> carBodyMaterialsSecondary;
    engine::Ref<ColorsDictionnary> colorsDico;
    std::string carName;
    std::string carDefinition;
    std::string carColorNamePrincipal;
    std::string carColorNameSecondary;

protected:
    // First enabling: finds the paint dictionary. Derived cars run it first.
    void Start() override;

private:
    ColorsDictionnary* Dictionary();
};
