/*
 * Reads the catalogue text into countries and their cars, all or nothing. FromJson applies the
 * JSON limits, parses, and walks the root, each country and each car with ForEachKnown, which
 * hands the known members to the reader listed for their key. The readers throw BadValue with the
 * path of the offending value, and FromJson turns that into `error` and an empty result. Read
 * wraps FromJson and logs a refusal through LogRefusal, which can also be called separately.
 */
#include "Vehicles/Content/CountryArray.h"

#include "engine/core/JsonLimits.h"
#include "engine/core/Log.h"
#include "engine/core/StringUtil.h"

#include <nlohmann/json.hpp> // catalogue parse

#include <climits>
#include <filesystem>
#include <functional>
#include <map>

namespace {

using Json = nlohmann::ordered_json;

// A reading error with the path of the value that caused it.
struct BadValue {
    std::string message;
};

// Walks an object's members by lower-cased key; when two keys differ only
// in case, the first one in the document wins.
void ForEachKnown(const Json& object, const std::string& where, const std::map<std::string, std::function<void(const Json&, const std::string&)>>& fields)
{
    // "First" means first in the text because ordered_json keeps members in document order; a
    // key-sorted object would put "Name" before "name" whatever the document says. The map holds
    // known keys alone, since the lookup in `fields` is tested before `seen` is touched.
    std::map<std::string, bool> seen;
    for (auto it = object.begin(); it != object.end(); ++it) {
        std::string key = engine::StringUtil::ToLowerAscii(it.key());
        auto field = fields.find(key);
        if (field == fields.end() || seen[key]) {
            continue;
        }
        // The key is marked before the null test, so a null also uses up its turn: { "Name": null,
        // "name": "x" } leaves the name empty.
        seen[key] = true;
        if (it.value().is_null()) {
            continue; // the empty value
        }
        // The path keeps the document's own spelling of the key, so the message can be matched
        // against the text.
        field->second(it.value(), where + "." + it.key());
    }
}

void ReadString(const Json& v, const std::string& where, std::string& out)
{
    if (!v.is_string()) {
        throw BadValue { where + ": a text is expected" };
    }
    out = v.get<std::string>();
}

void ReadInt(const Json& v, const std::string& where, int& out)
{
    // The parser stores a number without a minus sign as unsigned, so it is checked against
    // INT_MAX in that type before any signed conversion.
    if (v.is_number_unsigned()) {
        auto u = v.get<uint64_t>();
        if (u > static_cast<uint64_t>(INT_MAX)) {
            throw BadValue { where + ": the number is out of range" };
        }
        out = static_cast<int>(u);
        return;
    }
    // What gets past this test is a negative integer. A number written with a fraction or
    // exponent, such as 3.0, is refused even when its value is whole.
    if (!v.is_number_integer()) {
        throw BadValue { where + ": a whole number is expected" };
    }
    auto i = v.get<int64_t>();
    if (i < INT_MIN || i > INT_MAX) {
        throw BadValue { where + ": the number is out of range" };
    }
    out = static_cast<int>(i);
}

void ReadBool(const Json& v, const std::string& where, bool& out)
{
    if (!v.is_boolean()) {
        throw BadValue { where + ": true or false is expected" };
    }
    out = v.get<bool>();
}

void ReadDate(const Json& v, const std::string& where, DateTime& out)
{
    if (!v.is_string()) {
        throw BadValue { where + ": a date-time text is expected" };
    }
    auto t = IsoDateTime::Parse(v.get<std::string>());
    if (!t) {
        throw BadValue { where + ": \"" + v.get<std::string>() + "\" is not an ISO 8601 date and time" };
    }
    out = *t;
}

void ReadLink(const Json& v, const std::string& where, std::optional<std::string>& out)
{
    // The link is set only once the type has been checked. An empty text gives a link that is
    // present but empty, unlike a missing or null key, which never reaches this reader.
    std::string s;
    ReadString(v, where, s);
    out = std::move(s);
}

template<typename T, typename F>
void ReadArray(const Json& v, const std::string& where, std::vector<T>& out, F readElement)
{
    if (!v.is_array()) {
        throw BadValue { where + ": a list is expected" };
    }
    out.clear();
    out.reserve(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
        // Each element starts from its construction values, so a key the document omits keeps its
        // default, such as the earliest date for a car's release. If a reader throws, the partly
        // filled list is dropped along with FromJson's local result.
        T element {};
        readElement(v[i], where + "[" + std::to_string(i) + "]", element);
        out.push_back(std::move(element));
    }
}

void ReadCar(const Json& v, const std::string& where, CarBundleDescription& car)
{
    if (!v.is_object()) {
        throw BadValue { where + ": an object is expected" };
    }
    using Reader = std::function<void(const Json&, const std::string&)>;
    // The keys here must be written in lower case, because ForEachKnown looks up the lowered form;
    // an entry with a capital would never match. The lambdas hold references to `car`, so the
    // table must not outlive this call.
    std::map<std::string, Reader> fields {
        { "name", [&](const Json& j, const std::string& w) { ReadString(j, w, car.name); } },
        { "definition", [&](const Json& j, const std::string& w) { ReadString(j, w, car.definition); } },
        { "cartype", [&](const Json& j, const std::string& w) { ReadInt(j, w, car.carType); } },
        { "punchlinetag", [&](const Json& j, const std::string& w) { ReadString(j, w, car.punchLineTag); } },
        { "configurable", [&](const Json& j, const std::string& w) { ReadBool(j, w, car.configurable); } },
        { "carminversion", [&](const Json& j, const std::string& w) { ReadInt(j, w, car.carMinVersion); } },
        { "colors", [&](const Json& j, const std::string& w) {
             // A null colour becomes an empty text and keeps its place: ["a", null, "b"] gives
             // three entries. Null cars and countries, in contrast, fail the whole document.
             ReadArray(j, w, car.colors, [](const Json& e, const std::string& ew, std::string& out) {
                 if (!e.is_null()) {
                     ReadString(e, ew, out);
                 }
             });
         } },
        { "carid", [&](const Json& j, const std::string& w) { ReadString(j, w, car.carId); } },
        { "version", [&](const Json& j, const std::string& w) { ReadInt(j, w, car.version); } },
        { "producturi", [&](const Json& j, const std::string& w) { ReadLink(j, w, car.productUri); } },
        { "modeluri", [&](const Json& j, const std::string& w) { ReadLink(j, w, car.modelUri); } },
        { "tryuri", [&](const Json& j, const std::string& w) { ReadLink(j, w, car.tryUri); } },
        { "buypassuri", [&](const Json& j, const std::string& w) { ReadLink(j, w, car.buyPassUri); } },
        { "stayinformeduri", [&](const Json& j, const std::string& w) { ReadLink(j, w, car.stayInformedUri); } },
        { "carrelease", [&](const Json& j, const std::string& w) { ReadDate(j, w, car.carRelease); } },
        { "ispromoted", [&](const Json& j, const std::string& w) { ReadBool(j, w, car.isPromoted); } },
        { "promotediconhexcolor", [&](const Json& j, const std::string& w) { ReadString(j, w, car.promotedIconHexColor); } },
        { "promotedicontext", [&](const Json& j, const std::string& w) { ReadString(j, w, car.promotedIconText); } },
        { "discovermoretexttag", [&](const Json& j, const std::string& w) { ReadString(j, w, car.discoverMoreTextTag); } },
    };
    ForEachKnown(v, where, fields);
}

void ReadCountry(const Json& v, const std::string& where, CountryDescription& country)
{
    if (!v.is_object()) {
        throw BadValue { where + ": an object is expected" };
    }
    ForEachKnown(v, where,
        {
            { "name", [&](const Json& j, const std::string& w) { ReadString(j, w, country.name); } },
            { "cars", [&](const Json& j, const std::string& w) { ReadArray(j, w, country.cars, ReadCar); } },
        });
}

}

std::optional<CountryArray> CountryArray::FromJson(const std::string& text, std::string& error)
{
    if (!engine::JsonLimits::Check(text, error)) {
        return std::nullopt;
    }
    Json doc;
    try {
        // The throwing form of parse is used here because its message tells where in the text the
        // syntax breaks.
        doc = Json::parse(text);
    } catch (const Json::exception& e) {
        error = e.what();
        return std::nullopt;
    }
    if (!doc.is_object()) {
        error = "the document is not an object";
        return std::nullopt;
    }
    try {
        CountryArray out;
        // The root has an empty path, so its member arrives as ".countries". Dropping the first
        // character gives paths such as "countries[0].cars[1].version".
        ForEachKnown(doc, "",
            { { "countries", [&](const Json& j, const std::string& w) { ReadArray(j, w.substr(1), out.countries, ReadCountry); } } });
        return out;
    } catch (const BadValue& bad) {
        error = bad.message;
    } catch (const Json::exception& e) {
        error = e.what();
    }
    return std::nullopt;
}

std::optional<CountryArray> CountryArray::Read(const std::string& text)
{
    std::string error;
    auto result = FromJson(text, error);
    if (!result) {
        LogRefusal(text, error);
    }
    return result;
}

void CountryArray::LogRefusal(const std::string& text, const std::string& error)
{
    // A document from the server can be anything: keep the line readable.
    constexpr size_t MaxShown = 64 * 1024;
    // The limit counts bytes: a text of 65636 bytes shows its first 65536, followed by "... (100
    // more bytes)".
    std::string shown = text.size() > MaxShown ? text.substr(0, MaxShown) + "... (" + std::to_string(text.size() - MaxShown) + " more bytes)" : text;
    // The separator between text and reason is the platform's path separator, a slash or a
    // backslash, converted to a one-character narrow string.
    engine::Log::Error("[WebServer] Can't convert countries description :" + shown + std::string(1, std::filesystem::path::preferred_separator) + error);
}
