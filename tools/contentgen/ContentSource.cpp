/*
 * Turns the JSON sources of the sample content into one ContentSource, or into a single message
 * about the first fault found. Load runs the readers in a fixed order: translations and paints
 * stand alone, the catalogue checks the cars of its countries against the cars it has just read,
 * the cross-check ties the keys of those three files together, and the offers come last because
 * each looks up its car. Small helpers turn one JSON value into a checked C++ value. They throw
 * SourceError with the place of the value in the message, and only Load catches it, so no reader
 * has to return a failure.
 */
#include "contentgen/ContentSource.h"

#include <nlohmann/json.hpp> // source files parse

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace tools {

namespace {

using Json = nlohmann::ordered_json;

// Every reading failure carries the file and the value it is about.
struct SourceError {
    std::string message;
};

// The alias is the ordered JSON type, so members keep the order in which the file gives them.
// ReadOffer relies on that when it writes a document out again.
Json ReadJsonFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw SourceError { path.string() + ": cannot be read" };
    }
    std::stringstream text;
    text << in.rdbuf();
    try {
        // The library's message knows the position in the text but not the file, so it is rethrown
        // with the path in front. An empty file fails here too, since an empty text is not JSON.
        return Json::parse(text.str());
    } catch (const Json::exception& e) {
        throw SourceError { path.string() + ": " + e.what() };
    }
}

// The result points into the object passed in, so that object must outlive it; the readers keep
// the parsed document in a local for this reason. A value that is not an object fails like a
// missing key.
const Json& Member(const Json& object, const char* key, const std::string& where)
{
    if (!object.is_object() || !object.contains(key)) {
        throw SourceError { where + ": \"" + key + "\" is missing" };
    }
    // The const operator[] has undefined behaviour for an absent key, so the test above has to
    // come first.
    return object[key];
}

std::string Text(const Json& v, const std::string& where)
{
    if (!v.is_string()) {
        throw SourceError { where + ": a text is expected" };
    }
    return v.get<std::string>();
}

// Takes whole and fractional numbers alike, so 1 and 1.0 both pass. No range is checked here.
float Number(const Json& v, const std::string& where)
{
    if (!v.is_number()) {
        throw SourceError { where + ": a number is expected" };
    }
    return v.get<float>();
}

// The parser stores 3 as an integer and 3.0 as a floating-point value, so 3 passes and 3.0 is
// refused.
int Whole(const Json& v, const std::string& where)
{
    if (!v.is_number_integer()) {
        throw SourceError { where + ": a whole number is expected" };
    }
    return v.get<int>();
}

// A release date is written either as an ISO date-time ("carRelease") or as
// an age ("releasedDaysAgo", negative for a car still to come), counted back
// from midnight UTC of the day the sample is generated. Ages keep the sample
// telling: the newest car stays recent and the announced one stays ahead,
// whenever the build runs.
std::optional<std::string> ReleaseDate(const Json& entry, const std::string& where)
{
    const bool dated = entry.contains("carRelease");
    const bool aged = entry.contains("releasedDaysAgo");
    if (dated && aged) {
        throw SourceError { where + ": give carRelease or releasedDaysAgo, not both" };
    }
    if (dated) {
        // A written date is handed on unchanged; only its being a text is checked.
        return Text(entry["carRelease"], where + ".carRelease");
    }
    if (!aged) {
        // The caller decides what no date means: ReadCatalogue refuses a car without one, but
        // leaves a country's entry empty, as no date of its own.
        return std::nullopt;
    }
    const int daysAgo = Whole(entry["releasedDaysAgo"], where + ".releasedDaysAgo");
    // The system clock counts in UTC, so rounding down to days gives midnight UTC. Going through
    // the calendar type then handles month ends: on 1 March of a leap year an age of 1 gives 29
    // February, and an age of -1 gives 2 March.
    const auto today = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
    const std::chrono::year_month_day day { today - std::chrono::days { daysAgo } };
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT00:00:00", static_cast<int>(day.year()), static_cast<unsigned>(day.month()),
        static_cast<unsigned>(day.day()));
    return std::string(text);
}

// Each pair of digits becomes a channel from 0 to 1 by a plain division by 255, with no gamma
// step, and alpha is always 1. For example, #FF8000 gives 1.0, about 0.502 and 0.0.
glm::vec4 HexColor(const Json& v, const std::string& where)
{
    static const std::regex form("#[0-9A-Fa-f]{6}");
    const std::string s = Text(v, where);
    // The form must be checked before the conversion: std::stoul would accept a text with only
    // some leading hex digits, and throws standard exceptions that Load does not catch.
    if (!std::regex_match(s, form)) {
        throw SourceError { where + ": \"" + s + "\" is not a #RRGGBB colour" };
    }
    const unsigned long rgb = std::stoul(s.substr(1), nullptr, 16);
    return { ((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, 1.0f };
}

// Any language except English may be left out. The result is sorted by code, whatever order the
// source uses.
std::map<std::string, std::string> TextsByLanguage(const Json& v, const std::string& where)
{
    if (!v.is_object()) {
        throw SourceError { where + ": an object of texts by language code is expected" };
    }
    const auto& codes = ContentSource::LanguageCodes();
    std::map<std::string, std::string> out;
    for (auto it = v.begin(); it != v.end(); ++it) {
        if (std::find(codes.begin(), codes.end(), it.key()) == codes.end()) {
            throw SourceError { where + ": \"" + it.key() + "\" is not a language code of the app" };
        }
        out[it.key()] = Text(it.value(), where + "." + it.key());
    }
    // The count comes first because operator[] would add an empty entry for a missing code.
    if (out.count("en") == 0 || out["en"].empty()) {
        throw SourceError { where + ": the English text is missing" };
    }
    return out;
}

std::vector<ContentSource::TranslationRow> ReadTranslations(const std::filesystem::path& path)
{
    const Json doc = ReadJsonFile(path);
    const Json& rows = Member(doc, "rows", path.string());
    if (!rows.is_array() || rows.empty()) {
        throw SourceError { path.string() + ": \"rows\" must be a non-empty list" };
    }
    std::vector<ContentSource::TranslationRow> out;
    std::set<std::string> keys;
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::string where = path.filename().string() + " rows[" + std::to_string(i) + "]";
        // A copy, because "key" sits beside the language codes and has to be removed before
        // TextsByLanguage, which would refuse it as an unknown code.
        Json texts = rows[i];
        ContentSource::TranslationRow row;
        row.key = Text(Member(texts, "key", where), where + ".key");
        texts.erase("key");
        row.texts = TextsByLanguage(texts, where + " (" + row.key + ")");
        // The insertion reports false when the key is already in the set, so the second row of a
        // pair is the one named in the message.
        if (!keys.insert(row.key).second) {
            throw SourceError { where + ": the key " + row.key + " is given twice" };
        }
        out.push_back(std::move(row));
    }
    return out;
}

std::vector<ContentSource::Paint> ReadPaints(const std::filesystem::path& path)
{
    const Json doc = ReadJsonFile(path);
    const Json& defaults = Member(doc, "defaults", path.string());
    const Json& list = Member(doc, "paints", path.string());
    if (!list.is_array() || list.empty()) {
        throw SourceError { path.string() + ": \"paints\" must be a non-empty list" };
    }
    // Paint keys become image file names on the server: keep them to a safe set.
    static const std::regex keyForm("[A-Z0-9_]+");
    std::vector<ContentSource::Paint> out;
    std::set<std::string> keys;
    for (size_t i = 0; i < list.size(); ++i) {
        std::string where = path.filename().string() + " paints[" + std::to_string(i) + "]";
        // Each paint starts as a copy of the defaults and its own members replace them one by one.
        // A field demanded by Member below may therefore come from either place. The replacement
        // is not deep: a paint that gives tilingFlakes replaces the whole pair.
        Json fields = defaults;
        // Checked before the update, which would otherwise raise a library error that does not say
        // which paint is wrong.
        if (!list[i].is_object()) {
            throw SourceError { where + ": an object is expected" };
        }
        fields.update(list[i]);
        ContentSource::Paint p;
        p.key = Text(Member(fields, "key", where), where + ".key");
        where += " (" + p.key + ")";
        if (!std::regex_match(p.key, keyForm)) {
            throw SourceError { where + ": a paint key is made of A-Z, 0-9 and _" };
        }
        // This also catches two paints that both take their key from the defaults.
        if (!keys.insert(p.key).second) {
            throw SourceError { where + ": the key is given twice" };
        }
        p.name = Text(Member(fields, "name", where), where + ".name");
        p.baseColor = HexColor(Member(fields, "baseColor", where), where + ".baseColor");
        // Without a colour of its own, the first fresnel colour is the base moved 35 % towards
        // white: a channel of 0.2 becomes 0.2 * 0.65 + 0.35 = 0.48.
        p.colorFresnel = fields.contains("colorFresnel") ? HexColor(fields["colorFresnel"], where + ".colorFresnel")
                                                       : glm::mix(p.baseColor, glm::vec4(1.0f), 0.35f);
        // The second one falls back to halfway between the base and black, so 0.2 becomes 0.1. The
        // black has alpha 1 so that the mix stays opaque.
        p.colorFresnel2 = fields.contains("colorFresnel2") ? HexColor(fields["colorFresnel2"], where + ".colorFresnel2")
                                                         : glm::mix(p.baseColor, glm::vec4(0.0f, 0.0f, 0.0f, 1.0f), 0.5f);
        p.fresnelPower = Number(Member(fields, "fresnelPower", where), where + ".fresnelPower");
        p.fresnelPower2 = Number(Member(fields, "fresnelPower2", where), where + ".fresnelPower2");
        p.metallic = Number(Member(fields, "metallic", where), where + ".metallic");
        // Follows the paint's metallic value when absent, so metallic must be read first.
        p.fresnelMetallic = fields.contains("fresnelMetallic") ? Number(fields["fresnelMetallic"], where + ".fresnelMetallic") : p.metallic;
        p.glossiness = Number(Member(fields, "glossiness", where), where + ".glossiness");
        p.clearCoat = Number(Member(fields, "clearCoat", where), where + ".clearCoat");
        p.dust = Number(Member(fields, "dust", where), where + ".dust");
        const Json& tiling = Member(fields, "tilingFlakes", where);
        // The size is settled before the two elements are read by index.
        if (!tiling.is_array() || tiling.size() != 2) {
            throw SourceError { where + ".tilingFlakes: two numbers are expected" };
        }
        p.tilingFlakes = { Number(tiling[0], where + ".tilingFlakes"), Number(tiling[1], where + ".tilingFlakes") };
        p.colorFlakes = HexColor(Member(fields, "colorFlakes", where), where + ".colorFlakes");
        p.fresnelFlakes = Number(Member(fields, "fresnelFlakes", where), where + ".fresnelFlakes");
        p.flakesBumpStrenght = Number(Member(fields, "flakesBumpStrenght", where), where + ".flakesBumpStrenght");
        out.push_back(std::move(p));
    }
    return out;
}

// Fills the source directly, cars before countries, because each country's entries are looked up
// among the cars stored so far.
void ReadCatalogue(const std::filesystem::path& path, ContentSource& source)
{
    const Json doc = ReadJsonFile(path);
    const std::string file = path.filename().string();
    source.linkBase = Text(Member(doc, "linkBase", file), file + ".linkBase");
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test.
    if (source.linkBase.rfind("https://", 0) != 0) {
        throw SourceError { file + ".linkBase: an https address is expected" };
    }
    const Json& cars = Member(doc, "cars", file);
    if (!cars.is_array()) {
        throw SourceError { file + ".cars: a list is expected" };
    }
    static const std::set<std::string> linkFields { "productUri", "modelUri", "tryUri", "buyPassUri", "stayInformedUri" };
    for (size_t i = 0; i < cars.size(); ++i) {
        const Json& c = cars[i];
        std::string where = file + " cars[" + std::to_string(i) + "]";
        ContentSource::Car car;
        car.carId = Text(Member(c, "carId", where), where + ".carId");
        where += " (" + car.carId + ")";
        car.name = TextsByLanguage(Member(c, "name", where), where + ".name");
        car.definition = Text(Member(c, "definition", where), where + ".definition");
        // A missing type means 0. Most of the fields around it are demanded instead, so leaving
        // one out stops the load.
        car.carType = c.contains("carType") ? Whole(c["carType"], where + ".carType") : 0;
        car.punchLineTag = Text(Member(c, "punchLineTag", where), where + ".punchLineTag");
        car.configurable = c.value("configurable", false);
        car.carMinVersion = Whole(Member(c, "carMinVersion", where), where + ".carMinVersion");
        car.version = Whole(Member(c, "version", where), where + ".version");
        const auto release = ReleaseDate(c, where);
        if (!release) {
            throw SourceError { where + ": carRelease or releasedDaysAgo is required" };
        }
        car.carRelease = *release;
        // Entries are kept as written, either one paint key or two joined by a slash. CrossCheck
        // splits them and checks that the paints exist.
        for (const auto& colour : Member(c, "colors", where)) {
            car.colors.push_back(Text(colour, where + ".colors"));
        }
        const Json& links = Member(c, "links", where);
        for (auto it = links.begin(); it != links.end(); ++it) {
            // The closed set of names turns a misspelt link field into an error instead of a link
            // that is silently dropped.
            if (linkFields.count(it.key()) == 0) {
                throw SourceError { where + ".links: \"" + it.key() + "\" is not a link field" };
            }
            car.links[it.key()] = Text(it.value(), where + ".links." + it.key());
        }
        if (c.contains("discoverMoreTextTag")) {
            car.discoverMoreTextTag = Text(c["discoverMoreTextTag"], where + ".discoverMoreTextTag");
        }
        // Must run before the car is stored, or the car would find itself.
        if (source.FindCar(car.carId)) {
            throw SourceError { where + ": the car is described twice" };
        }
        source.cars.push_back(std::move(car));
    }
    const Json& countries = Member(doc, "countries", file);
    if (!countries.is_array()) {
        throw SourceError { file + ".countries: a list is expected" };
    }
    for (size_t i = 0; i < countries.size(); ++i) {
        const Json& k = countries[i];
        std::string where = file + " countries[" + std::to_string(i) + "]";
        ContentSource::Country country;
        country.name = Text(Member(k, "name", where), where + ".name");
        where += " (" + country.name + ")";
        country.isoCode = Text(Member(k, "isoCode", where), where + ".isoCode");
        static const std::regex iso("[A-Z]{2}");
        if (!std::regex_match(country.isoCode, iso)) {
            throw SourceError { where + ".isoCode: two capital letters are expected" };
        }
        const auto& codes = ContentSource::LanguageCodes();
        for (const auto& code : Member(k, "languages", where)) {
            country.languages.push_back(Text(code, where + ".languages"));
            // The code is already in the list when it is tested, which does no harm: the exception
            // discards the whole country.
            if (std::find(codes.begin(), codes.end(), country.languages.back()) == codes.end()) {
                throw SourceError { where + ".languages: \"" + country.languages.back() + "\" is not a language code of the app" };
            }
        }
        for (const auto& entry : Member(k, "cars", where)) {
            ContentSource::CountryCar cc;
            cc.carId = Text(Member(entry, "carId", where), where + ".carId");
            if (!source.FindCar(cc.carId)) {
                throw SourceError { where + ": the car " + cc.carId + " is not described" };
            }
            // An empty result is kept as such here, unlike for the car itself, whose date is
            // required.
            cc.carRelease = ReleaseDate(entry, where);
            cc.isPromoted = entry.value("isPromoted", false);
            cc.promotedIconHexColor = entry.value("promotedIconHexColor", "");
            cc.promotedIconText = entry.value("promotedIconText", "");
            country.cars.push_back(std::move(cc));
        }
        source.countries.push_back(std::move(country));
    }
}

std::string Lower(std::string s)
{
    // The parameter is unsigned char because std::tolower has undefined behaviour for negative
    // values other than EOF, which a plain char can hold for non-ASCII bytes.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// An offer as the configurator reads it: every version carries its five
// lists and every engine its equipment, prices are whole numbers, and each
// colour code belongs to a paint of the car (a key that contains it).
ContentSource::Offer ReadOffer(const std::filesystem::path& path, const ContentSource& source)
{
    const Json doc = ReadJsonFile(path);
    const std::string file = path.filename().string();
    ContentSource::Offer offer;
    // The file name alone links an offer to its car: an offer for car X has to be called X.json,
    // in the same letter case.
    offer.carId = path.stem().string();
    const ContentSource::Car* car = source.FindCar(offer.carId);
    if (!car || !car->configurable) {
        throw SourceError { file + ": the catalogue has no configurable car " + offer.carId };
    }
    // Collects the lower-case keys of all paints the car offers. An entry "RED/BLACK" gives "red"
    // and "black"; without a slash, find returns npos and substr takes the whole entry.
    std::vector<std::string> paintKeys;
    for (const auto& entry : car->colors) {
        const auto slash = entry.find('/');
        paintKeys.push_back(Lower(entry.substr(0, slash)));
        if (slash != std::string::npos) {
            paintKeys.push_back(Lower(entry.substr(slash + 1)));
        }
    }
    // Checks the two things every priced item needs, a non-empty name or code and a whole price,
    // and returns the name or code. Several callers drop the result and want only the check.
    auto element = [&](const Json& e, const char* naming, const std::string& where) {
        if (Text(Member(e, naming, where), where + "." + naming).empty()) {
            throw SourceError { where + "." + naming + ": empty" };
        }
        Whole(Member(e, "price", where), where + ".price");
        return Text(e[naming], where);
    };
    // The return type is spelled out because a deduced one would return a copy of the list instead
    // of a reference into the document.
    auto list = [&](const Json& owner, const char* key, const std::string& where) -> const Json& {
        const Json& l = Member(owner, key, where);
        if (!l.is_array()) {
            throw SourceError { where + "." + key + ": a list is expected" };
        }
        return l;
    };
    const Json& versions = list(doc, "versions", file);
    if (versions.empty()) {
        throw SourceError { file + ": the offer has no version" };
    }
    for (size_t i = 0; i < versions.size(); ++i) {
        const Json& v = versions[i];
        const std::string where = file + " versions[" + std::to_string(i) + "]";
        ContentSource::OfferVersion version;
        version.label = element(v, "label", where);
        // Checked but not stored: the currency reaches the output through the offer's text.
        Text(Member(v, "currency", where), where + ".currency");
        const Json& engines = list(v, "engines", where);
        for (size_t e = 0; e < engines.size(); ++e) {
            const std::string at = where + ".engines[" + std::to_string(e) + "]";
            element(engines[e], "code", at);
            for (const auto& equipment : list(engines[e], "equipments", at)) {
                const std::string code = element(equipment, "code", at + ".equipments");
                Text(Member(equipment, "type", at + ".equipments"), at + ".equipments.type");
                // Every engine's equipment is checked, but only the first engine's codes are kept.
                // A version with an empty engine list passes and leaves this list empty.
                if (e == 0) {
                    version.firstEngineEquipment.push_back(code);
                }
            }
        }
        for (const auto& colour : list(v, "colors", where)) {
            version.colorCodes.push_back(element(colour, "code", where + ".colors"));
            const std::string code = Lower(version.colorCodes.back());
            // A substring match without regard to case: code "AB1" fits the key "PAINT_AB1". The
            // code cannot be empty, because element refuses that; an empty one would be found in
            // every key.
            if (std::none_of(paintKeys.begin(), paintKeys.end(), [&](const std::string& key) { return key.find(code) != std::string::npos; })) {
                throw SourceError { where + ".colors: " + version.colorCodes.back() + " belongs to no paint of the car" };
            }
        }
        for (const char* key : { "wheels", "upholsteries", "axs" }) {
            for (const auto& e : list(v, key, where)) {
                element(e, "code", where + "." + key);
            }
        }
        offer.versions.push_back(std::move(version));
    }
    // The text is written anew from the parsed document, so member order survives but the source's
    // own spacing does not: it is indented by two blanks and ends in a newline.
    offer.text = doc.dump(2) + "\n";
    return offer;
}

void ReadOffers(const std::filesystem::path& folder, ContentSource& source)
{
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    // With an error code, a folder that cannot be opened gives no entries instead of an exception.
    // The last loop then reports the first configurable car, while a catalogue without
    // configurable cars needs no folder at all.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (entry.path().extension() == ".json") {
            files.push_back(entry.path());
        }
    }
    // Directory order is unspecified; sorting gives the offers, and the first error reported, the
    // same order on each run.
    std::sort(files.begin(), files.end());
    for (const auto& path : files) {
        source.offers.push_back(ReadOffer(path, source));
    }
    // The opposite direction to ReadOffer: that one makes sure each offer has a configurable car,
    // this one that each configurable car has an offer.
    for (const auto& car : source.cars) {
        if (car.configurable && !source.FindOffer(car.carId)) {
            throw SourceError { "the configurable car " + car.carId + " has no offer in " + folder.string() };
        }
    }
}

// Pass 2: the three files agree with each other.
void CrossCheck(const ContentSource& source)
{
    std::set<std::string> keys;
    for (const auto& row : source.translations) {
        keys.insert(row.key);
    }
    // An empty key counts as no text and passes, which is what lets a car leave out
    // discoverMoreTextTag.
    auto needKey = [&](const std::string& key, const std::string& user) {
        if (!key.empty() && keys.count(key) == 0) {
            throw SourceError { user + " uses the translation key " + key + ", which has no row" };
        }
    };
    for (const auto& p : source.paints) {
        needKey(p.name, "paint " + p.key);
    }
    for (const auto& car : source.cars) {
        needKey(car.punchLineTag, "car " + car.carId);
        needKey(car.discoverMoreTextTag, "car " + car.carId);
        for (const auto& entry : car.colors) {
            const auto slash = entry.find('/');
            // A two-paint entry is tested as two keys. For a single paint the second is empty and
            // skipped.
            for (const auto& key : { entry.substr(0, slash), slash == std::string::npos ? std::string() : entry.substr(slash + 1) }) {
                if (!key.empty() && !source.FindPaint(key)) {
                    throw SourceError { "car " + car.carId + " offers the paint " + key + ", which is not described" };
                }
            }
        }
        if (!car.discoverMoreTextTag.empty() && car.links.count("buyPassUri") == 0) {
            throw SourceError { "car " + car.carId + " has a discover-more text but no purchase link to show it with" };
        }
    }
}

}

const std::vector<std::string>& ContentSource::LanguageCodes()
{
    // Built once on the first call and kept until the program ends, so callers may hold the
    // reference.
    static const std::vector<std::string> codes { "fr", "en", "es", "it", "de", "nl", "ro", "pl", "pt", "tr", "ar", "bg", "hr",
                                                  "cs", "he", "hu", "sk", "sl", "el", "sr", "uk", "et", "lt", "lv", "ru" };
    return codes;
}

std::optional<ContentSource> ContentSource::Load(const std::filesystem::path& folder, std::string& error)
{
    try {
        // Filled locally and returned only when every step has passed, so the caller gets a
        // complete source or none. On success the error text is left untouched.
        ContentSource source;
        source.translations = ReadTranslations(folder / "translations.json");
        source.paints = ReadPaints(folder / "paints.json");
        ReadCatalogue(folder / "catalogue.json", source);
        CrossCheck(source);
        ReadOffers(folder / "offers", source);
        return source;
    } catch (const SourceError& e) {
        error = e.message;
    } catch (const nlohmann::json::exception& e) {
        // Reached by library errors raised outside ReadJsonFile, such as value() meeting a text
        // where "configurable" should be true or false.
        error = e.what();
    }
    return std::nullopt;
}

// Compares exactly, including case. The pointer leads into the paints list and holds only while
// that list is left unchanged; null means no such paint.
const ContentSource::Paint* ContentSource::FindPaint(const std::string& key) const
{
    for (const auto& p : paints) {
        if (p.key == key) {
            return &p;
        }
    }
    return nullptr;
}

// Searches the offers read so far, so during loading it gives a final answer only after the loop
// in ReadOffers.
const ContentSource::Offer* ContentSource::FindOffer(const std::string& carId) const
{
    for (const auto& o : offers) {
        if (o.carId == carId) {
            return &o;
        }
    }
    return nullptr;
}

// Used while the cars list is still growing, where the result is only tested for null. ReadOffer
// may keep the pointer because the list no longer changes by then.
const ContentSource::Car* ContentSource::FindCar(const std::string& carId) const
{
    for (const auto& c : cars) {
        if (c.carId == carId) {
            return &c;
        }
    }
    return nullptr;
}

}
