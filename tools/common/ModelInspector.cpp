/*
 * Parses binary glTF and measures what it contains. LoadGlb yields the model, ReadFloats and
 * ReadIndices flatten its accessors into plain arrays, and Inspect walks the node tree with them
 * to gather bounds, winding, volume and triangle count. Both readers rely on Locate to check an
 * accessor against its view and buffer before bytes are copied. They report failure as an empty
 * array, which Inspect treats as nothing to measure.
 */
#include "common/ModelInspector.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace tools {

namespace {

// Zero marks a type ReadFloats does not handle, such as a matrix, and makes it return an empty
// array.
int ComponentCount(int type)
{
    switch (type) {
    case TINYGLTF_TYPE_SCALAR: return 1;
    case TINYGLTF_TYPE_VEC2: return 2;
    case TINYGLTF_TYPE_VEC3: return 3;
    case TINYGLTF_TYPE_VEC4: return 4;
    default: return 0;
    }
}

// Location of an accessor's elements: nullopt when they fall outside the buffer.
struct Span {
    const std::uint8_t* data;
    // Bytes from the start of one element to the start of the next, more than the element's size
    // when attributes are interleaved.
    std::size_t stride;
};

std::optional<Span> Locate(const tinygltf::Model& model, const tinygltf::Accessor& acc, std::size_t elementSize)
{
    if (acc.bufferView < 0 || static_cast<std::size_t>(acc.bufferView) >= model.bufferViews.size())
        return std::nullopt;
    const auto& view = model.bufferViews[static_cast<std::size_t>(acc.bufferView)];
    if (view.buffer < 0 || static_cast<std::size_t>(view.buffer) >= model.buffers.size())
        return std::nullopt;
    const auto& buffer = model.buffers[static_cast<std::size_t>(view.buffer)].data;
    // In glTF a missing stride, read as 0, means the elements are tightly packed.
    const std::size_t stride = view.byteStride ? view.byteStride : elementSize;
    const std::size_t start = view.byteOffset + acc.byteOffset;
    // Must come before the end is computed: count is unsigned, so count - 1 would wrap around for
    // an empty accessor.
    if (acc.count == 0)
        return Span { buffer.data(), stride };
    // The last element needs only its own size, not a full stride: three 12-byte elements at
    // stride 32 end at start + 2 * 32 + 12 = start + 76.
    const std::size_t end = start + stride * (acc.count - 1) + elementSize;
    if (end > buffer.size() || end > view.byteOffset + view.byteLength)
        return std::nullopt;
    return Span { buffer.data() + start, stride };
}

}

std::optional<tinygltf::Model> ModelInspector::LoadGlb(const std::string& path, std::string* error)
{
    tinygltf::TinyGLTF loader;
    tinygltf::Model model;
    std::string err, warn;
    if (!loader.LoadBinaryFromFile(&model, &err, &warn, path)) {
        // The caller may pass null for error. When the loader gives no message a general one is
        // used; its warnings are dropped.
        if (error)
            *error = err.empty() ? "cannot read " + path : err;
        return std::nullopt;
    }
    return model;
}

std::optional<tinygltf::Model> ModelInspector::LoadGlb(const std::vector<std::uint8_t>& bytes, std::string* error)
{
    tinygltf::TinyGLTF loader;
    tinygltf::Model model;
    std::string err, warn;
    if (!loader.LoadBinaryFromMemory(&model, &err, &warn, bytes.data(), static_cast<unsigned int>(bytes.size()))) {
        if (error)
            *error = err.empty() ? "not a glb" : err;
        return std::nullopt;
    }
    return model;
}

// A full matrix wins over separate parts. Otherwise the result is translation * rotation * scale,
// with each absent part taken as identity.
glm::mat4 ModelInspector::LocalMatrix(const tinygltf::Node& node)
{
    if (node.matrix.size() == 16) {
        glm::mat4 m;
        // glTF and glm both store matrices column by column, so the values copy across in order.
        for (int i = 0; i < 16; ++i)
            glm::value_ptr(m)[i] = static_cast<float>(node.matrix[static_cast<std::size_t>(i)]);
        return m;
    }
    glm::mat4 m(1.0f);
    if (node.translation.size() == 3)
        m[3] = glm::vec4(static_cast<float>(node.translation[0]), static_cast<float>(node.translation[1]), static_cast<float>(node.translation[2]), 1.0f);
    glm::quat q(1, 0, 0, 0);
    if (node.rotation.size() == 4)
        q = glm::quat(static_cast<float>(node.rotation[3]), static_cast<float>(node.rotation[0]), static_cast<float>(node.rotation[1]),
                      static_cast<float>(node.rotation[2]));
    glm::vec3 s(1.0f);
    if (node.scale.size() == 3)
        s = glm::vec3(static_cast<float>(node.scale[0]), static_cast<float>(node.scale[1]), static_cast<float>(node.scale[2]));
    glm::mat4 r = glm::mat4_cast(q);
    // Scaling the columns of the rotation equals rotation * scale, so scale acts first, along the
    // node's own axes. The translation column is put in afterwards and stays unscaled.
    r[0] *= s.x;
    r[1] *= s.y;
    r[2] *= s.z;
    r[3] = m[3];
    return r;
}

// Returns the components flat, so two VEC3 elements give six floats. A bad index, a type other
// than float and an out-of-range accessor all give an empty array, just as an empty accessor does.
std::vector<float> ModelInspector::ReadFloats(const tinygltf::Model& model, int accessor)
{
    if (accessor < 0 || static_cast<std::size_t>(accessor) >= model.accessors.size())
        return {};
    const auto& acc = model.accessors[static_cast<std::size_t>(accessor)];
    const int n = ComponentCount(acc.type);
    if (acc.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT || n == 0)
        return {};
    const auto span = Locate(model, acc, sizeof(float) * static_cast<std::size_t>(n));
    if (!span)
        return {};
    std::vector<float> out(acc.count * static_cast<std::size_t>(n));
    // Copying element by element closes any stride gaps, and memcpy puts no alignment demand on
    // the source bytes.
    for (std::size_t i = 0; i < acc.count; ++i)
        std::memcpy(&out[i * static_cast<std::size_t>(n)], span->data + i * span->stride, sizeof(float) * static_cast<std::size_t>(n));
    return out;
}

// Widens 1, 2 and 4 byte indices to 32 bits. A primitive without indices carries -1 here and gets
// an empty list, so Inspect finds no triangles in it.
std::vector<std::uint32_t> ModelInspector::ReadIndices(const tinygltf::Model& model, int accessor)
{
    if (accessor < 0 || static_cast<std::size_t>(accessor) >= model.accessors.size())
        return {};
    const auto& acc = model.accessors[static_cast<std::size_t>(accessor)];
    std::size_t size = 0;
    switch (acc.componentType) {
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: size = 1; break;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: size = 2; break;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: size = 4; break;
    default: return {};
    }
    const auto span = Locate(model, acc, size);
    if (!span)
        return {};
    std::vector<std::uint32_t> out(acc.count);
    for (std::size_t i = 0; i < acc.count; ++i) {
        const std::uint8_t* p = span->data + i * span->stride;
        if (size == 1) {
            out[i] = *p;
        } else if (size == 2) {
            std::uint16_t v;
            std::memcpy(&v, p, 2);
            out[i] = v;
        } else {
            std::memcpy(&out[i], p, 4);
        }
    }
    return out;
}

// Descends one path segment at a time, taking the first child whose name matches. For "a/b" the
// segments start at 0 and 2; an empty path never enters the loop and yields the root.
int ModelInspector::FindNode(const tinygltf::Model& model, const std::string& path)
{
    if (model.scenes.empty() || model.scenes[0].nodes.empty())
        return -1;
    int node = model.scenes[0].nodes[0];
    std::size_t start = 0;
    while (start < path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string name = path.substr(start, end - start);
        int next = -1;
        for (int child : model.nodes[static_cast<std::size_t>(node)].children)
            if (model.nodes[static_cast<std::size_t>(child)].name == name) {
                next = child;
                break;
            }
        if (next < 0)
            return -1;
        node = next;
        // After the last segment end equals path.size(), so start passes it and the loop stops.
        start = end + 1;
    }
    return node;
}

ModelInspector::Stats ModelInspector::Inspect(const tinygltf::Model& model, const std::vector<std::string>& skip)
{
    Stats stats;
    // Inverted bounds, so the first vertex sets both corners. If they are still inverted at the
    // end, no vertex was counted and the box is reset to zero.
    stats.min = glm::vec3(std::numeric_limits<float>::max());
    stats.max = glm::vec3(std::numeric_limits<float>::lowest());
    std::size_t agreeing = 0, faces = 0;
    double signedVolume = 0.0;

    // State a node hands down to its children: the parent's world matrix and both flags, which
    // stay set for the whole subtree once a node turns them on.
    struct Item {
        int node;
        glm::mat4 parent;
        bool skipped;
        bool underBody;
    };
    std::vector<Item> stack;
    if (!model.scenes.empty())
        for (int n : model.scenes[0].nodes)
            stack.push_back({ n, glm::mat4(1.0f), false, false });
    while (!stack.empty()) {
        const Item item = stack.back();
        stack.pop_back();
        if (item.node < 0 || static_cast<std::size_t>(item.node) >= model.nodes.size())
            continue;
        const auto& node = model.nodes[static_cast<std::size_t>(item.node)];
        const glm::mat4 world = item.parent * LocalMatrix(node);
        const bool skipped = item.skipped || std::find(skip.begin(), skip.end(), node.name) != skip.end();
        const bool underBody = item.underBody || node.name == "Body";
        for (int c : node.children)
            stack.push_back({ c, world, skipped, underBody });
        if (node.mesh < 0 || static_cast<std::size_t>(node.mesh) >= model.meshes.size())
            continue;
        // The inverse transpose keeps normals perpendicular to their surface under uneven scale:
        // scaling x by 2 turns the direction (1, 1, 0) into (0.5, 1, 0).
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(world)));
        for (const auto& prim : model.meshes[static_cast<std::size_t>(node.mesh)].primitives) {
            const auto pos = prim.attributes.count("POSITION") ? ReadFloats(model, prim.attributes.at("POSITION")) : std::vector<float> {};
            const auto nrm = prim.attributes.count("NORMAL") ? ReadFloats(model, prim.attributes.at("NORMAL")) : std::vector<float> {};
            const auto idx = ReadIndices(model, prim.indices);
            const std::size_t count = pos.size() / 3;
            // Without positions, or with a differing number of normals, the primitive adds nothing
            // to any figure, its triangle count included.
            if (count == 0 || nrm.size() != pos.size())
                continue;
            std::vector<glm::vec3> p(count), n(count);
            for (std::size_t i = 0; i < count; ++i) {
                p[i] = glm::vec3(world * glm::vec4(pos[3 * i], pos[3 * i + 1], pos[3 * i + 2], 1.0f));
                const glm::vec3 local(nrm[3 * i], nrm[3 * i + 1], nrm[3 * i + 2]);
                // Measured on the stored normal, before the node's matrix, so a scaled node does
                // not count as an error.
                stats.normalLengthError = std::max(stats.normalLengthError, std::abs(glm::length(local) - 1.0f));
                n[i] = glm::normalize(normalMatrix * local);
                // Skipping affects the bounds only; triangles and winding still include these
                // meshes.
                if (!skipped) {
                    stats.min = glm::min(stats.min, p[i]);
                    stats.max = glm::max(stats.max, p[i]);
                }
            }
            for (std::size_t t = 0; t + 2 < idx.size(); t += 3) {
                const std::uint32_t a = idx[t], b = idx[t + 1], c = idx[t + 2];
                if (a >= count || b >= count || c >= count)
                    continue;
                ++faces;
                const glm::vec3 face = glm::cross(p[b] - p[a], p[c] - p[a]);
                // The cross product points to the side from which the corners run
                // counter-clockwise, and the summed vertex normals stand for the intended outside.
                // A triangle without area gives 0 and counts as a face that does not agree.
                if (glm::dot(face, n[a] + n[b] + n[c]) > 0.0f)
                    ++agreeing;
            }
            const std::string material = prim.material >= 0 && static_cast<std::size_t>(prim.material) < model.materials.size()
                ? model.materials[static_cast<std::size_t>(prim.material)].name
                : std::string();
            // Outer panels of the body (shell, doors, lid, wheels, trim) enclose
            // the car: with outward faces their signed volume is positive.
            if (underBody && (material.rfind("Paint", 0) == 0 || material == "Glass" || material == "Trim")) {
                // Each triangle forms a tetrahedron with the origin, whose signed volume is a
                // sixth of the triple product: corners at (1,0,0), (0,1,0) and (0,0,1) give 1/6.
                // Over a closed surface the parts outside cancel, and reversing the winding flips
                // the sign.
                for (std::size_t t = 0; t + 2 < idx.size(); t += 3) {
                    const std::uint32_t ia = idx[t], ib = idx[t + 1], ic = idx[t + 2];
                    if (ia < count && ib < count && ic < count)
                        signedVolume += static_cast<double>(glm::dot(p[ia], glm::cross(p[ib], p[ic]))) / 6.0;
                }
            }
            // Runs once per node that uses the mesh, so a mesh shared by four nodes counts four
            // times.
            stats.triangles += idx.size() / 3;
        }
    }
    stats.bodyVolume = signedVolume;
    // A fraction from 0 to 1, so 9 agreeing faces of 10 give 0.9; with no faces it is 0 rather
    // than a division by zero.
    stats.windingAgreement = faces ? static_cast<double>(agreeing) / static_cast<double>(faces) : 0.0;
    if (stats.min.x > stats.max.x)
        stats.min = stats.max = glm::vec3(0.0f);
    return stats;
}

}
