// The paint document ("colors.json"), merged into the paint dictionary as at
// start; with no picture loader in the world no swatch is requested.
#include "FuzzWorld.h"

#include "Vehicles/ColorsDictionnary.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ColorsDictionnary& paints = fuzz::World().CreateObject("Colors").AddComponent<ColorsDictionnary>();
    paints.colors.Clear();
    paints.UpdateColors(fuzz::Text(data, size));
    for (const auto& entry : paints.colors) {
        (void)entry.second.ToJson();
    }
    return 0;
}
