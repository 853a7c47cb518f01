/*
 * Reads component data through light views, each a pointer into a shared JSON document plus an
 * optional shared context. Parse and FromGltfValue build the document; BindRecord then turns a
 * record into a view of its fields and attaches the context that reference lookups need. Views
 * reached through Get, At or Elements carry the same document and context along. A missing or
 * mistyped value reads as null or as the caller's fallback, so lookups can be chained without
 * checks between them.
 */
#include "engine/assets/ComponentData.h"

#include "engine/core/JsonLimits.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

#include <nlohmann/json.hpp>
#include <tiny_gltf.h> // glTF extras values

namespace engine {

namespace {

using Json = nlohmann::json;

// Stands in for a view without a value, so the accessors need no null check of their own. Static
// because callers keep a reference to it.
const Json& NullJson()
{
    static const Json null;
    return null;
}

// All or nothing: the array must hold exactly N numbers. For N = 3, both [1, 2] and [1, 2, "x"]
// give the whole fallback, never a partly filled vector.
template<int N>
glm::vec<N, float> ToVec(const Json& j, glm::vec<N, float> fallback)
{
    if (!j.is_array() || j.size() != N) {
        return fallback;
    }
    glm::vec<N, float> out;
    for (int i = 0; i < N; ++i) {
        if (!j[static_cast<size_t>(i)].is_number()) {
            return fallback;
        }
        out[i] = j[static_cast<size_t>(i)].get<float>();
    }
    return out;
}

}

// Owns the tree that views point into. The JSON must not change once a view exists, since an edit
// could move or free the values behind those raw pointers.
struct ComponentData::Document {
    Json json;
};

// What a bound record's views share for resolving references and wording log lines. It holds the
// document too, so `refs` stays valid as long as the context does. `root` and `model` are plain
// pointers that keep nothing alive.
struct ComponentData::Context {
    std::shared_ptr<const Document> doc;
    const void* refs { nullptr }; // the record's "refs" object inside doc
    SceneObject* root { nullptr };
    const ModelAsset* model { nullptr };
    std::string typeName;
    std::string nodePath;
};

namespace {

// Extras nest at most this deep; deeper ones are cut, since they come from
// outside. This bounds the recursion below, and Dump's over the copy.
constexpr int MaxDepth = 32;

// Copies a glTF value into JSON, level by level. The top value has depth 0, so values down to
// depth 32 are kept and anything at 33 becomes null, while its key or array slot remains. Kinds
// without a case below become null as well.
Json FromValue(const tinygltf::Value& v, int depth)
{
    if (depth > MaxDepth) {
        return nullptr;
    }
    switch (v.Type()) {
    case tinygltf::BOOL_TYPE:
        return v.Get<bool>();
    case tinygltf::INT_TYPE:
        return v.Get<int>();
    case tinygltf::REAL_TYPE:
        return v.Get<double>();
    case tinygltf::STRING_TYPE:
        return v.Get<std::string>();
    case tinygltf::ARRAY_TYPE: {
        Json out = Json::array();
        for (size_t i = 0; i < v.ArrayLen(); ++i) {
            out.push_back(FromValue(v.Get(static_cast<int>(i)), depth + 1));
        }
        return out;
    }
    case tinygltf::OBJECT_TYPE: {
        Json out = Json::object();
        for (const auto& key : v.Keys()) {
            out[key] = FromValue(v.Get(key), depth + 1);
        }
        return out;
    }
    default:
        return nullptr;
    }
}

}

ComponentData ComponentData::FromGltfValue(const tinygltf::Value& value)
{
    auto doc = std::make_shared<Document>();
    doc->json = FromValue(value, 0);
    // Taken before `doc` is moved from. Moving the shared pointer leaves the Document where it is,
    // so the address stays good.
    const void* root = &doc->json;
    return ComponentData(std::move(doc), root, nullptr);
}

// Expects this view to be on a whole record, such as {"type": "Door", "refs": {...}, "fields":
// {...}}. The result looks at "fields", while "type" and "refs" go into the context. A record
// without "fields" gives a null view that can still resolve references, and one that is not an
// object gives a null view with an empty type name.
ComponentData ComponentData::BindRecord(SceneObject* root, const ModelAsset* model, std::string nodePath) const
{
    const Json& record = *static_cast<const Json*>(value_ ? value_ : &NullJson());
    auto context = std::make_shared<Context>();
    context->doc = doc_;
    context->root = root;
    context->model = model;
    context->nodePath = std::move(nodePath);
    const Json* fields = nullptr;
    if (record.is_object()) {
        if (auto it = record.find("type"); it != record.end() && it->is_string()) {
            context->typeName = it->get<std::string>();
        }
        if (auto it = record.find("refs"); it != record.end()) {
            context->refs = &*it;
        }
        if (auto it = record.find("fields"); it != record.end()) {
            fields = &*it;
        }
    }
    return ComponentData(doc_, fields, std::move(context));
}

ComponentData::ComponentData() = default;
ComponentData::~ComponentData() = default;
ComponentData::ComponentData(const ComponentData&) = default;
ComponentData& ComponentData::operator=(const ComponentData&) = default;

// `value` must point into the JSON of `doc` or be null; sharing `doc` is what keeps it valid.
ComponentData::ComponentData(std::shared_ptr<const Document> doc, const void* value, std::shared_ptr<const Context> context)
    : doc_(std::move(doc))
    , value_(value)
    , context_(std::move(context))
{
}

std::optional<ComponentData> ComponentData::Parse(std::string_view json)
{
    // The view is dumped into log lines, which recurses once per level.
    std::string refused;
    if (!JsonLimits::Check(json, refused)) {
        return std::nullopt;
    }
    auto doc = std::make_shared<Document>();
    // With exceptions turned off, malformed text comes back as a discarded value, which is checked
    // next.
    doc->json = Json::parse(json, nullptr, false);
    if (doc->json.is_discarded()) {
        return std::nullopt;
    }
    const void* root = &doc->json;
    return ComponentData(std::move(doc), root, nullptr);
}

namespace {
const Json& J(const void* p) { return p ? *static_cast<const Json*>(p) : NullJson(); }
}

bool ComponentData::IsNull() const { return J(value_).is_null(); }
bool ComponentData::IsObject() const { return J(value_).is_object(); }
bool ComponentData::IsArray() const { return J(value_).is_array(); }
bool ComponentData::IsString() const { return J(value_).is_string(); }
bool ComponentData::IsNumber() const { return J(value_).is_number(); }
bool ComponentData::IsBool() const { return J(value_).is_boolean(); }

// The As methods don't convert between kinds: the number 5 read as a string gives the fallback, as
// does 1 read as a bool.
std::string ComponentData::AsString(std::string fallback) const
{
    const Json& j = J(value_);
    return j.is_string() ? j.get<std::string>() : fallback;
}

float ComponentData::AsFloat(float fallback) const
{
    const Json& j = J(value_);
    return j.is_number() ? j.get<float>() : fallback;
}

// Accepts fractional numbers and cuts them towards zero, so 3.9 gives 3 and -3.9 gives -3. A value
// such as 3000000000 doesn't fit an int and gives the fallback.
int ComponentData::AsInt(int fallback) const
{
    const Json& j = J(value_);
    if (j.is_number_integer()) {
        const auto v = j.get<int64_t>();
        return v >= INT32_MIN && v <= INT32_MAX ? static_cast<int>(v) : fallback;
    }
    if (j.is_number_float()) {
        const double v = j.get<double>();
        // The range is tested before the cast because converting a double that doesn't fit an int
        // is undefined behaviour.
        return v >= INT32_MIN && v <= INT32_MAX ? static_cast<int>(v) : fallback;
    }
    return fallback;
}

bool ComponentData::AsBool(bool fallback) const
{
    const Json& j = J(value_);
    return j.is_boolean() ? j.get<bool>() : fallback;
}

Vec2 ComponentData::AsVec2(Vec2 fallback) const { return ToVec<2>(J(value_), fallback); }
Vec3 ComponentData::AsVec3(Vec3 fallback) const { return ToVec<3>(J(value_), fallback); }
Vec4 ComponentData::AsVec4(Vec4 fallback) const { return ToVec<4>(J(value_), fallback); }

// Counts array elements only; an object gives 0 however many keys it has.
size_t ComponentData::Size() const
{
    const Json& j = J(value_);
    return j.is_array() ? j.size() : 0;
}

// An index past the end gives a null view instead of failing. It keeps the context, so references
// can still be resolved from it.
ComponentData ComponentData::At(size_t index) const
{
    const Json& j = J(value_);
    if (!j.is_array() || index >= j.size()) {
        return ComponentData(doc_, nullptr, context_);
    }
    return ComponentData(doc_, &j[index], context_);
}

// The views share this one's document and context, so they may outlive it. Anything but an array
// gives an empty list.
std::vector<ComponentData> ComponentData::Elements() const
{
    std::vector<ComponentData> out;
    const Json& j = J(value_);
    if (j.is_array()) {
        out.reserve(j.size());
        for (const auto& e : j) {
            out.emplace_back(doc_, &e, context_);
        }
    }
    return out;
}

// True for a key whose value is null too, which Get alone can't tell from a missing key.
bool ComponentData::Has(std::string_view key) const
{
    const Json& j = J(value_);
    return j.is_object() && j.contains(key);
}

std::vector<std::string> ComponentData::Keys() const
{
    std::vector<std::string> out;
    const Json& j = J(value_);
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            out.push_back(it.key());
        }
    }
    return out;
}

// A missing key, or a value that isn't an object, gives a null view. Get("a").Get("b") therefore
// works without "a" and ends in the fallback.
ComponentData ComponentData::Get(std::string_view key) const
{
    const Json& j = J(value_);
    if (!j.is_object()) {
        return ComponentData(doc_, nullptr, context_);
    }
    auto it = j.find(key);
    return ComponentData(doc_, it == j.end() ? nullptr : &*it, context_);
}

std::string ComponentData::GetString(std::string_view key, std::string fallback) const { return Get(key).AsString(std::move(fallback)); }
float ComponentData::GetFloat(std::string_view key, float fallback) const { return Get(key).AsFloat(fallback); }
int ComponentData::GetInt(std::string_view key, int fallback) const { return Get(key).AsInt(fallback); }
bool ComponentData::GetBool(std::string_view key, bool fallback) const { return Get(key).AsBool(fallback); }
Vec2 ComponentData::GetVec2(std::string_view key, Vec2 fallback) const { return Get(key).AsVec2(fallback); }
Vec3 ComponentData::GetVec3(std::string_view key, Vec3 fallback) const { return Get(key).AsVec3(fallback); }
Vec4 ComponentData::GetVec4(std::string_view key, Vec4 fallback) const { return Get(key).AsVec4(fallback); }
std::vector<ComponentData> ComponentData::GetArray(std::string_view key) const { return Get(key).Elements(); }

// Stricter than Get: an array, string or number under the key is turned into a null view.
ComponentData ComponentData::GetObject(std::string_view key) const
{
    auto v = Get(key);
    return v.IsObject() ? v : ComponentData(doc_, nullptr, context_);
}

// Only tells that the record lists the field; its value may still be of the wrong kind or name no
// node. The resolvers call this first, so a field left out is passed over without a warning.
bool ComponentData::HasRef(std::string_view field) const
{
    if (!context_) {
        return false;
    }
    const Json& refs = J(context_->refs);
    return refs.is_object() && refs.contains(field);
}

// An empty path means the root itself. Logs nothing; the callers report a miss, since they know
// the field.
SceneObject* ComponentData::FindNode(std::string_view path) const
{
    if (!context_ || !context_->root) {
        return nullptr;
    }
    if (path.empty()) {
        return context_->root;
    }
    return context_->root->Find(path);
}

namespace {
void LogMissing(const ComponentData::Context& c, std::string_view field, std::string_view path)
{
    Log::Warning("[GltfImporter] " + c.typeName + " on " + c.nodePath + ": reference " + std::string(field) + " names a missing node \""
                 + std::string(path) + "\"; skipped");
}
}

// For a path taken from somewhere other than "refs"; `field` only serves the warning. Without a
// context the result is null and nothing is logged.
SceneObject* ComponentData::ResolvePath(std::string_view path, std::string_view field) const
{
    SceneObject* node = FindNode(path);
    if (!node && context_) {
        LogMissing(*context_, field, path);
    }
    return node;
}

SceneObject* ComponentData::ResolveRef(std::string_view field) const
{
    if (!HasRef(field)) {
        return nullptr;
    }
    // HasRef has made sure that the key exists, which indexing a const JSON object requires.
    const Json& ref = J(context_->refs)[std::string(field)];
    if (!ref.is_string()) {
        Log::Warning("[GltfImporter] " + context_->typeName + " on " + context_->nodePath + ": reference " + std::string(field)
                     + " is not a node path; skipped");
        return nullptr;
    }
    const auto path = ref.get<std::string>();
    SceneObject* node = FindNode(path);
    if (!node) {
        LogMissing(*context_, field, path);
    }
    return node;
}

// Takes a list of paths, or a single string as a list of one. Bad entries are logged and left out,
// so positions can shift: if the middle one of three paths is missing, the third node lands at
// index 1.
std::vector<SceneObject*> ComponentData::ResolveRefs(std::string_view field) const
{
    std::vector<SceneObject*> out;
    if (!HasRef(field)) {
        return out;
    }
    const Json& ref = J(context_->refs)[std::string(field)];
    if (ref.is_string()) {
        // ResolveRef logs a missing node itself, so nothing is reported here.
        if (auto* node = ResolveRef(field)) {
            out.push_back(node);
        }
        return out;
    }
    if (!ref.is_array()) {
        Log::Warning("[GltfImporter] " + context_->typeName + " on " + context_->nodePath + ": reference " + std::string(field)
                     + " is not a list of node paths; skipped");
        return out;
    }
    for (const auto& e : ref) {
        if (!e.is_string()) {
            Log::Warning("[GltfImporter] " + context_->typeName + " on " + context_->nodePath + ": reference " + std::string(field)
                         + " holds a value that is not a node path; skipped");
            continue;
        }
        const auto path = e.get<std::string>();
        if (auto* node = FindNode(path)) {
            out.push_back(node);
        } else {
            LogMissing(*context_, field, path);
        }
    }
    return out;
}

SceneObject* ComponentData::Root() const { return context_ ? context_->root : nullptr; }
const ModelAsset* ComponentData::Model() const { return context_ ? context_->model : nullptr; }

const std::string& ComponentData::TypeName() const
{
    // Gives the returned reference something lasting to point at when there is no context.
    static const std::string none;
    return context_ ? context_->typeName : none;
}

// Writes just the value under this view, not the whole document; a view without a value gives
// "null".
std::string ComponentData::Dump() const { return J(value_).dump(); }

}
