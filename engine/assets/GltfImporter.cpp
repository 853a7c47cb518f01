/*
 * Turns the bytes of a glTF binary into a ModelAsset whose geometry, node poses and animation keys
 * are left-handed. Import frames the JSON chunk, puts that text through the limit check and the
 * image view check, and only then lets tinygltf parse it. An Importer then fills the model from
 * the parsed data in a fixed order, textures, materials, meshes, nodes, animations, because later
 * stages look up what earlier ones made. A failure leaves one message and a null model in the
 * result, while lesser faults become warnings and the import goes on. The ImportGlb functions add
 * file reading and logging around this.
 */
#include "engine/assets/GltfImporter.h"

#include "engine/assets/AnimationClip.h"
#include "engine/assets/ComponentData.h"
#include "engine/assets/ModelAsset.h"
#include "engine/assets/TextureImporter.h"
#include "engine/core/JsonLimits.h"
#include "engine/core/Log.h"
#include "engine/image/Image.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture2D.h"

#include <tiny_gltf.h> // glTF parse

#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp> // checks made before tinygltf parses

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <string_view>

// Sections:
//   1. tinygltf set-up: no file access, our own checked image decode
//   2. checked accessor reads
//   3. textures and materials
//   4. meshes
//   5. nodes
//   6. animations
//   7. entry points

namespace engine {

namespace {

// 1. tinygltf set-up ---------------------------------------------------------

// A model names nothing outside itself: every file request is refused.
bool NoFileExists(const std::string&, void*) { return false; }
// Paths stay as the model wrote them: no home directory or environment variable is filled in.
std::string NoExpand(const std::string& path, void*) { return path; }
// Fails the read with a message that names the path, so the log shows which file the model asked
// for. The error string is optional, hence the test before writing to it.
bool NoRead(std::vector<unsigned char>*, std::string* err, const std::string& path, void*)
{
    if (err) {
        *err = "external file refused: " + path;
    }
    return false;
}
bool NoWrite(std::string* err, const std::string&, const std::vector<unsigned char>&, void*)
{
    if (err) {
        *err = "writing refused";
    }
    return false;
}

// Images decode through our checked decoder. A picture that fails leaves
// its image empty (a warning later) rather than failing the whole model.
bool DecodeGltfImage(tinygltf::Image* image, const int index, std::string*, std::string* warn, int, int, const unsigned char* bytes, int size, void*)
{
    Image decoded;
    std::string error;
    // The size arrives as a signed int and is tested before the cast, since -1 as a size_t would
    // make a span of nearly 2^64 bytes.
    if (size <= 0 || !TextureImporter::DecodeImage(std::span<const uint8_t>(bytes, static_cast<size_t>(size)), decoded, error)) {
        if (warn) {
            *warn += "image " + std::to_string(index) + " does not decode (" + error + "); ";
        }
        // True lets tinygltf carry on with the other images. This one keeps no pixels, so the size
        // test in ImportTextures fails for it and the texture slot stays null.
        return true;
    }
    // ImportTextures accepts a picture only in this layout: 4 components of 8 bits, and width *
    // height * 4 bytes of pixels. A picture of 2 by 3 must therefore bring 24 bytes.
    image->width = decoded.width;
    image->height = decoded.height;
    image->component = 4;
    image->bits = 8;
    image->pixel_type = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
    image->image = std::move(decoded.pixels);
    return true;
}

// True when [offset, offset + length) lies inside [0, size), with no sum
// that could wrap: offsets come from outside and may be near 2^64.
bool InsideOf(uint64_t offset, uint64_t length, uint64_t size) { return offset <= size && length <= size - offset; }

// Builds the number from single bytes, lowest first, so it works at any alignment and on a host of
// either byte order. The bytes 67 6C 54 46 give 0x46546C67.
uint32_t ReadU32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// The JSON chunk of a glTF binary; nothing when the header frames none.
std::optional<std::string_view> JsonChunk(std::span<const uint8_t> glb)
{
    constexpr uint32_t Magic = 0x46546C67, JsonType = 0x4E4F534A; // "glTF", "JSON"
    // 20 bytes are the 12 of the file header plus the 8 that open the first chunk, its length at
    // offset 12 and its type at 16. The size is tested first, so the reads after it stay inside
    // the data.
    if (glb.size() < 20 || ReadU32(glb.data()) != Magic || ReadU32(glb.data() + 16) != JsonType) {
        return std::nullopt;
    }
    const uint32_t length = ReadU32(glb.data() + 12);
    // The size is at least 20 by now, so the subtraction cannot wrap. In a file of 100 bytes the
    // chunk may claim at most 80.
    if (length > glb.size() - 20) {
        return std::nullopt;
    }
    // The view points into the caller's bytes and copies nothing, so it may be used only while
    // they live.
    return std::string_view(reinterpret_cast<const char*>(glb.data() + 20), length);
}

// A plain non-negative integer, as glTF writes counts, offsets and indices.
bool Count(const nlohmann::json& j, uint64_t& out)
{
    // The JSON library stores -1 as a signed number and 2.0 as a float, so both are turned away
    // here. On false the output keeps its old value, which lets callers preset a default.
    if (!j.is_number_unsigned()) {
        return false;
    }
    out = j.get<uint64_t>();
    return true;
}

// WARNING: tinygltf hands an image's buffer view to the image decoder as it
// parses, without checking that the view lies inside its buffer. So image
// views are checked here, on the same JSON, before tinygltf sees it. This is
// stricter than tinygltf: a value it would quietly default is refused.
// tinygltf makes each buffer exactly byteLength long or fails, so the
// declared lengths are the real ones.
bool ImageViewsInsideChecked(std::string_view text, std::string& error)
{
    // The last argument turns exceptions off, so broken text comes back as a discarded value
    // rather than a throw.
    const auto doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        return true; // tinygltf says what is wrong with it
    }
    // The lambda returns references, so the empty list it falls back on must outlive the call. A
    // key that is missing or not an array then reads as a list of no elements, and an index into
    // it is out of range.
    static const nlohmann::json none = nlohmann::json::array();
    auto list = [&](const char* key) -> const nlohmann::json& {
        auto it = doc.find(key);
        return it != doc.end() && it->is_array() ? *it : none;
    };
    const auto &images = list("images"), &views = list("bufferViews"), &buffers = list("buffers");
    for (size_t i = 0; i < images.size(); ++i) {
        const auto& image = images[i];
        // An image without a buffer view takes no bytes from a buffer view, so there is no range
        // to check.
        if (!image.is_object() || !image.contains("bufferView")) {
            continue;
        }
        const std::string where = "image " + std::to_string(i);
        uint64_t viewIndex = 0, bufferIndex = 0, offset = 0, length = 0, size = 0;
        // The order of the tests matters: the index is read, then compared with the list size, and
        // only then used to look at the element.
        if (!Count(image["bufferView"], viewIndex) || viewIndex >= views.size() || !views[viewIndex].is_object()) {
            error = where + ": buffer view " + image["bufferView"].dump() + " out of range";
            return false;
        }
        const auto& view = views[viewIndex];
        const std::string viewName = where + ": buffer view " + std::to_string(viewIndex);
        if (!view.contains("buffer") || !Count(view["buffer"], bufferIndex) || bufferIndex >= buffers.size() || !buffers[bufferIndex].is_object()) {
            error = viewName + ": buffer out of range";
            return false;
        }
        const auto& buffer = buffers[bufferIndex];
        // A missing byte offset keeps the preset 0, as glTF defines it. Both lengths are required,
        // because the range test below means nothing without them.
        if ((view.contains("byteOffset") && !Count(view["byteOffset"], offset)) || !view.contains("byteLength") || !Count(view["byteLength"], length)
            || !buffer.contains("byteLength") || !Count(buffer["byteLength"], size)) {
            error = viewName + ": byte offset or length is not a byte count";
            return false;
        }
        // With a buffer of 100 bytes, offset 10 and length 90 pass, and length 91 fails. The
        // INT_MAX bound is there because the image decoder callback gets its size as an int, and a
        // greater length would not fit.
        if (!InsideOf(offset, length, size) || length > static_cast<uint64_t>(INT_MAX)) {
            error = viewName + " lies outside its buffer";
            return false;
        }
    }
    return true;
}

// The image check reads only three of the document's lists. Parsing the whole
// text for them costs as much as a good part of tinygltf's own parse, so one
// pass over the text's brackets and strings finds where those lists' values
// lie, and the check parses a document of just them. The pass is only right
// on valid JSON, which is all tinygltf lets through to its images; a top-level
// key it cannot read plainly (an escape in it, one given twice) leaves it in
// doubt, and the whole text is checked instead.
struct ImageLists {
    // Keys and values share their index, and ImageViewsInside relies on the images being at 0.
    static constexpr const char* Keys[3] = { "images", "bufferViews", "buffers" };
    std::string_view values[3];
    bool doubt { false };
};

// Works by bracket depth: 1 is inside the top-level object, where a string in key position names a
// member. In {"images":[{}],"buffers":[]} the first key sets current to 0, the colon marks where
// its value starts, and the comma back at depth 1 ends it as [{}]. The last member has no comma
// after it, so the closing brace ends that one. The values are views into the text and live as
// long as it does.
ImageLists FindImageLists(std::string_view text)
{
    ImageLists lists;
    int depth = 0;
    bool expectKey = false;
    int current = -1; // the list whose value is being read
    size_t valueStart = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (ch == '"') {
            // Strings are skipped whole; at depth 1 in key position they are keys.
            const size_t start = i + 1;
            bool escaped = false;
            // A backslash hides just the character after it. In a string ending in two backslashes
            // and a quote, the first sets escaped, the second clears it, and so the quote does
            // close the string. Brackets, commas and colons inside strings never reach the switch.
            for (++i; i < text.size() && (escaped || text[i] != '"'); ++i) {
                escaped = !escaped && text[i] == '\\';
            }
            if (depth == 1 && expectKey) {
                expectKey = false;
                const std::string_view key = text.substr(start, std::min(i, text.size()) - start);
                if (key.find('\\') != std::string_view::npos) {
                    lists.doubt = true;
                    return lists;
                }
                for (int k = 0; k < 3; ++k) {
                    if (key == ImageLists::Keys[k]) {
                        // A second list under the same name would replace the first one found, and
                        // the parser may not pick the same one, so the whole text is checked
                        // instead.
                        if (!lists.values[k].empty()) {
                            lists.doubt = true;
                            return lists;
                        }
                        current = k;
                    }
                }
            }
            continue;
        }
        switch (ch) {
        case '{':
        case '[':
            if (++depth == 1) {
                expectKey = ch == '{';
                // A top-level array has no keys to look for. The full check then finds that the
                // document is not an object and leaves the message to tinygltf.
                if (!expectKey) {
                    lists.doubt = true;
                    return lists;
                }
            }
            break;
        case '}':
        case ']':
            // Reaching depth 0 means the top-level object has closed, which ends the member that
            // was still being read.
            if (--depth == 0 && current >= 0) {
                lists.values[current] = text.substr(valueStart, i - valueStart);
                current = -1;
            }
            break;
        case ':':
            // Colons deeper down belong to nested objects and must not move the start of the value
            // being read.
            if (depth == 1) {
                valueStart = i + 1;
            }
            break;
        case ',':
            if (depth == 1) {
                if (current >= 0) {
                    lists.values[current] = text.substr(valueStart, i - valueStart);
                    current = -1;
                }
                expectKey = true;
            }
            break;
        default:
            break;
        }
    }
    return lists;
}

bool ImageViewsInside(std::string_view text, std::string& error)
{
    const auto lists = FindImageLists(text);
    if (lists.doubt) {
        return ImageViewsInsideChecked(text, error);
    }
    // A model without images needs no further check, so this path costs one pass over the text and
    // no parse.
    if (lists.values[0].empty()) {
        return true; // no images
    }
    // Each list is copied whole, so the indices in it, and with them the numbers in error
    // messages, are those of the full document. The text grows to the form
    // {"images":[...],"bufferViews":[...],"buffers":[...]}. Its first character is the brace, so a
    // size above 1 means that a member is already there and a comma is due.
    std::string small = "{";
    for (int k = 0; k < 3; ++k) {
        if (!lists.values[k].empty()) {
            small += (small.size() > 1 ? ",\"" : "\"") + std::string(ImageLists::Keys[k]) + "\":";
            small += lists.values[k];
        }
    }
    small += "}";
    return ImageViewsInsideChecked(small, error);
}

int ComponentCount(int type)
{
    switch (type) {
    case TINYGLTF_TYPE_SCALAR:
        return 1;
    case TINYGLTF_TYPE_VEC2:
        return 2;
    case TINYGLTF_TYPE_VEC3:
        return 3;
    case TINYGLTF_TYPE_VEC4:
        return 4;
    default:
        return 0; // matrices are never read here
    }
}

// Bytes in one component. Zero marks a type that is not read here, and Locate refuses the accessor
// on it before any stride or span is worked out.
int ComponentSize(int componentType)
{
    switch (componentType) {
    case TINYGLTF_COMPONENT_TYPE_BYTE:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
        return 1;
    case TINYGLTF_COMPONENT_TYPE_SHORT:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
        return 2;
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
    case TINYGLTF_COMPONENT_TYPE_FLOAT:
        return 4;
    default:
        return 0;
    }
}

// True for an empty list too. ReadPose relies on that, because a node may leave out its
// translation, rotation or scale.
bool Finite(const std::vector<double>& v)
{
    return std::all_of(v.begin(), v.end(), [](double d) { return std::isfinite(d); });
}

// Decides whether a list in the material extras is set as a colour or as a plain vector. Both
// spellings count in any case, so _RimColor and tintcolour match.
bool NameHoldsColor(const std::string& name)
{
    std::string lower(name);
    // The character is taken as unsigned because tolower is undefined for negative values, which
    // bytes outside ASCII become where char is signed.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find("color") != std::string::npos || lower.find("colour") != std::string::npos;
}

// Converts glTF's right-handed values into the left-handed world.
Vec3 FlipZ(Vec3 v) { return { v.x, v.y, -v.z }; }
// Mirroring Z turns rotations about X and Y the other way round and leaves those about Z alone. A
// quarter turn about Y, (0, 0.707, 0, 0.707), becomes (0, -0.707, 0, 0.707). The Quat constructor
// takes w first, unlike glTF, which stores it last.
Quat FlipRotation(float x, float y, float z, float w) { return Quat(w, -x, -y, z); }

// Serves one import and holds only references, so the parsed model, the asset and the result must
// outlive it. Methods that return bool give false only after Fail has recorded why; a problem
// reported through Warn does not stop the import. Run is meant to be called once, since it moves
// pixels out of the parsed model and appends to the asset's lists.
class Importer {
public:
    Importer(tinygltf::Model& gltf, ModelAsset& out, GltfImporter::Result& result)
        : g(gltf)
        , model(out)
        , r(result)
    {
    }

    bool Run()
    {
        // Stops at the first stage that fails. The asset is then partly filled, and Import does
        // not hand it out.
        return ImportTextures() && ImportMaterials() && ImportMeshes() && ImportNodes() && ImportAnimations();
    }

private:
    bool Fail(const std::string& message)
    {
        // The first message stays, because it comes from the place nearest the fault. Returning
        // false lets a caller write return Fail(...) in one step.
        if (r.error.empty()) {
            r.error = "[GltfImporter] " + model.name + ": " + message;
        }
        return false;
    }
    void Warn(const std::string& message) { r.warnings.push_back("[GltfImporter] " + model.name + ": " + message); }

    // 2. Checked accessor reads ----------------------------------------------

    struct View {
        const uint8_t* base { nullptr }; // first element, or null for zeros
        // Elements start stride bytes apart, which is more than their own size when several
        // attributes are interleaved in one buffer view. The base pointer borrows memory from the
        // parsed buffers, so a View must not outlive them.
        size_t count { 0 };
        size_t stride { 0 };
        int components { 0 };
        int componentType { 0 };
        bool normalized { false };
    };

    // Finds where the accessor's elements lie and checks that every byte of
    // them is inside its buffer view and buffer.
    bool Locate(int accessorIndex, std::initializer_list<int> types, View& view, const char* what)
    {
        // The sign is tested before the cast, since a negative index would turn into a huge one.
        if (accessorIndex < 0 || static_cast<size_t>(accessorIndex) >= g.accessors.size()) {
            return Fail(std::string(what) + ": accessor index " + std::to_string(accessorIndex) + " out of range");
        }
        const auto& a = g.accessors[static_cast<size_t>(accessorIndex)];
        const std::string where = std::string(what) + " (accessor " + std::to_string(accessorIndex) + ")";
        if (std::find(types.begin(), types.end(), a.type) == types.end()) {
            return Fail(where + ": unexpected element type " + std::to_string(a.type));
        }
        // A sparse accessor keeps replacement values in further buffer views. Reading just its
        // base values would give wrong data without a word, so it is refused.
        if (a.sparse.isSparse) {
            return Fail(where + ": sparse accessors are not supported");
        }
        const int compSize = ComponentSize(a.componentType);
        if (compSize == 0) {
            return Fail(where + ": bad component type " + std::to_string(a.componentType));
        }
        // This bound comes before anything is sized from the count. An accessor without a buffer
        // view has no bytes to hold its count down, so nothing else would limit it.
        if (a.count > GltfImporter::MaxElements) {
            return Fail(where + ": too many elements (" + std::to_string(a.count) + ")");
        }
        view.count = a.count;
        view.components = ComponentCount(a.type);
        view.componentType = a.componentType;
        view.normalized = a.normalized;
        const size_t elementSize = static_cast<size_t>(view.components) * static_cast<size_t>(compSize);
        // Readers must test base before they use it: a null base stands for count elements of
        // zeros, with no memory behind them.
        if (a.bufferView < 0) {
            view.base = nullptr; // all zeros, as glTF defines it
            view.stride = elementSize;
            return true;
        }
        if (static_cast<size_t>(a.bufferView) >= g.bufferViews.size()) {
            return Fail(where + ": buffer view " + std::to_string(a.bufferView) + " out of range");
        }
        const auto& bv = g.bufferViews[static_cast<size_t>(a.bufferView)];
        if (bv.buffer < 0 || static_cast<size_t>(bv.buffer) >= g.buffers.size()) {
            return Fail(where + ": buffer " + std::to_string(bv.buffer) + " out of range");
        }
        const auto& buffer = g.buffers[static_cast<size_t>(bv.buffer)].data;
        // Measured against the bytes really loaded. The test on the accessor further down is
        // relative to the buffer view, so it holds only once the view itself is known to lie
        // inside the buffer.
        if (!InsideOf(bv.byteOffset, bv.byteLength, buffer.size())) {
            return Fail(where + ": buffer view runs past its buffer");
        }
        // A stride of 0 means that the elements are packed. One smaller than the element would
        // make neighbours overlap, and 252 is the largest that glTF allows.
        const size_t stride = bv.byteStride ? bv.byteStride : elementSize;
        if (stride < elementSize || stride > 252) {
            return Fail(where + ": bad byte stride " + std::to_string(stride));
        }
        // The last element ends at byteOffset + (count - 1) * stride + elementSize.
        size_t span = 0;
        // Three elements of 12 bytes at a stride of 16 span 2 * 16 + 12 = 44 bytes, as the last
        // one needs no padding after it. An empty accessor keeps a span of 0, and testing the
        // count first stops count - 1 from wrapping.
        if (a.count > 0
            && (__builtin_mul_overflow(a.count - 1, stride, &span) || __builtin_add_overflow(span, elementSize, &span))) {
            return Fail(where + ": elements run past the buffer view");
        }
        // InsideOf below would refuse this as well; the separate test gives a message that says
        // more exactly what is wrong.
        if (a.byteOffset > bv.byteLength) {
            return Fail(where + ": starts past the buffer view");
        }
        if (!InsideOf(a.byteOffset, span, bv.byteLength)) {
            return Fail(where + ": elements run past the buffer view");
        }
        view.base = buffer.data() + bv.byteOffset + a.byteOffset;
        view.stride = stride;
        return true;
    }

    // Checks that the accessor holds float elements (or normalized integers
    // where `allowNormalized`) and finds them.
    bool LocateFloats(int accessorIndex, std::initializer_list<int> types, bool allowNormalized, View& view, const char* what)
    {
        // The shape and the byte range are settled first, so the component type looked at below is
        // one that ComponentSize knows.
        if (!Locate(accessorIndex, types, view, what)) {
            return false;
        }
        const bool isFloat = view.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT;
        // Normalized 32-bit integers are left out because EachFloatOf has no conversion for them.
        // With this test passed, the type is float or one of the four 8-bit and 16-bit ones.
        const bool isNormInt = allowNormalized && view.normalized && view.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;
        if (!isFloat && !isNormInt) {
            return Fail(std::string(what) + ": component type " + std::to_string(view.componentType) + " not allowed here");
        }
        return true;
    }

    // Hands each element of a located view, in order, to `put(values)` as
    // `view.components` floats, every one of them finite.
    template<typename Put>
    bool EachFloat(const View& view, const char* what, Put&& put)
    {
        // Picks the loop with the fixed element size at run time. The default serves 4, the only
        // other count that the type lists passed to LocateFloats can give.
        switch (view.components) {
        case 1:
            return EachFloatOf<1>(view, what, put);
        case 2:
            return EachFloatOf<2>(view, what, put);
        case 3:
            return EachFloatOf<3>(view, what, put);
        default:
            return EachFloatOf<4>(view, what, put);
        }
    }

    // The same with the element size known, so that the copy of each one is a move of a few registers.
    template<size_t N, typename Put>
    bool EachFloatOf(const View& view, const char* what, Put& put)
    {
        float v[4] {};
        // An accessor without a buffer view still delivers its full count, each element being the
        // zeros that v starts with.
        if (!view.base) {
            for (size_t i = 0; i < view.count; ++i) {
                put(static_cast<const float*>(v));
            }
            return true;
        }
        if (view.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT) {
            // The flag gathers the result over all values, so the loop needs no early exit. By the
            // time it turns out false, put has already had the bad values, so what a caller
            // collected counts only when this returns true.
            bool finite = true;
            for (size_t i = 0; i < view.count; ++i) {
                // Copied rather than read through a float pointer, because nothing here checks
                // that the address is aligned for floats.
                std::memcpy(v, view.base + i * view.stride, N * sizeof(float));
                for (size_t c = 0; c < N; ++c) {
                    finite &= std::isfinite(v[c]);
                }
                put(static_cast<const float*>(v));
            }
            return finite || Fail(std::string(what) + ": value that is not a finite number");
        }
        const size_t compSize = static_cast<size_t>(ComponentSize(view.componentType));
        for (size_t i = 0; i < view.count; ++i) {
            const uint8_t* element = view.base + i * view.stride;
            for (size_t c = 0; c < N; ++c) {
                const uint8_t* p = element + c * compSize;
                // Integers map so that the largest value gives 1: an unsigned byte of 255 is 1.0
                // and 51 is 0.2. Signed types have one more step below zero, so -128 / 127 would
                // be about -1.008 and is held at -1.
                switch (view.componentType) {
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                    v[c] = static_cast<float>(*p) / 255.0f;
                    break;
                case TINYGLTF_COMPONENT_TYPE_BYTE:
                    v[c] = std::max(static_cast<float>(static_cast<int8_t>(*p)) / 127.0f, -1.0f);
                    break;
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                    uint16_t u;
                    std::memcpy(&u, p, 2);
                    v[c] = static_cast<float>(u) / 65535.0f;
                    break;
                }
                case TINYGLTF_COMPONENT_TYPE_SHORT: {
                    int16_t s;
                    std::memcpy(&s, p, 2);
                    v[c] = std::max(static_cast<float>(s) / 32767.0f, -1.0f);
                    break;
                }
                default:
                    v[c] = 0.0f;
                    break;
                }
            }
            put(static_cast<const float*>(v));
        }
        return true;
    }

    // Reads float elements (or normalized integers where `allowNormalized`), packed.
    bool ReadFloats(int accessorIndex, std::initializer_list<int> types, bool allowNormalized, std::vector<float>& out, View& view, const char* what)
    {
        // The view is handed back along with the values, because ImportAnimations needs the
        // element count and width to match values with keys.
        if (!LocateFloats(accessorIndex, types, allowNormalized, view, what)) {
            return false;
        }
        const size_t components = static_cast<size_t>(view.components);
        out.clear();
        out.reserve(view.count * components);
        return EachFloat(view, what, [&](const float* v) { out.insert(out.end(), v, v + components); });
    }

    bool ReadIndices(int accessorIndex, size_t vertexCount, std::vector<uint32_t>& out)
    {
        View view;
        if (!Locate(accessorIndex, { TINYGLTF_TYPE_SCALAR }, view, "indices")) {
            return false;
        }
        // Read first and checked after, so that the copy loop carries no exit.
        auto read = [&]<typename T>(T) {
            // One loop serves the three index widths, each widened to 32 bits. Without a buffer
            // view every index is 0, which passes as long as there is at least one vertex.
            out.resize(view.count);
            uint32_t largest = 0;
            for (size_t i = 0; i < view.count; ++i) {
                T v {};
                if (view.base) {
                    std::memcpy(&v, view.base + i * view.stride, sizeof(T));
                }
                out[i] = v;
                largest = std::max<uint32_t>(largest, v);
            }
            // With 4 vertices an index of 3 passes and 4 fails. The largest one settles it for the
            // whole list, and the first bad one is searched for only to name it in the message. An
            // empty list has no index to check.
            if (!out.empty() && largest >= vertexCount) {
                const uint32_t first = *std::find_if(out.begin(), out.end(), [&](uint32_t v) { return v >= vertexCount; });
                return Fail("index " + std::to_string(first) + " outside the " + std::to_string(vertexCount) + " vertices");
            }
            return true;
        };
        // The argument's value is not used; its type alone tells the lambda how many bytes to copy
        // for an index. Signed and float types are refused.
        switch (view.componentType) {
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            return read(uint8_t {});
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
            return read(uint16_t {});
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
            return read(uint32_t {});
        default:
            return Fail("indices: component type " + std::to_string(view.componentType) + " not allowed");
        }
    }

    // 3. Textures and materials ----------------------------------------------

    bool ImportTextures()
    {
        // One slot for each glTF texture keeps the indices in step with the file. A texture that
        // is left out stays null, and a material naming it gets no texture in that slot.
        model.textures.assign(g.textures.size(), nullptr);
        for (size_t i = 0; i < g.textures.size(); ++i) {
            const auto& t = g.textures[i];
            if (t.source < 0 || static_cast<size_t>(t.source) >= g.images.size()) {
                Warn("texture " + std::to_string(i) + " has no image; left out");
                continue;
            }
            auto& img = g.images[static_cast<size_t>(t.source)];
            // Negative sizes count as 0 here, so the product is never built from a negative number
            // cast to size_t. The test below then refuses sizes of 0 or less by themselves.
            const size_t expected = static_cast<size_t>(std::max(img.width, 0)) * static_cast<size_t>(std::max(img.height, 0)) * 4;
            if (img.width <= 0 || img.height <= 0 || img.component != 4 || img.bits != 8 || img.image.size() != expected) {
                Warn("image of texture " + std::to_string(i) + " did not decode; left out");
                continue;
            }
            Image picture;
            picture.width = img.width;
            picture.height = img.height;
            // Textures sharing an image copy it; the last one takes it over.
            const bool shared = std::count_if(g.textures.begin() + static_cast<long>(i) + 1, g.textures.end(), [&](const tinygltf::Texture& o) { return o.source == t.source; }) > 0;
            // If textures 0 and 2 both use image 1, texture 0 copies the pixels and texture 2
            // moves them. Moving them at once would leave texture 2 with an empty image, and it
            // would be left out as not decoded.
            picture.pixels = shared ? img.image : std::move(img.image);
            auto texture = Texture2D::FromImage(picture, true);
            // The image's own name comes first, then the texture's, then one made from the model
            // name and the index. The name matters beyond log lines, because material extras ask
            // FindTexture for textures by name.
            if (!img.name.empty()) {
                texture->name = img.name;
            } else if (!t.name.empty()) {
                texture->name = t.name;
            } else {
                texture->name = model.name + "_texture" + std::to_string(i);
            }
            if (t.sampler >= 0 && static_cast<size_t>(t.sampler) < g.samplers.size()) {
                const auto& s = g.samplers[static_cast<size_t>(t.sampler)];
                // Nearest magnification decides first, whatever the minification filter is. Any
                // other pair without linear mipmaps leaves the texture's default.
                if (s.magFilter == TINYGLTF_TEXTURE_FILTER_NEAREST) {
                    texture->filterMode = FilterMode::Point;
                } else if (s.minFilter == TINYGLTF_TEXTURE_FILTER_LINEAR_MIPMAP_LINEAR) {
                    texture->filterMode = FilterMode::Trilinear;
                }
                if (s.wrapS == TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE) {
                    texture->wrapMode = TextureWrapMode::Clamp;
                } else if (s.wrapS == TINYGLTF_TEXTURE_WRAP_MIRRORED_REPEAT) {
                    texture->wrapMode = TextureWrapMode::Mirror;
                }
            }
            model.textures[i] = std::move(texture);
        }
        return true;
    }

    std::shared_ptr<Texture2D> TextureAt(int index, int texCoord, const std::string& material, const char* slot)
    {
        // A negative index means that the material has no such texture, which is normal and gives
        // no warning. The result may be null for an index in range too, when ImportTextures left
        // that texture out, so callers test it before setting a slot.
        if (index < 0) {
            return nullptr;
        }
        if (static_cast<size_t>(index) >= model.textures.size()) {
            Warn("material " + material + ": " + slot + " texture " + std::to_string(index) + " out of range; left out");
            return nullptr;
        }
        // Another coordinate set is reported, but the texture is still used, with the first set.
        if (texCoord != 0) {
            Warn("material " + material + ": " + slot + " uses TEXCOORD_" + std::to_string(texCoord) + "; read as TEXCOORD_0");
        }
        return model.textures[static_cast<size_t>(index)];
    }

    bool ImportMaterials()
    {
        // One material is added for each in the file, in order, so the indices that ImportMeshes
        // stores fit this list.
        for (size_t i = 0; i < g.materials.size(); ++i) {
            const auto& gm = g.materials[i];
            auto m = std::make_shared<Material>("Standard");
            m->name = gm.name.empty() ? model.name + "_material" + std::to_string(i) : gm.name;
            const auto& pbr = gm.pbrMetallicRoughness;
            // A factor of the wrong length or with a value that is not finite is passed over, and
            // the material keeps its default colour. glTF gives factors in linear space, so they
            // go through Gamma before they are set.
            if (pbr.baseColorFactor.size() == 4 && Finite(pbr.baseColorFactor)) {
                const Color linear(static_cast<float>(pbr.baseColorFactor[0]), static_cast<float>(pbr.baseColorFactor[1]),
                                   static_cast<float>(pbr.baseColorFactor[2]), static_cast<float>(pbr.baseColorFactor[3]));
                m->SetColor("_Color", linear.Gamma());
                m->SetColor("_BaseColor", linear.Gamma());
            }
            if (std::isfinite(pbr.metallicFactor)) {
                m->SetFloat("_Metallic", static_cast<float>(pbr.metallicFactor));
            }
            if (std::isfinite(pbr.roughnessFactor)) {
                // Smoothness runs the other way from roughness: a roughness of 0.3 is set as a
                // smoothness of 0.7.
                m->SetFloat("_Smoothness", 1.0f - static_cast<float>(pbr.roughnessFactor));
            }
            if (auto t = TextureAt(pbr.baseColorTexture.index, pbr.baseColorTexture.texCoord, m->name, "base colour")) {
                m->SetTexture("_MainTex", t);
                m->SetTexture("_BaseMap", t);
            }
            if (auto t = TextureAt(pbr.metallicRoughnessTexture.index, pbr.metallicRoughnessTexture.texCoord, m->name, "metallic-roughness")) {
                m->SetTexture("_MetallicGlossMap", t);
            }
            if (auto t = TextureAt(gm.normalTexture.index, gm.normalTexture.texCoord, m->name, "normal")) {
                m->SetTexture("_BumpMap", t);
                m->SetFloat("_BumpScale", static_cast<float>(gm.normalTexture.scale));
            }
            if (auto t = TextureAt(gm.occlusionTexture.index, gm.occlusionTexture.texCoord, m->name, "occlusion")) {
                m->SetTexture("_OcclusionMap", t);
            }
            if (gm.emissiveFactor.size() == 3 && Finite(gm.emissiveFactor)) {
                const Color linear(static_cast<float>(gm.emissiveFactor[0]), static_cast<float>(gm.emissiveFactor[1]),
                                   static_cast<float>(gm.emissiveFactor[2]), 1.0f);
                m->SetColor("_EmissionColor", linear.Gamma());
            }
            if (auto t = TextureAt(gm.emissiveTexture.index, gm.emissiveTexture.texCoord, m->name, "emission")) {
                m->SetTexture("_EmissionMap", t);
            }
            m->doubleSided = gm.doubleSided;
            if (gm.alphaMode == "BLEND") {
                m->SetFloat("_Mode", 3.0f);
            }
            // Comes after the standard values on purpose, so that a property in the extras
            // overrides the one worked out above.
            ApplyMaterialExtras(*m, ComponentData::FromGltfValue(gm.extras));
            model.materials.push_back(std::move(m));
        }
        return true;
    }

    void ApplyMaterialExtras(Material& m, const ComponentData& extras)
    {
        if (!extras.IsObject()) {
            return;
        }
        if (extras.Has("shader")) {
            const auto shader = extras.GetString("shader");
            // Names are compared with a fixed list before they reach SetShader, so a misspelt one
            // leaves the material on the shader it was made with.
            if (shader == "CarPaint" || shader == "Glass" || shader == "Standard" || shader == "Unlit") {
                m.SetShader(shader);
            } else {
                Warn("material " + m.name + ": unknown shader " + extras.Get("shader").Dump() + "; kept Standard");
            }
        }
        // Without a properties object this is an empty view with no keys, and the loop does
        // nothing.
        const auto props = extras.GetObject("properties");
        for (const auto& key : props.Keys()) {
            const auto v = props.Get(key);
            // The kind of the JSON value picks the setter: a number sets a float, a string names a
            // texture of this model, and a list of 2 to 4 numbers sets a colour or a vector. For
            // example, [1, 0, 0] under _RimColor becomes a colour with alpha 1, and [1, 2] under
            // _Offset becomes the vector (1, 2, 0, 0).
            if (v.IsNumber()) {
                m.SetFloat(key, v.AsFloat());
            } else if (v.IsString()) {
                if (auto t = model.FindTexture(v.AsString())) {
                    m.SetTexture(key, t);
                } else {
                    Warn("material " + m.name + ": property " + key + " names a missing texture " + v.AsString());
                }
            } else if (v.IsArray() && v.Size() >= 2 && v.Size() <= 4) {
                Vec4 value(0.0f);
                bool numbers = true;
                for (size_t c = 0; c < v.Size(); ++c) {
                    // AsFloat gives a fallback for an element that is not a number, so the kinds
                    // are tracked apart to tell a real 0 from a bad element.
                    numbers = numbers && v.At(c).IsNumber();
                    value[static_cast<int>(c)] = v.At(c).AsFloat();
                }
                if (!numbers) {
                    Warn("material " + m.name + ": property " + key + " is not a list of numbers; left out");
                } else if (NameHoldsColor(key) && v.Size() >= 3) {
                    // Taken as written, without the Gamma step that the glTF factors get. A list
                    // of two numbers is set as a vector even under a colour name.
                    m.SetColor(key, Color(value.x, value.y, value.z, v.Size() == 4 ? value.w : 1.0f));
                } else {
                    m.SetVector(key, value);
                }
            } else {
                Warn("material " + m.name + ": property " + key + " has a value of an unknown kind; left out");
            }
        }
    }

    // 4. Meshes ------------------------------------------------------------------

    bool ImportMeshes()
    {
        // One entry is added for each mesh, even when none of its primitives is drawn, so a node's
        // mesh index fits the asset's list.
        for (size_t mi = 0; mi < g.meshes.size(); ++mi) {
            const auto& gmesh = g.meshes[mi];
            auto mesh = std::make_shared<Mesh>();
            mesh->name = gmesh.name.empty() ? model.name + "_mesh" + std::to_string(mi) : gmesh.name;
            ModelAsset::MeshEntry entry;
            std::vector<std::vector<uint32_t>> triangles;
            // The primitives merge into one vertex stream, one sub-mesh each:
            // every attribute goes straight into the mesh, converted into the
            // left-handed world on the way. Where an attribute is given for
            // some primitives only, the others get its default.
            // Room for all of them at once; a count that does not hold fails below.
            size_t expected = 0;
            // These counts come straight from the file and are not checked yet. Each is held to
            // the vertex limit before it is added, and the sum once more after, so a false count
            // cannot reserve more than one full mesh would.
            for (const auto& p : gmesh.primitives) {
                auto it = p.attributes.find("POSITION");
                if ((p.mode == -1 || p.mode == TINYGLTF_MODE_TRIANGLES) && it != p.attributes.end() && it->second >= 0
                    && static_cast<size_t>(it->second) < g.accessors.size()) {
                    expected += std::min(g.accessors[static_cast<size_t>(it->second)].count, GltfImporter::MaxVerticesPerMesh);
                }
            }
            expected = std::min(expected, GltfImporter::MaxVerticesPerMesh);
            // The number of vertices merged so far, and so the place where the next primitive's
            // vertices start. A skipped primitive does not move it.
            size_t base = 0;
            for (size_t pi = 0; pi < gmesh.primitives.size(); ++pi) {
                const auto& p = gmesh.primitives[pi];
                const std::string where = "mesh " + mesh->name + " primitive " + std::to_string(pi);
                if (p.mode != -1 && p.mode != TINYGLTF_MODE_TRIANGLES) {
                    Warn(where + ": only triangle lists are drawn; left out");
                    continue;
                }
                auto attr = [&](const char* name) {
                    auto it = p.attributes.find(name);
                    // -2 stands for an attribute that is not there. It differs from -1, which, if
                    // found in the data, goes on to Locate and fails there as a bad index.
                    return it == p.attributes.end() ? -2 : it->second;
                };
                View view;
                const int posIndex = attr("POSITION");
                if (posIndex == -2) {
                    return Fail(where + ": no POSITION");
                }
                if (!LocateFloats(posIndex, { TINYGLTF_TYPE_VEC3 }, false, view, "POSITION")) {
                    return false;
                }
                const size_t n = view.count;
                // Tested before the resize, so a mesh over the limit fails without claiming the
                // memory.
                if (base + n > GltfImporter::MaxVerticesPerMesh) {
                    return Fail("mesh " + mesh->name + ": too many vertices");
                }
                // Reserving the expected total at the first primitive spares later ones a move of
                // all earlier vertices. The write pointer is taken only after the resize, which
                // could move the data.
                mesh->positions.reserve(std::max(expected, base + n));
                mesh->positions.resize(base + n);
                Vec3* position = mesh->positions.data() + base;
                if (!EachFloat(view, "POSITION", [&](const float* v) { *position++ = FlipZ({ v[0], v[1], v[2] }); })) {
                    return false;
                }
                // Appends one attribute of this primitive, keeping it in step with the positions.
                // Take primitives of 100 and 50 vertices where only the second has normals: the
                // first resize fills 0 to 99 with the default, the second makes room up to 150,
                // and writing starts at 100. A missing attribute counts as success and leaves the
                // list as it is.
                auto optional = [&](const char* name, std::initializer_list<int> types, bool normalizedOk, auto& out, auto fill, auto convert) {
                    const int index = attr(name);
                    if (index == -2) {
                        return true;
                    }
                    View v;
                    if (!LocateFloats(index, types, normalizedOk, v, name)) {
                        return false;
                    }
                    // The write below goes through a bare pointer into room for n elements, so a
                    // greater count would run past the end and a smaller one would leave elements
                    // unset.
                    if (v.count != n) {
                        return Fail(where + ": " + name + " has " + std::to_string(v.count) + " elements for " + std::to_string(n) + " positions");
                    }
                    out.resize(base, fill);
                    out.reserve(std::max(expected, base + n));
                    out.resize(base + n);
                    auto* at = out.data() + base;
                    const size_t components = static_cast<size_t>(v.components);
                    // The component count is passed on because COLOR_0 may have 3 or 4, and alpha
                    // becomes 1 when it has 3. The texture coordinate converters turn V over, so
                    // 0.25 becomes 0.75, and the tangent's w is kept as it stands.
                    return EachFloat(v, name, [&](const float* x) { *at++ = convert(x, components); });
                };
                // Vertex colours are linear in glTF, authored sRGB here.
                if (!optional("NORMAL", { TINYGLTF_TYPE_VEC3 }, false, mesh->normals, Vec3(0.0f, 1.0f, 0.0f), [](const float* x, size_t) { return FlipZ({ x[0], x[1], x[2] }); })
                    || !optional("TANGENT", { TINYGLTF_TYPE_VEC4 }, false, mesh->tangents, Vec4(1.0f, 0.0f, 0.0f, 1.0f), [](const float* x, size_t) { return Vec4(x[0], x[1], -x[2], x[3]); })
                    || !optional("TEXCOORD_0", { TINYGLTF_TYPE_VEC2 }, true, mesh->uv, Vec2(0.0f), [](const float* x, size_t) { return Vec2(x[0], 1.0f - x[1]); })
                    || !optional("TEXCOORD_1", { TINYGLTF_TYPE_VEC2 }, true, mesh->uv2, Vec2(0.0f), [](const float* x, size_t) { return Vec2(x[0], 1.0f - x[1]); })
                    || !optional("COLOR_0", { TINYGLTF_TYPE_VEC3, TINYGLTF_TYPE_VEC4 }, true, mesh->colors, Color::White(),
                        [](const float* x, size_t c) { return Color(x[0], x[1], x[2], c == 4 ? x[3] : 1.0f).Gamma(); })) {
                    return false;
                }
                std::vector<uint32_t> indices;
                // Without indices the vertices form triangles in the order they are stored, so the
                // list becomes 0, 1, 2 up to n - 1. ReadIndices checks against this primitive's
                // own count, since indices in the file start from 0 for each primitive.
                if (p.indices >= 0) {
                    if (!ReadIndices(p.indices, n, indices)) {
                        return false;
                    }
                } else {
                    indices.resize(n);
                    for (size_t i = 0; i < n; ++i) {
                        indices[i] = static_cast<uint32_t>(i);
                    }
                }
                // The loop below steps by three and reads t + 2, so a list of, say, 7 indices
                // would be read past its end.
                if (indices.size() % 3 != 0) {
                    return Fail(where + ": " + std::to_string(indices.size()) + " indices do not make whole triangles");
                }
                int material = p.material;
                // -1 means that no material is given and passes without a warning. The entry is
                // added in either case, so sub-mesh i and materials[i] belong together.
                if (material >= static_cast<int>(g.materials.size()) || material < -1) {
                    Warn(where + ": material " + std::to_string(material) + " out of range; the default material is used");
                    material = -1;
                }
                entry.materials.push_back(material);
                // Past the earlier primitives' vertices, and rewound.
                const auto offset = static_cast<uint32_t>(base);
                // Mirroring Z turns each triangle's front to the back, and swapping its last two
                // corners turns it round again. With 100 vertices before it, the triangle (0, 1,
                // 2) becomes (100, 102, 101).
                for (size_t t = 0; t < indices.size(); t += 3) {
                    const uint32_t second = indices[t + 1];
                    indices[t] += offset;
                    indices[t + 1] = offset + indices[t + 2];
                    indices[t + 2] = offset + second;
                }
                triangles.push_back(std::move(indices));
                base += n;
            }
            // Fills up attributes that the last primitives did not have, so each list in use is as
            // long as the positions. One that no primitive gave stays empty, and the normals
            // depend on that below, where an empty list means they are to be worked out.
            auto complete = [base](auto& attribute, auto fill) {
                if (!attribute.empty()) {
                    attribute.resize(base, fill);
                }
            };
            complete(mesh->normals, Vec3(0.0f, 1.0f, 0.0f));
            complete(mesh->tangents, Vec4(1.0f, 0.0f, 0.0f, 1.0f));
            complete(mesh->uv, Vec2(0.0f));
            complete(mesh->uv2, Vec2(0.0f));
            complete(mesh->colors, Color::White());
            // Bounds first: a sub-mesh set on a mesh without bounds works them out itself.
            mesh->RecalculateBounds();
            // The count is set first because the loop then addresses the sub-meshes by index.
            mesh->SetSubMeshCount(static_cast<int>(triangles.size()));
            for (size_t pi = 0; pi < triangles.size(); ++pi) {
                mesh->SetTriangles(std::move(triangles[pi]), static_cast<int>(pi));
            }
            // Has to follow the triangles, as normals are worked out from faces. Normals from the
            // file are kept, even when only some primitives had them.
            if (mesh->normals.empty() && !mesh->positions.empty()) {
                mesh->RecalculateNormals();
            }
            mesh->MarkChanged();
            entry.mesh = std::move(mesh);
            model.meshes.push_back(std::move(entry));
        }
        return true;
    }

    // 5. Nodes -------------------------------------------------------------------

    bool ImportNodes()
    {
        if (g.nodes.size() > GltfImporter::MaxNodes) {
            return Fail("too many nodes (" + std::to_string(g.nodes.size()) + ")");
        }
        // Sized once and not resized after, so references to nodes stay valid. Index i here is
        // index i in the file, which children, scene roots and animation channels all use.
        model.nodes.resize(g.nodes.size());
        for (size_t i = 0; i < g.nodes.size(); ++i) {
            const auto& gn = g.nodes[i];
            auto& n = model.nodes[i];
            n.name = gn.name.empty() ? "Node" + std::to_string(i) : gn.name;
            for (int c : gn.children) {
                // A node that names itself as its child is caught at once. Longer loops can only
                // be found after all the links are known, further down.
                if (c < 0 || static_cast<size_t>(c) >= g.nodes.size() || static_cast<size_t>(c) == i) {
                    return Fail("node " + n.name + ": child " + std::to_string(c) + " out of range");
                }
                n.children.push_back(c);
            }
            if (gn.mesh >= 0) {
                if (static_cast<size_t>(gn.mesh) >= model.meshes.size()) {
                    return Fail("node " + n.name + ": mesh " + std::to_string(gn.mesh) + " out of range");
                }
                // Set only when the file gives a mesh; otherwise the node keeps its own default.
                n.mesh = gn.mesh;
            }
            if (!ReadPose(gn, n)) {
                return false;
            }
            ReadLight(gn, n);
            const auto extras = ComponentData::FromGltfValue(gn.extras);
            // Records are only stored here, not turned into components. A bad one is skipped with
            // a warning, and the node keeps its others.
            for (const auto& record : extras.GetArray("components")) {
                if (!record.IsObject() || record.GetString("type").empty()) {
                    Warn("node " + n.name + ": component record " + record.Dump() + " has no type; skipped");
                    continue;
                }
                n.components.push_back(record);
            }
        }
        // Every node has at most one parent, so no walk from a root can loop.
        for (size_t i = 0; i < model.nodes.size(); ++i) {
            for (int c : model.nodes[i].children) {
                auto& child = model.nodes[static_cast<size_t>(c)];
                // -1 still means that no parent is set. The test also catches a child that one
                // parent lists twice, since the second visit finds the parent filled in.
                if (child.parent != -1) {
                    return Fail("node " + child.name + " has two parents");
                }
                child.parent = static_cast<int>(i);
            }
        }
        // With one parent each, a node that no parentless node reaches has a
        // cycle above it (two nodes each other's child), and a walk up from
        // it would never end: the graph must be a forest.
        std::vector<bool> reached(model.nodes.size(), false);
        // The walk uses its own stack, so a long chain of nodes does not deepen the call stack. It
        // ends because a node with one parent is pushed once at most, and the starting nodes have
        // none.
        std::vector<int> stack;
        for (size_t i = 0; i < model.nodes.size(); ++i) {
            if (model.nodes[i].parent == -1) {
                stack.push_back(static_cast<int>(i));
            }
        }
        while (!stack.empty()) {
            const int i = stack.back();
            stack.pop_back();
            reached[static_cast<size_t>(i)] = true;
            stack.insert(stack.end(), model.nodes[static_cast<size_t>(i)].children.begin(), model.nodes[static_cast<size_t>(i)].children.end());
        }
        // If nodes 0 and 1 are each other's child, both have a parent, neither starts the walk,
        // and both stay unreached. The message names the first such node.
        if (auto it = std::find(reached.begin(), reached.end(), false); it != reached.end()) {
            return Fail("the nodes form a cycle of parents above node " + model.nodes[static_cast<size_t>(it - reached.begin())].name);
        }
        // A file that names no default scene gets its first one. Nodes outside the chosen scene
        // stay in the node list but are not reached from the roots.
        const int sceneIndex = g.defaultScene >= 0 ? g.defaultScene : 0;
        if (!g.scenes.empty()) {
            if (static_cast<size_t>(sceneIndex) >= g.scenes.size()) {
                return Fail("default scene " + std::to_string(sceneIndex) + " out of range");
            }
            std::vector<bool> listed(model.nodes.size(), false);
            for (int root : g.scenes[static_cast<size_t>(sceneIndex)].nodes) {
                // A root must have no parent, or it would be reached both from the scene and from
                // that parent.
                if (root < 0 || static_cast<size_t>(root) >= model.nodes.size() || model.nodes[static_cast<size_t>(root)].parent != -1) {
                    return Fail("scene root " + std::to_string(root) + " is out of range or has a parent");
                }
                if (listed[static_cast<size_t>(root)]) {
                    return Fail("scene root " + std::to_string(root) + " is listed twice");
                }
                listed[static_cast<size_t>(root)] = true;
                model.roots.push_back(root);
            }
        } else {
            // Without any scene, each node that has no parent becomes a root, in file order.
            for (size_t i = 0; i < model.nodes.size(); ++i) {
                if (model.nodes[i].parent == -1) {
                    model.roots.push_back(static_cast<int>(i));
                }
            }
        }
        return true;
    }

    bool ReadPose(const tinygltf::Node& gn, ModelAsset::Node& n)
    {
        // A matrix takes the place of the separate parts, which are then not read. In the other
        // form a part that is missing leaves the node's default, and one of the wrong length fails
        // the import.
        if (gn.matrix.size() == 16) {
            if (!Finite(gn.matrix)) {
                return Fail("node " + n.name + ": matrix that is not finite");
            }
            // Columns as glTF stores them; mirror the matrix into our space
            // (S * M * S with S = diag(1, 1, -1)), then split it.
            Mat4 m;
            // glm indexes by column and then row, and glTF stores column after column, so element
            // c * 4 + r goes to m[c][r]. The translation is in elements 12 to 14.
            for (int c = 0; c < 4; ++c) {
                for (int r = 0; r < 4; ++r) {
                    m[c][r] = static_cast<float>(gn.matrix[static_cast<size_t>(c * 4 + r)]);
                }
            }
            const Mat4 s = glm::scale(Mat4(1.0f), Vec3(1.0f, 1.0f, -1.0f));
            // The product changes the sign of the entries that have Z in just one of row and
            // column. A translation of (1, 2, 3) becomes (1, 2, -3), while the Z scale at m[2][2]
            // is multiplied by -1 twice and stays.
            m = s * m * s;
            n.translation = Vec3(m[3]);
            Vec3 cols[3] = { Vec3(m[0]), Vec3(m[1]), Vec3(m[2]) };
            n.scale = { glm::length(cols[0]), glm::length(cols[1]), glm::length(cols[2]) };
            // The lengths are divisors on the next step, so a column of zeros cannot be allowed.
            // Lengths are never negative, and a mirrored axis shows only in the determinant.
            if (n.scale.x <= 0.0f || n.scale.y <= 0.0f || n.scale.z <= 0.0f) {
                return Fail("node " + n.name + ": matrix without scale");
            }
            glm::mat3 rot(cols[0] / n.scale.x, cols[1] / n.scale.y, cols[2] / n.scale.z);
            // A negative determinant means a mirroring, which no quaternion can express, so it is
            // moved into the X scale. For the diagonal (1, -2, 1) the lengths are (1, 2, 1); the
            // scale becomes (-1, 2, 1) and the rotation a half turn about Z, which multiply back
            // to the same matrix.
            if (glm::determinant(rot) < 0.0f) {
                n.scale.x = -n.scale.x;
                rot[0] = -rot[0];
            }
            n.rotation = glm::normalize(glm::quat_cast(rot));
            return true;
        }
        if (!gn.matrix.empty()) {
            return Fail("node " + n.name + ": matrix of " + std::to_string(gn.matrix.size()) + " numbers");
        }
        if (!Finite(gn.translation) || !Finite(gn.rotation) || !Finite(gn.scale)) {
            return Fail("node " + n.name + ": pose that is not finite");
        }
        if (gn.translation.size() == 3) {
            n.translation = FlipZ({ static_cast<float>(gn.translation[0]), static_cast<float>(gn.translation[1]), static_cast<float>(gn.translation[2]) });
        } else if (!gn.translation.empty()) {
            return Fail("node " + n.name + ": translation of " + std::to_string(gn.translation.size()) + " numbers");
        }
        if (gn.rotation.size() == 4) {
            const Quat q = FlipRotation(static_cast<float>(gn.rotation[0]), static_cast<float>(gn.rotation[1]), static_cast<float>(gn.rotation[2]),
                                        static_cast<float>(gn.rotation[3]));
            // Normalizing a quaternion of zero length would divide by zero, so it is refused.
            // Others are normalized and need not have unit length in the file.
            if (glm::length(q) < 1e-6f) {
                return Fail("node " + n.name + ": zero rotation");
            }
            n.rotation = glm::normalize(q);
        } else if (!gn.rotation.empty()) {
            return Fail("node " + n.name + ": rotation of " + std::to_string(gn.rotation.size()) + " numbers");
        }
        if (gn.scale.size() == 3) {
            // The scale needs no flip, because mirroring Z on both sides leaves a scale along the
            // axes unchanged.
            n.scale = { static_cast<float>(gn.scale[0]), static_cast<float>(gn.scale[1]), static_cast<float>(gn.scale[2]) };
        } else if (!gn.scale.empty()) {
            return Fail("node " + n.name + ": scale of " + std::to_string(gn.scale.size()) + " numbers");
        }
        return true;
    }

    // Fills in the node's light when the extension names a usable one. Problems here give a
    // warning and leave the node without a light, so they cannot fail the model.
    void ReadLight(const tinygltf::Node& gn, ModelAsset::Node& n)
    {
        auto ext = gn.extensions.find("KHR_lights_punctual");
        if (ext == gn.extensions.end() || !ext->second.IsObject() || !ext->second.Has("light")) {
            return;
        }
        const auto& index = ext->second.Get("light");
        // An index that is not an integer becomes -1 and is then reported as out of range.
        const int li = index.IsInt() ? index.Get<int>() : -1;
        if (li < 0 || static_cast<size_t>(li) >= g.lights.size()) {
            Warn("node " + n.name + ": light " + std::to_string(li) + " out of range; left out");
            return;
        }
        const auto& gl = g.lights[static_cast<size_t>(li)];
        ModelAsset::Node::LightDesc d;
        if (gl.type == "directional") {
            d.type = LightType::Directional;
        } else if (gl.type == "spot") {
            d.type = LightType::Spot;
            if (std::isfinite(gl.spot.outerConeAngle) && gl.spot.outerConeAngle > 0.0) {
                // glTF gives the angle from the axis to the edge in radians, and the full cone in
                // degrees is stored. An outer angle of pi / 4 becomes 90.
                d.spotAngle = static_cast<float>(gl.spot.outerConeAngle) * 2.0f * Math::Rad2Deg;
            }
        } else if (gl.type == "point") {
            d.type = LightType::Point;
        } else {
            Warn("node " + n.name + ": light of unknown type " + gl.type + "; left out");
            return;
        }
        if (gl.color.size() == 3 && Finite(gl.color)) {
            d.color = Color(static_cast<float>(gl.color[0]), static_cast<float>(gl.color[1]), static_cast<float>(gl.color[2]), 1.0f).Gamma();
        }
        // Values that are not finite or out of range keep the defaults of the light description.
        // An intensity of 0 is accepted, but a range of 0 is not.
        if (std::isfinite(gl.intensity) && gl.intensity >= 0.0) {
            d.intensity = static_cast<float>(gl.intensity);
        }
        if (std::isfinite(gl.range) && gl.range > 0.0) {
            d.range = static_cast<float>(gl.range);
        }
        n.light = d;
    }

    // 6. Animations ----------------------------------------------------------

    // Path of names from the model root (see ModelAsset::Instantiate).
    std::string PathOf(int node) const
    {
        // Names are gathered from the node upwards and joined in reverse. For Door under Body
        // under Car, a model with Car as its only root gives Body/Door, and a model with several
        // roots gives Car/Body/Door. The single root itself has an empty path. The upward walk
        // ends because ImportNodes has refused cycles.
        std::vector<const std::string*> names;
        const bool singleRoot = model.roots.size() == 1;
        for (int i = node; i >= 0; i = model.nodes[static_cast<size_t>(i)].parent) {
            if (singleRoot && i == model.roots[0]) {
                break;
            }
            names.push_back(&model.nodes[static_cast<size_t>(i)].name);
        }
        std::string path;
        for (auto it = names.rbegin(); it != names.rend(); ++it) {
            if (!path.empty()) {
                path += '/';
            }
            path += **it;
        }
        return path;
    }

    bool ImportAnimations()
    {
        for (size_t ai = 0; ai < g.animations.size(); ++ai) {
            const auto& ga = g.animations[ai];
            auto clip = std::make_shared<AnimationClip>(ga.name.empty() ? "Animation" + std::to_string(ai) : ga.name);
            for (size_t ci = 0; ci < ga.channels.size(); ++ci) {
                const auto& ch = ga.channels[ci];
                const std::string where = "animation " + clip->Name() + " channel " + std::to_string(ci);
                // A channel without a usable target is dropped alone, and the rest of the clip
                // still plays. Bad samplers, accessors and key counts fail the whole import
                // instead.
                if (ch.target_node < 0 || static_cast<size_t>(ch.target_node) >= model.nodes.size()) {
                    Warn(where + ": target node " + std::to_string(ch.target_node) + " out of range; left out");
                    continue;
                }
                AnimationClip::Curve curve;
                // The element type that the output accessor must have: three numbers for
                // translation and scale, four for rotation.
                int valueType = TINYGLTF_TYPE_VEC3;
                if (ch.target_path == "translation") {
                    curve.property = AnimationClip::Property::Translation;
                } else if (ch.target_path == "rotation") {
                    curve.property = AnimationClip::Property::Rotation;
                    valueType = TINYGLTF_TYPE_VEC4;
                } else if (ch.target_path == "scale") {
                    curve.property = AnimationClip::Property::Scale;
                } else {
                    Warn(where + ": " + ch.target_path + " is not animated here; left out");
                    continue;
                }
                if (ch.sampler < 0 || static_cast<size_t>(ch.sampler) >= ga.samplers.size()) {
                    return Fail(where + ": sampler " + std::to_string(ch.sampler) + " out of range");
                }
                const auto& s = ga.samplers[static_cast<size_t>(ch.sampler)];
                bool cubic = false;
                if (s.interpolation == "STEP") {
                    curve.interpolation = AnimationClip::Interpolation::Step;
                } else if (s.interpolation == "CUBICSPLINE") {
                    cubic = true; // played linearly through the key values
                } else if (!s.interpolation.empty() && s.interpolation != "LINEAR") {
                    return Fail(where + ": interpolation " + s.interpolation + " unknown");
                }
                View inView, outView;
                std::vector<float> times, values;
                // Key times must be real floats. Only rotations may also come as normalized
                // integers.
                if (!ReadFloats(s.input, { TINYGLTF_TYPE_SCALAR }, false, times, inView, "animation input")
                    || !ReadFloats(s.output, { valueType }, curve.property == AnimationClip::Property::Rotation, values, outView, "animation output")) {
                    return false;
                }
                const size_t keys = times.size();
                // A cubic sampler stores three elements for each key, an incoming tangent, the
                // value and an outgoing tangent, so 4 keys need 12 elements. The loop below
                // indexes without further checks and depends on this match.
                if (keys == 0 || outView.count != (cubic ? keys * 3 : keys)) {
                    return Fail(where + ": " + std::to_string(keys) + " key times for " + std::to_string(outView.count) + " values");
                }
                const size_t width = static_cast<size_t>(outView.components);
                for (size_t k = 0; k < keys; ++k) {
                    // Finds the first number of key k, for a cubic sampler the middle one of its
                    // three elements. With a width of 3, key 2 starts at 2 * 3 = 6, or at (2 * 3 +
                    // 1) * 3 = 21 when cubic.
                    const size_t e = (cubic ? k * 3 + 1 : k) * width;
                    if (curve.property == AnimationClip::Property::Rotation) {
                        const Quat q = FlipRotation(values[e], values[e + 1], values[e + 2], values[e + 3]);
                        // Stored as x, y, z, w, although the Quat constructor takes w first.
                        // Translations and scales leave the fourth number at 0.
                        curve.values.emplace_back(q.x, q.y, q.z, q.w);
                    } else if (curve.property == AnimationClip::Property::Translation) {
                        curve.values.emplace_back(values[e], values[e + 1], -values[e + 2], 0.0f);
                    } else {
                        curve.values.emplace_back(values[e], values[e + 1], values[e + 2], 0.0f);
                    }
                }
                curve.times = std::move(times);
                // Curves refer to their node by path rather than by index, so the nodes' names,
                // parents and roots must be complete before this stage.
                curve.path = PathOf(ch.target_node);
                // Only the curve is dropped when the times are refused. The clip is still added,
                // even if it ends up without curves.
                if (!clip->AddCurve(std::move(curve))) {
                    Warn(where + ": key times do not ascend; left out");
                }
            }
            model.animations.push_back(std::move(clip));
        }
        return true;
    }

    // Not const, because ImportTextures moves pixels out of the images to save a copy.
    tinygltf::Model& g;
    ModelAsset& model;
    GltfImporter::Result& r;
};

}

// 7. Entry points ----------------------------------------------------------------

GltfImporter::Result GltfImporter::Import(std::span<const uint8_t> glb, const std::string& name)
{
    Result result;
    // tinygltf takes the length as an unsigned int, so larger data is refused here rather than cut
    // short by the cast at the call. It gets the same message as data with a bad header.
    const auto json = glb.size() <= static_cast<size_t>(UINT_MAX) ? JsonChunk(glb) : std::nullopt;
    if (!json) {
        result.error = "[GltfImporter] " + name + ": not a glTF binary (" + std::to_string(glb.size()) + " bytes)";
        return result;
    }
    // tinygltf recurses once per level of nesting (extras are free-form),
    // so the text passes the outside-JSON gate before it parses anything.
    std::string refused;
    if (!JsonLimits::Check(*json, refused)) {
        result.error = "[GltfImporter] " + name + ": model description refused: " + refused;
        return result;
    }
    // Comes after the limits because this check may parse the text itself, and before tinygltf
    // because that decodes images while it parses.
    if (!ImageViewsInside(*json, refused)) {
        result.error = "[GltfImporter] " + name + ": " + refused;
        return result;
    }
    tinygltf::TinyGLTF loader;
    // Both kinds of callback must be in place before the load, which is when tinygltf calls them.
    loader.SetFsCallbacks({ &NoFileExists, &NoExpand, &NoRead, &NoWrite, nullptr });
    loader.SetImageLoader(&DecodeGltfImage, nullptr);
    tinygltf::Model gltf;
    std::string err, warn;
    bool ok = false;
    // An exception during the parse is turned into an ordinary error, so a caller handles it like
    // any other failure. It leaves ok false, and its text replaces whatever was in err.
    try {
        ok = loader.LoadBinaryFromMemory(&gltf, &err, &warn, glb.data(), static_cast<unsigned int>(glb.size()), "");
    } catch (const std::exception& e) {
        err = e.what();
    }
    if (!ok) {
        result.error = "[GltfImporter] " + name + ": cannot parse: " + (err.empty() ? std::string("unknown error") : err);
        return result;
    }
    // Messages from the parser and the image decoder arrive joined in one string and become a
    // single warning, even when several images failed.
    if (!warn.empty()) {
        result.warnings.push_back("[GltfImporter] " + name + ": " + warn);
    }
    auto model = std::make_shared<ModelAsset>();
    model->name = name;
    Importer importer(gltf, *model, result);
    // The model is handed over only after all stages succeed. A null model therefore means
    // failure, and the reason is then in the result's error.
    if (importer.Run()) {
        result.model = std::move(model);
    }
    return result;
}

std::shared_ptr<ModelAsset> GltfImporter::ImportGlb(std::span<const uint8_t> glb, const std::string& name, std::string& error)
{
    auto result = Import(glb, name);
    // Warnings are logged before the outcome is looked at, so those gathered ahead of a failure
    // show up too.
    for (auto& w : result.warnings) {
        Log::Warning(w);
    }
    if (!result.model) {
        Log::Error(result.error);
        // Written only on failure; after a success the caller's string keeps what it held, so the
        // returned pointer is what tells the two apart.
        error = result.error;
    }
    return result.model;
}

std::shared_ptr<ModelAsset> GltfImporter::ImportGlbFile(const std::filesystem::path& path)
{
    std::error_code ec;
    // This form reports trouble through ec instead of throwing, so a missing file ends as a log
    // line and a null result.
    const auto size = std::filesystem::file_size(path, ec);
    std::string error;
    // The limit is 512 MiB, or 536870912 bytes. It is tested before the buffer is allocated,
    // because the size on disk decides how much memory is claimed.
    if (ec || size > (512ull << 20)) {
        Log::Error("[GltfImporter] Cannot read " + path.string() + (ec ? ": " + ec.message() : ": too large"));
        return nullptr;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    std::ifstream in(path, std::ios::binary);
    // The read also fails when the file gives fewer bytes than were measured, for instance because
    // it shrank in between, so a half-filled buffer is not imported.
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
        Log::Error("[GltfImporter] Cannot read " + path.string());
        return nullptr;
    }
    // The model is named after the file without its folder and extension, so models/car.glb gives
    // car. The error text is not passed on, since ImportGlb has already logged it.
    return ImportGlb(bytes, path.stem().string(), error);
}

}
