#pragma once

#include "BootOrganizer/Luggage.h"
#include "BootOrganizer/PackedLuggage.h"
#include "BootOrganizer/Polygon.h"
#include "BootOrganizer/TrunkData.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

#include <string>
#include <vector>

namespace Packing {
class Packing;
}
class TrunkVolume;

// For the authors: packs a fixed set of luggage templates into a trunk
// volume and shows the result, so volumes, baked shapes and packer settings
// can be tried without the organiser's screens. Key P packs through the
// facade, one item per frame; RunSync packs at once. Test objects live under
// the volume's child "PackedLuggage (test)".
class PackingTester : public engine::Component {
public:
    static constexpr const char* ContainerName = "PackedLuggage (test)";

    engine::Ref<Packing::Packing> packing;
    // Tells each template's luggage type.
    engine::Ref<TrunkData> trunkData;
    engine::Ref<TrunkVolume> trunkDebugVolume;
    // One item each; empty entries are skipped.
    std::vector<TemplateObject> templatesToSpawn;

    // The run's items and their objects, in the same order (Id = index).
    Packing::LuggageList luggages;
    std::vector<engine::Ref<engine::SceneObject>> luggagesObj;

    // The facade's voxelSize, or 0.02 without a facade.
    float VoxelSize() const;

    void RunAsync();
    void RunSync();
    // Turns the item's object as placed and moves its mesh centre onto the
    // placed box's centre, then shows it.
    void PlaceOne(const Packing::PackedLuggage& packed);
    // A visible, half-transparent mesh of the trunk's triangles and quads.
    engine::SceneObject& GenerateMesh(const Packing::PolygonList& polygons);

protected:
    void Start() override;
    void Update() override;

private:
    void PackedDone();
    engine::Routine DisplayRoutine();
    void BuildLuggages();
    void CleanUp();
    engine::SceneObject* Container() const;

    engine::ScopedConnection packedDoneConnection_;
};
