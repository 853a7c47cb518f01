#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

class CarAnimated;

// Lists the accessories of a set of car models with their offer
// references in "AXSRef.csv" of the working folder, for the offer team.
// The author sets `export`; the file is replaced each time.
class ExportAXSReferences : public engine::Component {
public:
    std::vector<engine::Ref<CarAnimated>> cars;
    bool export_ { false };

    // The whole file: the header, then "car;accessory;reference" per
    // accessory of every car whose accessory manager is present and on.
    std::string Csv() const;
    // Writes Csv() to `path`; false, with an error line, when it cannot.
    bool Write(const std::filesystem::path& path) const;

    // A field as written: quoted (inner quotes doubled) only when it holds
    // ";", a quote or a line break, so a name cannot shift the columns.
    static std::string Field(std::string_view text);

protected:
    void Update() override;
};
