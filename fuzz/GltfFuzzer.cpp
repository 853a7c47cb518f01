// A glTF binary model as a bundle delivers it: imported, then, when it
// imports, instantiated with the car components registered (so the node
// extras' component records are built and linked) and destroyed again.
#include "FuzzWorld.h"

#include "BootOrganizer/TrunkAccesoryGO.h"
#include "BootOrganizer/TrunkObject.h"
#include "Vehicles/CarAnimated.h"
#include "Vehicles/SetCarColor.h"

#include "engine/assets/GltfImporter.h"
#include "engine/assets/ModelAsset.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    engine::World& world = fuzz::World();
    static const bool registered = [&] {
        CarAnimated::Register(world);
        SetCarColor::Register(world);
        TrunkAccesoryGO::Register(world);
        TrunkObject::Register(world);
        return true;
    }();
    (void)registered;
    auto result = engine::GltfImporter::Import(fuzz::Bytes(data, size), "fuzz");
    if (result.model) {
        engine::SceneObject& root = result.model->Instantiate(nullptr);
        world.Destroy(root);
        world.ProcessDestroyQueue();
    }
    return 0;
}
