/*
 * Finds luggage entries by walking the catalogue's lists from the front, so the earliest match
 * wins. Found entries are returned as pointers or references into those lists, which go stale when
 * a list is resized or replaced.
 */
#include "BootOrganizer/TrunkData.h"

#include "engine/core/StringUtil.h"

using engine::StringUtil::EqualsNoCase;

const TrunkAccesory* TrunkData::GetTrunkAccessory(std::string_view name) const
{
    // An unnamed request is no request, even against an unnamed entry.
    if (name.empty()) {
        return nullptr;
    }
    for (const TrunkAccesory& accessory : trunkAccessories.accesories) {
        // The template's name counts only if the template has a builder; an empty slot is matched
        // by the accessory's own name alone.
        if (EqualsNoCase(accessory.name, name)
            || (accessory.templateObject && EqualsNoCase(accessory.templateObject.name, name))) {
            return &accessory;
        }
    }
    return nullptr;
}

const TrunkUserObject* TrunkData::GetTrunkUserObjectFromDemo(std::string_view name) const
{
    for (const TrunkUserObject& object : defaultTrunkUserObjects) {
        if (EqualsNoCase(object.name, name)) {
            return &object;
        }
    }
    return nullptr;
}

const TrunkAccessoryType& TrunkData::GetType(int id) const
{
    // Static, so that the returned reference outlives the call.
    static const TrunkAccessoryType empty;
    if (id < 0 || id >= static_cast<int>(trunkAccessoryTypes.size())) {
        return empty;
    }
    return trunkAccessoryTypes[static_cast<size_t>(id)];
}

int TrunkData::GetType(std::string_view name) const
{
    for (size_t i = 0; i < trunkAccessoryTypes.size(); ++i) {
        if (trunkAccessoryTypes[i].trunkAccessoryName == name) {
            return static_cast<int>(i);
        }
    }
    // One past the last index: with 4 types a miss gives 4, which GetType(int) answers with the
    // empty type and GetTemplateFromType with null.
    return static_cast<int>(trunkAccessoryTypes.size());
}

const TemplateObject* TrunkData::GetTemplateFromType(int typeID) const
{
    if (typeID < 0 || typeID >= static_cast<int>(trunkAccessoryTypes.size())) {
        return nullptr;
    }
    const TrunkAccesory* accessory = GetTrunkAccessory(trunkAccessoryTypes[static_cast<size_t>(typeID)].trunkAccessoryName);
    return accessory ? &accessory->templateObject : nullptr;
}
