#pragma once

#include "engine/assets/ComponentData.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

#include <string>
#include <string_view>
#include <vector>

// Handles to the nodes a model's component record names; an absent field
// gives an empty handle or list.
inline engine::Ref<engine::SceneObject> RefTo(const engine::ComponentData& fields, std::string_view field)
{
    return fields.HasRef(field) ? engine::Ref<engine::SceneObject>(fields.ResolveRef(field)) : engine::Ref<engine::SceneObject>();
}

inline std::vector<engine::Ref<engine::SceneObject>> RefsTo(const engine::ComponentData& fields, std::string_view field)
{
    std::vector<engine::Ref<engine::SceneObject>> out;
    if (fields.HasRef(field)) {
        for (auto* object : fields.ResolveRefs(field)) {
            out.emplace_back(object);
        }
    }
    return out;
}

// The strings of a record's list field; an absent field gives none.
inline std::vector<std::string> Strings(const engine::ComponentData& fields, std::string_view key)
{
    std::vector<std::string> out;
    for (const auto& s : fields.GetArray(key)) {
        out.push_back(s.AsString());
    }
    return out;
}
