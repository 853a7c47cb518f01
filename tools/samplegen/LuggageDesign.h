#pragma once

#include "samplegen/GltfBuilder.h"
#include "samplegen/MeshData.h"

#include <glm/glm.hpp>

#include <string>
#include <vector>

namespace tools {

// One luggage model the trunk organiser places in a boot: its mesh stands
// on y = 0, centred on x and z, at the size of the built-in object it
// stands for (packed copies are scaled to the user's own sizes).
struct LuggageModel {
    // The accessory's lookup key, also the model's root node name.
    std::string name;
    // The built-in luggage object a demo element of this model stands for.
    std::string userObjectEquivalent;
    MeshData mesh;
    std::vector<GltfBuilder::MaterialDesc> materials;
};

// The sample luggage line-up: two suitcases, a sports bag, a folded pram
// and a pair of skis.
std::vector<LuggageModel> SampleLuggageModels();

// The model's triangles as consecutive corner triples, in its own space.
std::vector<glm::vec3> TriangleCorners(const MeshData& mesh);

// The box around every vertex of the mesh.
void MeshBounds(const MeshData& mesh, glm::vec3& lo, glm::vec3& hi);

}
