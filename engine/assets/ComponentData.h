#pragma once

#include "engine/core/Math.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class ModelAsset;
class SceneObject;

}

namespace tinygltf {
class Value;
}

namespace engine {

// Read-only view of one value of a component record from a model's node
// extras: `{"type": ..., "fields": {...}, "refs": {...}}`. Factories read
// their fields through it and resolve node references against the model
// being instantiated. A missing key or a value of another kind gives the
// fallback, so a factory never has to check kinds itself.
//
// Field values are taken as they stand: vectors in component fields are
// written in the showroom's left-handed space by the exporter and are not
// converted (only geometry, node poses and animations are).
class ComponentData {
public:
    ComponentData();
    ~ComponentData();
    ComponentData(const ComponentData&);
    ComponentData& operator=(const ComponentData&);

    // A view of JSON text, for definitions written in code and for tests;
    // nothing when the text is not JSON or fails the outside-JSON limits.
    static std::optional<ComponentData> Parse(std::string_view json);

    // This value.
    bool IsNull() const;
    bool IsObject() const;
    bool IsArray() const;
    bool IsString() const;
    bool IsNumber() const;
    bool IsBool() const;
    std::string AsString(std::string fallback = {}) const;
    float AsFloat(float fallback = 0.0f) const;
    int AsInt(int fallback = 0) const;
    bool AsBool(bool fallback = false) const;
    // From a JSON array of 2, 3 or 4 numbers.
    Vec2 AsVec2(Vec2 fallback = Vec2(0.0f)) const;
    Vec3 AsVec3(Vec3 fallback = Vec3(0.0f)) const;
    Vec4 AsVec4(Vec4 fallback = Vec4(0.0f)) const;
    // Elements of an array (empty for anything else).
    size_t Size() const;
    ComponentData At(size_t index) const;
    std::vector<ComponentData> Elements() const;

    // Members of an object value.
    bool Has(std::string_view key) const;
    std::vector<std::string> Keys() const;
    ComponentData Get(std::string_view key) const;
    std::string GetString(std::string_view key, std::string fallback = {}) const;
    float GetFloat(std::string_view key, float fallback = 0.0f) const;
    int GetInt(std::string_view key, int fallback = 0) const;
    bool GetBool(std::string_view key, bool fallback = false) const;
    Vec2 GetVec2(std::string_view key, Vec2 fallback = Vec2(0.0f)) const;
    Vec3 GetVec3(std::string_view key, Vec3 fallback = Vec3(0.0f)) const;
    Vec4 GetVec4(std::string_view key, Vec4 fallback = Vec4(0.0f)) const;
    std::vector<ComponentData> GetArray(std::string_view key) const;
    ComponentData GetObject(std::string_view key) const;

    // References of the component record, by field name: a path of node
    // names from the model root ("Body/Door_FL"; "" is the root) or an array
    // of paths. A missing node is logged and left out.
    bool HasRef(std::string_view field) const;
    SceneObject* ResolveRef(std::string_view field) const;
    std::vector<SceneObject*> ResolveRefs(std::string_view field) const;
    // Any path from the model root; null (not logged) when absent.
    SceneObject* FindNode(std::string_view path) const;
    // A node path held in a field value (records nested in the fields name
    // their objects so); a missing node is logged under `field` and null.
    SceneObject* ResolvePath(std::string_view path, std::string_view field) const;

    // What is being instantiated (null for a parsed view).
    SceneObject* Root() const;
    const ModelAsset* Model() const;
    const std::string& TypeName() const;

    // The JSON text of this value, for log lines.
    std::string Dump() const;

    // Internal, for the importer: a view of glTF extras, and the "fields"
    // of a component record bound to the model being instantiated.
    static ComponentData FromGltfValue(const tinygltf::Value& value);
    ComponentData BindRecord(SceneObject* root, const ModelAsset* model, std::string nodePath) const;

    struct Context;
    struct Document;
    ComponentData(std::shared_ptr<const Document> doc, const void* value, std::shared_ptr<const Context> context);

private:
    std::shared_ptr<const Document> doc_;
    const void* value_ { nullptr }; // a node inside doc_
    std::shared_ptr<const Context> context_;
};

}
