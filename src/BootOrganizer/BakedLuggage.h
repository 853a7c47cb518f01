#pragma once

#include <cstddef>

// The luggage models that ship inside the app, with the voxel shapes baked
// from their meshes when the app is built (vordi-luggage-bake writes them
// into a generated source). Each model is a .glb whose root node carries
// the model's accessory component.
struct BakedLuggageModel {
    const char* name;
    const char* userObjectEquivalent;
    const unsigned char* glb;
    std::size_t glbSize;
    int stampNx;
    int stampNy;
    int stampNz;
    const unsigned char* stampBits;
    std::size_t stampBitsSize;
};

extern const BakedLuggageModel VordiBakedLuggage[];
extern const std::size_t VordiBakedLuggageCount;
// The cell size the shapes were baked at, in metres.
extern const float VordiBakedLuggageVoxelSize;

#include <vector>

struct TrunkAccesory;
class TrunkData;

namespace BakedLuggage {

// One accessory per baked model, in the baked order: its name and demo
// equivalent, its shape, and a template that instantiates the model (each
// .glb is imported once, here; one that does not import is logged and
// gives an empty slot).
std::vector<TrunkAccesory> Accessories();
// The app's luggage catalogue: the built-in objects, one type per baked
// model and the models themselves.
void FillCatalogue(TrunkData& data);

}
