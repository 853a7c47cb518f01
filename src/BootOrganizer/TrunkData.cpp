#include "BootOrganizer/TrunkData.h"

#include "engine/core/StringUtil.h"

namespace {

bool SameNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && engine::StringUtil::ToLowerAscii(a) == engine::StringUtil::ToLowerAscii(b);
}

}

const TrunkAccesory* TrunkData::GetTrunkAccessory(std::string_view name) const
{
    for (const TrunkAccesory& accessory : trunkAccessories.accesories) {
        if (SameNoCase(accessory.name, name)
            || (accessory.templateObject && SameNoCase(accessory.templateObject.name, name))) {
            return &accessory;
        }
    }
    return nullptr;
}

const TrunkUserObject* TrunkData::GetTrunkUserObjectFromDemo(std::string_view name) const
{
    for (const TrunkUserObject& object : defaultTrunkUserObjects) {
        if (SameNoCase(object.name, name)) {
            return &object;
        }
    }
    return nullptr;
}
