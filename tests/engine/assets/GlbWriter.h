/*
 * Assembles a complete GLB in memory for tests. The Add functions append bytes to one buffer,
 * describe them in the JSON and return the index by which later JSON refers to them; Finish then
 * packs JSON and buffer into the container. Both parts are public, so a caller writes meshes and
 * nodes directly and can alter a value after it was added. Finish works on copies, so the same
 * writer can be changed and finished again.
 */
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace engine::testing {

// Builds small glTF binaries for importer tests: the JSON by hand, the
// binary chunk from typed arrays. Tests then break the JSON on purpose.
class GlbWriter {
public:
    static constexpr int Float = 5126, UShort = 5123, UByte = 5121;

    nlohmann::json gltf = { { "asset", { { "version", "2.0" } } } };
    std::vector<uint8_t> bin;
    // Raw text put in place of the string value "key" as the file is
    // written, for JSON too deep for nlohmann's recursive writer.
    std::vector<std::pair<std::string, std::string>> splices;

    // Pads before appending, so that each view starts on a multiple of 4. After three 16-bit
    // indices at offset 0 the buffer holds 6 bytes; the next view then starts at 8, while the
    // index view keeps its byteLength of 6.
    int AddView(const void* data, size_t size)
    {
        while (bin.size() % 4) {
            bin.push_back(0);
        }
        const size_t offset = bin.size();
        bin.resize(offset + size);
        std::memcpy(bin.data() + offset, data, size);
        gltf["bufferViews"].push_back({ { "buffer", 0 }, { "byteOffset", offset }, { "byteLength", size } });
        return static_cast<int>(gltf["bufferViews"].size()) - 1;
    }

    int AddAccessor(int view, int componentType, const std::string& type, size_t count)
    {
        gltf["accessors"].push_back({ { "bufferView", view }, { "componentType", componentType }, { "type", type }, { "count", count } });
        return static_cast<int>(gltf["accessors"].size()) - 1;
    }

    // components must be the number of floats that type stands for, and not zero, because the
    // count is their quotient: 9 floats as VEC3 make 3 elements.
    int AddFloats(const std::vector<float>& values, const std::string& type, int components)
    {
        const int view = AddView(values.data(), values.size() * sizeof(float));
        return AddAccessor(view, Float, type, values.size() / static_cast<size_t>(components));
    }

    int AddIndices(const std::vector<uint16_t>& indices)
    {
        const int view = AddView(indices.data(), indices.size() * sizeof(uint16_t));
        return AddAccessor(view, UShort, "SCALAR", indices.size());
    }

    std::vector<uint8_t> Finish() const
    {
        nlohmann::json j = gltf;
        std::vector<uint8_t> body = bin;
        while (body.size() % 4) {
            body.push_back(0);
        }
        j["buffers"] = nlohmann::json::array({ { { "byteLength", body.size() } } });
        std::string text = j.dump();
        // Replaces the first match only, quotes included, so raw must bring its own quotes if it
        // is to be a string. This comes before the padding and the lengths because it changes the
        // size of the text.
        for (const auto& [key, raw] : splices) {
            const std::string quoted = "\"" + key + "\"";
            if (const auto at = text.find(quoted); at != std::string::npos) {
                text.replace(at, quoted.size(), raw);
            }
        }
        // Spaces keep the text valid JSON, where zero bytes would not.
        while (text.size() % 4) {
            text.push_back(' ');
        }
        std::vector<uint8_t> out;
        // Writes the lowest byte first, as GLB requires: 0x46546C67 comes out as 67 6C 54 46, the
        // letters glTF.
        auto u32 = [&](uint32_t v) {
            for (int i = 0; i < 4; ++i) {
                out.push_back(static_cast<uint8_t>(v >> (8 * i)));
            }
        };
        u32(0x46546C67); // "glTF"
        u32(2);
        // The total counts the 12-byte file header and an 8-byte header for each of the two
        // chunks, with both chunks at their padded sizes.
        u32(static_cast<uint32_t>(12 + 8 + text.size() + 8 + body.size()));
        u32(static_cast<uint32_t>(text.size()));
        u32(0x4E4F534A); // "JSON"
        out.insert(out.end(), text.begin(), text.end());
        u32(static_cast<uint32_t>(body.size()));
        u32(0x004E4942); // "BIN"
        out.insert(out.end(), body.begin(), body.end());
        return out;
    }
};

// A model of one triangle under one root node of that name.
inline std::vector<uint8_t> TriangleGlb(const std::string& rootName)
{
    GlbWriter w;
    const int pos = w.AddFloats({ 0, 0, 0, 1, 0, 0, 0, 1, 0 }, "VEC3", 3);
    w.gltf["meshes"] = { { { "primitives", { { { "attributes", { { "POSITION", pos } } } } } } } };
    w.gltf["nodes"] = { { { "name", rootName }, { "mesh", 0 } } };
    w.gltf["scenes"] = { { { "nodes", { 0 } } } };
    return w.Finish();
}

}
