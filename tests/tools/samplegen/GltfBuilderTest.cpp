/*
 * Checks that a model handed to GltfBuilder in showroom coordinates comes out as glTF mirrored in
 * z, and that extras and rotation clips survive the trip. Each test fills a builder, passes it
 * through RoundTrip and examines the parsed result with ModelInspector, so the assertions concern
 * what the written file holds and not the builder's own state.
 */
#include "common/ModelInspector.h"
#include "samplegen/GltfBuilder.h"
#include "samplegen/MeshBuilder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <glm/gtc/quaternion.hpp>

#include <filesystem>

namespace {

using tools::GltfBuilder;
using tools::MeshBuilder;
using tools::ModelInspector;

// Writes the builder's model to a temporary .glb and reads it back.
tinygltf::Model RoundTrip(const GltfBuilder& builder)
{
    // One file per process: ctest runs the tests of this program side by side.
    const auto path = std::filesystem::temp_directory_path() / ("gltfbuilder_" + std::to_string(::getpid()) + ".glb");
    // EXPECT rather than ASSERT: the fatal gtest macros need a function returning void, and this
    // one returns a model.
    EXPECT_TRUE(builder.WriteGlb(path.string()));
    std::string error;
    auto model = ModelInspector::LoadGlb(path.string(), &error);
    // LoadGlb has already parsed the file into memory, so it can go before the result is judged; a
    // failed load leaves no file behind either.
    std::filesystem::remove(path);
    EXPECT_TRUE(model.has_value()) << error;
    return model ? *model : tinygltf::Model();
}

TEST(GltfBuilder, ShowroomSpaceIsWrittenMirroredInZ)
{
    GltfBuilder builder;
    GltfBuilder::MaterialDesc material;
    material.name = "M";
    builder.AddMaterial(material);
    tools::MeshData mesh;
    mesh.name = "Front";
    // A panel facing the car's front (+z in the showroom).
    MeshBuilder::AddQuad(mesh.Part("M"), { -1, 0, 2 }, { 1, 0, 2 }, { 1, 1, 2 }, { -1, 1, 2 }, { 0, 0, 1 });
    const int root = builder.AddNode("Car", -1);
    builder.AddNode("Panel", root, { 0.5f, 0.25f, 3.0f }, glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 1, 0)), builder.AddMesh(mesh));
    const auto model = RoundTrip(builder);

    const auto& node = model.nodes[static_cast<std::size_t>(ModelInspector::FindNode(model, "Panel"))];
    ASSERT_EQ(node.translation.size(), 3u);
    // 3.0, 0.5 and 0.25 are exact in binary, so going from float to double loses nothing and exact
    // comparison holds.
    EXPECT_DOUBLE_EQ(node.translation[2], -3.0) << "z is negated";
    EXPECT_DOUBLE_EQ(node.translation[0], 0.5) << "x is kept";
    ASSERT_EQ(node.rotation.size(), 4u);
    // glTF stores a quaternion as x, y, z, w, while this glm constructor takes w first.
    const glm::quat q(static_cast<float>(node.rotation[3]), static_cast<float>(node.rotation[0]), static_cast<float>(node.rotation[1]),
                      static_cast<float>(node.rotation[2]));
    // Turning +z by 30 degrees about +y gives (0.5, 0, 0.866) in the showroom; mirrored in z that
    // is (0.5, 0, -0.866), which the written rotation must produce from glTF's forward -z.
    const glm::vec3 forward = q * glm::vec3(0, 0, -1);
    EXPECT_NEAR(forward.x, 0.5f, 1e-5f) << "a view turned toward +x in the showroom looks along its glTF -z toward +x";
    EXPECT_NEAR(forward.z, -std::cos(glm::radians(30.0f)), 1e-5f);

    const auto& prim = model.meshes[0].primitives[0];
    const auto normals = ModelInspector::ReadFloats(model, prim.attributes.at("NORMAL"));
    ASSERT_FALSE(normals.empty());
    EXPECT_FLOAT_EQ(normals[2], -1.0f) << "the front-facing normal points to -z in glTF";
    const auto stats = ModelInspector::Inspect(model);
    EXPECT_EQ(stats.triangles, 2u);
    EXPECT_DOUBLE_EQ(stats.windingAgreement, 1.0) << "mirroring reverses the winding, so faces stay counter-clockwise from outside";
}

TEST(GltfBuilder, ExtrasAndRotationClipsReadBack)
{
    GltfBuilder builder;
    const int root = builder.AddNode("Car", -1);
    const int hinge = builder.AddNode("Door", root);
    builder.SetNodeExtras(root, { { "components", { { { "type", "T" }, { "fields", { { "n", 2 }, { "v", { 1.5, 2, 3 } } } } } } } });
    builder.AddRotationAnimation("Door_Open", hinge, { 0.0f, 1.0f },
                                 { glm::quat(1, 0, 0, 0), glm::angleAxis(glm::radians(60.0f), glm::vec3(0, 1, 0)) });
    const auto model = RoundTrip(builder);
    ASSERT_EQ(model.animations.size(), 1u);
    EXPECT_EQ(model.animations[0].channels[0].target_node, ModelInspector::FindNode(model, "Door")) << "the clip drives the hinge";
    const auto values = ModelInspector::ReadFloats(model, model.animations[0].samplers[0].output);
    // Two keys of four floats each. Index 5 is the y of the second key, and a 60 degree turn
    // stores the sine of its half angle, so -0.5 is expected.
    ASSERT_EQ(values.size(), 8u);
    EXPECT_NEAR(values[5], -std::sin(glm::radians(30.0f)), 1e-6f) << "rotations about y change sign in glTF";
    // The index from AddNode is used on the read-back model, so this relies on nodes being written
    // in the order they were added.
    const auto& extras = model.nodes[static_cast<std::size_t>(root)].extras;
    ASSERT_TRUE(extras.Has("components"));
    const auto& fields = extras.Get("components").Get(0).Get("fields");
    EXPECT_EQ(fields.Get("n").GetNumberAsInt(), 2) << "integers stay integers";
    EXPECT_DOUBLE_EQ(fields.Get("v").Get(0).GetNumberAsDouble(), 1.5) << "vectors are plain arrays";
}

}
