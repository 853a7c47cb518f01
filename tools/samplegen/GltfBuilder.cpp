/*
 * Builds a glTF document in memory piece by piece and writes it out as one binary .glb. Each
 * adding call that returns a number gives the position of its new entry in one of the model's
 * arrays, and later calls refer to entries by that number. Geometry, images and animation keys all
 * end up in a single shared buffer, reached through views and accessors. Positions, normals and
 * rotations are converted to glTF space on the way in, so callers stay in the showroom's space
 * throughout. Materials must be added before the meshes that name them, and parent nodes before
 * their children.
 */
#include "samplegen/GltfBuilder.h"
#include <cmath>

#include "common/GltfExtras.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

namespace tools {

// Buffer 0 and scene 0 are created here because the other methods index them without checking that
// they exist.
GltfBuilder::GltfBuilder()
{
    model.asset.version = "2.0";
    model.asset.generator = "vordi-samplegen";
    model.buffers.emplace_back();
    model.scenes.emplace_back();
    model.defaultScene = 0;
}

// Copies the bytes to the end of the shared buffer, so the caller's data may be temporary. With 6
// bytes already stored, two zeros are added and the view starts at 8; the padding belongs to no
// view's length. A target of 0 leaves the view without a vertex or index role, as images and
// animation keys need.
int GltfBuilder::AddBufferView(const void* data, std::size_t size, int target)
{
    auto& buffer = model.buffers[0].data;
    // Every view starts 4-byte aligned, as accessors of floats require.
    while (buffer.size() % 4 != 0)
        buffer.push_back(0);
    tinygltf::BufferView view;
    view.buffer = 0;
    view.byteOffset = buffer.size();
    view.byteLength = size;
    view.target = target;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    buffer.insert(buffer.end(), bytes, bytes + size);
    model.bufferViews.push_back(view);
    return static_cast<int>(model.bufferViews.size() - 1);
}

// The count is in whole elements, not floats or bytes: 12 floats read as VEC3 are 4 elements.
// Bounds may be left empty except where glTF demands them, on POSITION and on animation times.
int GltfBuilder::AddAccessor(int bufferView, int componentType, int type, std::size_t count,
                             std::vector<double> minValues, std::vector<double> maxValues)
{
    tinygltf::Accessor acc;
    acc.bufferView = bufferView;
    acc.byteOffset = 0;
    acc.componentType = componentType;
    acc.type = type;
    acc.count = count;
    acc.minValues = std::move(minValues);
    acc.maxValues = std::move(maxValues);
    model.accessors.push_back(acc);
    return static_cast<int>(model.accessors.size() - 1);
}

namespace {
// Colours are authored in sRGB; glTF factors are linear.
double ToLinear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
}

int GltfBuilder::AddMaterial(const MaterialDesc& desc)
{
    tinygltf::Material mat;
    mat.name = desc.name;
    // Alpha is coverage rather than colour, so it skips the conversion. An authored 0.5 grey
    // becomes about 0.214, while an alpha of 0.5 stays 0.5.
    mat.pbrMetallicRoughness.baseColorFactor = { ToLinear(desc.baseColor.r), ToLinear(desc.baseColor.g), ToLinear(desc.baseColor.b), desc.baseColor.a };
    mat.pbrMetallicRoughness.metallicFactor = desc.metallic;
    mat.pbrMetallicRoughness.roughnessFactor = desc.roughness;
    if (desc.baseColorTexture >= 0)
        mat.pbrMetallicRoughness.baseColorTexture.index = desc.baseColorTexture;
    mat.emissiveFactor = { ToLinear(desc.emissive.r), ToLinear(desc.emissive.g), ToLinear(desc.emissive.b) };
    mat.alphaMode = desc.blend ? "BLEND" : "OPAQUE";
    mat.doubleSided = desc.doubleSided;
    // The shader name and its properties have no place among the standard material fields, so they
    // travel in the extras.
    nlohmann::json extras = { { "shader", desc.shader }, { "properties", desc.properties } };
    mat.extras = GltfExtras::FromJson(extras);
    model.materials.push_back(mat);
    return static_cast<int>(model.materials.size() - 1);
}

// Searches by exact name; with duplicates the first one added wins. The -1 for an unknown name
// goes straight into a primitive, where it means no material assigned.
int GltfBuilder::MaterialIndex(const std::string& name) const
{
    for (std::size_t i = 0; i < model.materials.size(); ++i)
        if (model.materials[i].name == name)
            return static_cast<int>(i);
    return -1;
}

// Stores the PNG still encoded and returns the texture's index. All textures share sampler 0,
// which the first call creates.
int GltfBuilder::AddTexture(const std::string& name, const std::vector<std::uint8_t>& png)
{
    tinygltf::Image image;
    image.name = name;
    image.mimeType = "image/png";
    image.bufferView = AddBufferView(png.data(), png.size(), 0);
    model.images.push_back(image);
    if (model.samplers.empty()) {
        tinygltf::Sampler sampler;
        sampler.magFilter = TINYGLTF_TEXTURE_FILTER_LINEAR;
        sampler.minFilter = TINYGLTF_TEXTURE_FILTER_LINEAR_MIPMAP_LINEAR;
        sampler.wrapS = TINYGLTF_TEXTURE_WRAP_REPEAT;
        sampler.wrapT = TINYGLTF_TEXTURE_WRAP_REPEAT;
        model.samplers.push_back(sampler);
    }
    tinygltf::Texture texture;
    texture.name = name;
    texture.source = static_cast<int>(model.images.size() - 1);
    texture.sampler = 0;
    model.textures.push_back(texture);
    return static_cast<int>(model.textures.size() - 1);
}

int GltfBuilder::AddMesh(const MeshData& mesh)
{
    tinygltf::Mesh out;
    out.name = mesh.name;
    for (const auto& prim : mesh.primitives) {
        if (prim.indices.empty())
            continue;
        std::vector<float> positions, normals, uvs;
        positions.reserve(prim.vertices.size() * 3);
        // The bounds start inverted so that the first vertex sets both. They are taken after
        // conversion, since negating z swaps the ends: z from 1 to 2 becomes -2 to -1.
        std::vector<double> lo(3, std::numeric_limits<double>::max()), hi(3, std::numeric_limits<double>::lowest());
        for (const auto& v : prim.vertices) {
            const glm::vec3 p = ToGltf(v.position);
            const glm::vec3 n = glm::normalize(ToGltf(v.normal));
            for (int k = 0; k < 3; ++k) {
                positions.push_back(p[k]);
                normals.push_back(n[k]);
                lo[static_cast<std::size_t>(k)] = std::min(lo[static_cast<std::size_t>(k)], static_cast<double>(p[k]));
                hi[static_cast<std::size_t>(k)] = std::max(hi[static_cast<std::size_t>(k)], static_cast<double>(p[k]));
            }
            uvs.push_back(v.uv.x);
            uvs.push_back(v.uv.y);
        }
        // Negating z mirrors the mesh, so each triangle's winding is reversed
        // to stay counter-clockwise seen from outside.
        std::vector<std::uint32_t> indices(prim.indices.size());
        for (std::size_t t = 0; t + 2 < prim.indices.size(); t += 3) {
            // A triangle 4, 5, 6 is written as 4, 6, 5.
            indices[t] = prim.indices[t];
            indices[t + 1] = prim.indices[t + 2];
            indices[t + 2] = prim.indices[t + 1];
        }
        tinygltf::Primitive p;
        p.mode = TINYGLTF_MODE_TRIANGLES;
        // Resolved now, not at writing time, so a material added later would not be found.
        p.material = MaterialIndex(prim.material);
        const std::size_t count = prim.vertices.size();
        p.attributes["POSITION"] = AddAccessor(AddBufferView(positions.data(), positions.size() * sizeof(float), TINYGLTF_TARGET_ARRAY_BUFFER),
                                               TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, count, lo, hi);
        p.attributes["NORMAL"] = AddAccessor(AddBufferView(normals.data(), normals.size() * sizeof(float), TINYGLTF_TARGET_ARRAY_BUFFER),
                                             TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, count);
        p.attributes["TEXCOORD_0"] = AddAccessor(AddBufferView(uvs.data(), uvs.size() * sizeof(float), TINYGLTF_TARGET_ARRAY_BUFFER),
                                                 TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC2, count);
        // With 65535 vertices the highest index is 65534, which fits 16 bits and avoids 65535, a
        // value glTF reserves for primitive restart. One more vertex needs 32-bit indices.
        if (count <= 65535) {
            std::vector<std::uint16_t> small(indices.begin(), indices.end());
            p.indices = AddAccessor(AddBufferView(small.data(), small.size() * sizeof(std::uint16_t), TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER),
                                    TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_SCALAR, small.size());
        } else {
            p.indices = AddAccessor(AddBufferView(indices.data(), indices.size() * sizeof(std::uint32_t), TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER),
                                    TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, TINYGLTF_TYPE_SCALAR, indices.size());
        }
        out.primitives.push_back(p);
    }
    model.meshes.push_back(out);
    return static_cast<int>(model.meshes.size() - 1);
}

// A negative parent puts the node at the top of the scene; otherwise the parent must already
// exist. Translation and rotation are relative to the parent, and a mesh of -1 means none.
int GltfBuilder::AddNode(const std::string& name, int parent, glm::vec3 translation, glm::quat rotation, int mesh)
{
    tinygltf::Node node;
    node.name = name;
    node.mesh = mesh;
    const glm::vec3 t = ToGltf(translation);
    // Zero translation is glTF's default, so it is left out.
    if (glm::length(t) > 0.0f)
        node.translation = { t.x, t.y, t.z };
    const glm::quat q = glm::normalize(ToGltf(rotation));
    // A quaternion and its negative are the same rotation, so w near -1 counts as identity too.
    // Turns below roughly 0.05 degrees are dropped.
    if (std::abs(q.w) < 1.0f - 1e-7f)
        node.rotation = { q.x, q.y, q.z, q.w };
    model.nodes.push_back(node);
    const int index = static_cast<int>(model.nodes.size() - 1);
    if (parent < 0)
        model.scenes[0].nodes.push_back(index);
    else
        model.nodes[static_cast<std::size_t>(parent)].children.push_back(index);
    return index;
}

// Replaces the node's extras as a whole, so everything the node needs must be passed in one call.
void GltfBuilder::SetNodeExtras(int node, const nlohmann::json& extras)
{
    model.nodes[static_cast<std::size_t>(node)].extras = GltfExtras::FromJson(extras);
}

void GltfBuilder::SetNodeMesh(int node, int mesh)
{
    model.nodes[static_cast<std::size_t>(node)].mesh = mesh;
}

// The light goes into the model's list and the node refers to it by index, taking its placement
// from that node. Unlike material colours, the colour is stored unconverted, so it must already be
// linear. Cone angles are in radians and matter only for spots.
void GltfBuilder::AddLight(int node, const std::string& name, const std::string& type, glm::vec3 color,
                           float intensity, float range, float innerCone, float outerCone)
{
    tinygltf::Light light;
    light.name = name;
    light.type = type;
    light.color = { color.r, color.g, color.b };
    light.intensity = intensity;
    light.range = range;
    if (type == "spot") {
        light.spot.innerConeAngle = innerCone;
        light.spot.outerConeAngle = outerCone;
    }
    model.lights.push_back(light);
    tinygltf::Value::Object ext;
    ext.emplace("light", tinygltf::Value(static_cast<int>(model.lights.size() - 1)));
    model.nodes[static_cast<std::size_t>(node)].extensions["KHR_lights_punctual"] = tinygltf::Value(std::move(ext));
}

// Viewers interpolate between keys along the shorter arc, so a full turn needs keys in between,
// less than 180 degrees apart.
void GltfBuilder::AddRotationAnimation(const std::string& name, int node, const std::vector<float>& times,
                                       const std::vector<glm::quat>& rotations)
{
    std::vector<float> values;
    for (const auto& r : rotations) {
        const glm::quat q = glm::normalize(ToGltf(r));
        values.insert(values.end(), { q.x, q.y, q.z, q.w });
    }
    AddAnimation(name, node, times, values, TINYGLTF_TYPE_VEC4, "rotation");
}

// Keys replace the node's own translation instead of adding to it, so they must include its rest
// position.
void GltfBuilder::AddTranslationAnimation(const std::string& name, int node, const std::vector<float>& times,
                                          const std::vector<glm::vec3>& positions)
{
    std::vector<float> values;
    for (const auto& p : positions) {
        const glm::vec3 v = ToGltf(p);
        values.insert(values.end(), { v.x, v.y, v.z });
    }
    AddAnimation(name, node, times, values, TINYGLTF_TYPE_VEC3, "translation");
}

// Makes one clip with a single channel driving one property of one node. The values must hold
// exactly one element per time: 3 rotation keys need 12 floats, 3 translation keys need 9.
void GltfBuilder::AddAnimation(const std::string& name, int node, const std::vector<float>& times, const std::vector<float>& values,
                               int type, const std::string& path)
{
    // There must be at least one time, because both iterators are dereferenced below for the
    // bounds.
    const auto [lo, hi] = std::minmax_element(times.begin(), times.end());
    tinygltf::Animation anim;
    anim.name = name;
    tinygltf::AnimationSampler sampler;
    sampler.input = AddAccessor(AddBufferView(times.data(), times.size() * sizeof(float), 0),
                                TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_SCALAR, times.size(), { *lo }, { *hi });
    sampler.output = AddAccessor(AddBufferView(values.data(), values.size() * sizeof(float), 0),
                                 TINYGLTF_COMPONENT_TYPE_FLOAT, type, times.size());
    sampler.interpolation = "LINEAR";
    anim.samplers.push_back(sampler);
    tinygltf::AnimationChannel channel;
    channel.sampler = 0;
    channel.target_node = node;
    channel.target_path = path;
    anim.channels.push_back(channel);
    model.animations.push_back(anim);
}

// Leaves the model unchanged. The last two writer arguments turn pretty printing off and select
// the binary container.
bool GltfBuilder::WriteGlb(const std::string& path) const
{
    tinygltf::TinyGLTF writer;
    // embedImages and embedBuffers: everything lands in the .glb's binary chunk.
    if (!writer.WriteGltfSceneToFile(&model, path, true, true, false, true)) {
        std::fprintf(stderr, "[samplegen] cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

}
