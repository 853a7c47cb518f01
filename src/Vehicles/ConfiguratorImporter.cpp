/*
 * Turns the text of an offer into a tree of versions and their lists, or refuses it as a whole.
 * ReadOffer applies the JSON limits, parses, then descends from the root through ReadList, which
 * builds each record with the reader handed to it. The readers receive in `where` the path of the
 * value they work on, so a mismatch found at any depth can name its spot. It travels up as a
 * thrown BadMember, which ReadOffer turns into `error` and an empty result.
 */
#include "Vehicles/ConfiguratorImporter.h"

#include "engine/core/JsonLimits.h"

#include <nlohmann/json.hpp>

#include <limits>

namespace ConfiguratorImporter {

namespace {

using Json = nlohmann::json;

// A member of the wrong type fails the whole offer: a half-read offer would
// price and filter against values nobody wrote.
struct BadMember {
    std::string message;
};

const Json* Member(const Json& object, const char* name)
{
    // A null member counts as missing, so the caller leaves the field at its construction value.
    // The pointer looks into `object` and is valid no longer than the parsed document.
    auto it = object.find(name);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

void Read(const Json& object, const char* name, std::string& out, const std::string& where)
{
    if (const Json* j = Member(object, name)) {
        if (!j->is_string()) {
            throw BadMember { where + "." + name + ": a string is expected" };
        }
        out = j->get<std::string>();
    }
}

void Read(const Json& object, const char* name, int32_t& out, const std::string& where)
{
    if (const Json* j = Member(object, name)) {
        // Unsigned values are compared as uint64_t, because 18446744073709551615 read as int64_t
        // would become -1 and pass the range test. 2147483647 fits and 2147483648 does not; 12.0
        // is stored as a floating-point number, so it is refused although it is whole.
        const bool fits = j->is_number_integer()
            && (j->is_number_unsigned() ? j->get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max())
                                        : j->get<int64_t>() >= std::numeric_limits<int32_t>::min()
                        && j->get<int64_t>() <= std::numeric_limits<int32_t>::max());
        if (!fits) {
            throw BadMember { where + "." + name + ": a 32-bit integer is expected" };
        }
        out = static_cast<int32_t>(j->get<int64_t>());
    }
}

void Read(const Json& object, const char* name, std::optional<bool>& out, const std::string& where)
{
    if (const Json* j = Member(object, name)) {
        if (!j->is_boolean()) {
            throw BadMember { where + "." + name + ": a boolean is expected" };
        }
        out = j->get<bool>();
    }
}

void RequireObject(const Json& j, const std::string& where)
{
    if (!j.is_object()) {
        throw BadMember { where + ": an object is expected" };
    }
}

// Appends one record per array element, in document order. The path grows with the index, as in
// "offer.versions[0].engines[2]", and `readOne` passes it on to nested lists. A null list is
// skipped like a missing one, but a null element inside a list fails RequireObject.
template<typename T, typename ReadOne>
void ReadList(const Json& object, const char* name, std::vector<T>& out, const std::string& where, ReadOne readOne)
{
    const Json* j = Member(object, name);
    if (!j) {
        return;
    }
    if (!j->is_array()) {
        throw BadMember { where + "." + name + ": an array is expected" };
    }
    out.reserve(j->size());
    for (size_t i = 0; i < j->size(); ++i) {
        const std::string at = where + "." + name + "[" + std::to_string(i) + "]";
        RequireObject((*j)[i], at);
        T record;
        readOne((*j)[i], record, at);
        out.push_back(std::move(record));
    }
}

void ReadElement(const Json& j, ImporterClassElement& e, const std::string& where)
{
    Read(j, "code", e.code, where);
    Read(j, "label", e.label, where);
    Read(j, "uri", e.uri, where);
    Read(j, "price", e.price, where);
}

void ReadEquipment(const Json& j, Equipment& e, const std::string& where)
{
    ReadElement(j, e, where);
    Read(j, "type", e.type, where);
}

void ReadEngine(const Json& j, Engine& e, const std::string& where)
{
    ReadElement(j, e, where);
    ReadList(j, "equipments", e.equipments, where, ReadEquipment);
}

template<typename T>
void ReadWithPack(const Json& j, T& e, const std::string& where)
{
    ReadElement(j, e, where);
    // A missing pack leaves the optional empty, which stays distinct from a pack given as false.
    Read(j, "pack", e.pack, where);
}

void ReadColor(const Json& j, Color& e, const std::string& where) { ReadElement(j, e, where); }

void ReadAccessory(const Json& j, Accessory& e, const std::string& where)
{
    ReadElement(j, e, where);
    Read(j, "category", e.category, where);
}

void ReadVersion(const Json& j, Version& v, const std::string& where)
{
    ReadElement(j, v, where);
    ReadList(j, "engines", v.engines, where, ReadEngine);
    ReadList(j, "colors", v.colors, where, ReadColor);
    ReadList(j, "wheels", v.wheels, where, ReadWithPack<Wheel>);
    ReadList(j, "upholsteries", v.upholsteries, where, ReadWithPack<Upholstery>);
    ReadList(j, "axs", v.axs, where, ReadAccessory);
    Read(j, "currency", v.currency, where);
}

}

bool Version::WheelPresent(const std::string& wheelCode) const
{
    // The comparison is exact, letter case included. A wheel read without a code holds an empty
    // one, so an empty `wheelCode` matches such a wheel.
    for (const auto& wheel : wheels) {
        if (wheel.code == wheelCode) {
            return true;
        }
    }
    return false;
}

std::optional<ImporterClass> ReadOffer(const std::string& text, std::string& error)
{
    if (!engine::JsonLimits::Check(text, error)) {
        return std::nullopt;
    }
    // With exceptions switched off, a syntax error gives a discarded value, which must be tested
    // before the document is used.
    const Json doc = Json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        error = "the offer is not JSON";
        return std::nullopt;
    }
    try {
        RequireObject(doc, "offer");
        ImporterClass offer;
        ReadList(doc, "versions", offer.versions, "offer", ReadVersion);
        Read(doc, "label", offer.label, "offer");
        Read(doc, "program", offer.program, "offer");
        Read(doc, "modelSpecCode", offer.modelSpecCode, "offer");
        Read(doc, "adminCode", offer.adminCode, "offer");
        return offer;
    } catch (const BadMember& bad) {
        error = bad.message;
    } catch (const Json::exception& e) {
        error = e.what();
    }
    return std::nullopt;
}

}
