/*
 * Answers the posts a showroom sends to its configurator, turning each JSON body into a link, a
 * stored configuration, a price or a PDF. A post is parsed and checked first, then body faults may
 * replace the answer, and only then does the action run, under one mutex that guards both maps.
 * "generateLink" has to come first: it stores the configuration under its hash, and the other
 * actions find it again by that code or by the link that carries it. Prices are worked out afresh
 * from the offer file on disk at each request, while finished PDFs wait in memory until a GET
 * fetches them by path.
 */
#include "ConfiguratorProxy.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <fstream>

namespace contentserver {

namespace {

using Json = nlohmann::ordered_json;

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The showroom's version key: accents dropped, only letters, digits and "+"
// kept, lower case, runs of blanks as one space. Accented letters of Latin-1
// are mapped to their base letter, which covers the sample offers.
std::string VersionKey(const std::string& label)
{
    // Indexed by the second UTF-8 byte after 0xC3, less 0x80. For example "é" is C3 A9, so index
    // 41, which gives "e". The string must keep its 64 entries, one for each value from 0x80 to
    // 0xBF.
    static const char* latin1 = "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYTsaaaaaaaceeeeiiiidnooooo/ouuuuyty";
    std::string out;
    bool pendingSpace = false;
    for (size_t i = 0; i < label.size(); ++i) {
        auto c = static_cast<unsigned char>(label[i]);
        char letter = 0;
        if (c == 0xC3 && i + 1 < label.size()) {
            const auto next = static_cast<unsigned char>(label[++i]);
            if (next >= 0x80 && next <= 0xBF) {
                letter = latin1[next - 0x80];
            }
        } else if (c >= 0x80) {
            // Other multi-byte characters vanish here byte by byte, since their lead and
            // continuation bytes are all 0x80 or above.
            continue;
        } else if (std::isspace(c)) {
            // A blank is only remembered, and written once a later character is kept. So leading
            // and trailing blanks leave nothing, and "GT - Line" becomes "gt line" with a single
            // space although the dash between two blanks is dropped.
            pendingSpace = !out.empty();
            continue;
        } else {
            letter = static_cast<char>(c);
        }
        if (!std::isalnum(static_cast<unsigned char>(letter)) && letter != '+') {
            continue;
        }
        if (pendingSpace) {
            out += ' ';
            pendingSpace = false;
        }
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    }
    return out;
}

// Mixes in one byte at a time by xor and multiply, letting the 64-bit product wrap, then keeps the
// low 48 bits as exactly 12 upper-case hex digits. Codes are compared by exact text later, so the
// case and the zero padding are part of the code.
std::string Hash(const std::string& text)
{
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) {
        h = (h ^ c) * 1099511628211ull;
    }
    char out[17];
    std::snprintf(out, sizeof out, "%012llX", static_cast<unsigned long long>(h & 0xFFFFFFFFFFFFull));
    return out;
}

bool IsText(const Json& body, const char* name)
{
    auto it = body.find(name);
    return it != body.end() && it->is_string();
}

// Whether every member the action needs is there with its type.
bool Valid(const Json& body, const std::string& action)
{
    // Required for every action, even those that don't read it, so a body without it is refused
    // whatever else it holds.
    if (!IsText(body, "language")) {
        return false;
    }
    if (action == "generateLink") {
        // Post and Price later read several of these from the stored text with a const operator[],
        // which must not meet a missing key. A member dropped from this list needs a check there
        // instead.
        for (const char* name : { "adminCode", "versionID", "engineID", "colorCode", "wheelsEquipmentCode", "upholsteryID", "country", "brand", "carId" }) {
            if (!IsText(body, name)) {
                return false;
            }
        }
        auto packs = body.find("packsIDs");
        auto axs = body.find("axsList");
        if (packs == body.end() || !packs->is_array() || axs == body.end() || !axs->is_array()) {
            return false;
        }
        // all_of is true for an empty array, so a configuration without packs or accessories
        // passes.
        const bool packsOk = std::all_of(packs->begin(), packs->end(), [](const Json& p) { return p.is_string(); });
        const bool axsOk = std::all_of(axs->begin(), axs->end(), [](const Json& a) {
            return a.is_object() && IsText(a, "reference") && a.contains("active") && a["active"].is_boolean();
        });
        return packsOk && axsOk;
    }
    if (action == "getCarFromCode") {
        return IsText(body, "code");
    }
    if (action == "getConfigCode" || action == "getPrice") {
        return IsText(body, "configUrl");
    }
    // An action not handled above ends here as false, so an unknown or empty action gets the same
    // 400 as a missing member.
    return action == "getPDF" && IsText(body, "configUrl") && IsText(body, "code");
}

// Returns the first match as a pointer into `list`, valid only as long as that document lives.
// Null when nothing matches or when `list` is not an array, so callers may pass a member of
// unknown type.
const Json* FindNoCase(const Json& list, const std::string& code)
{
    if (!list.is_array()) {
        return nullptr;
    }
    const auto key = Lower(code);
    for (const auto& item : list) {
        if (item.is_object() && Lower(item.value("code", "")) == key) {
            return &item;
        }
    }
    return nullptr;
}

// Null, a missing price and a price that is not a number all count as 0, so an unknown id leaves
// the sum unchanged. A fraction is cut off: 99.9 counts as 99.
long long PriceOf(const Json* item)
{
    return item && item->contains("price") && (*item)["price"].is_number() ? (*item)["price"].get<long long>() : 0;
}

std::string PdfText(const std::string& text)
{
    std::string out;
    for (unsigned char c : text) {
        if (c == '(' || c == ')' || c == '\\') {
            out += '\\';
        }
        out += c < 0x20 || c >= 0x7F ? '?' : static_cast<char>(c);
    }
    return out;
}

}

ConfiguratorProxy::ConfiguratorProxy(std::filesystem::path contentFolder)
    : contentFolder_(std::move(contentFolder))
{
}

std::string ConfiguratorProxy::ActionOf(const std::string& body)
{
    // Parsing without exceptions yields a discarded value on bad input, which is not an object, so
    // malformed text gives an empty action instead of a throw.
    const auto doc = Json::parse(body, nullptr, false);
    return doc.is_object() && IsText(doc, "action") ? doc["action"].get<std::string>() : std::string {};
}

std::string ConfiguratorProxy::MakePdf(const std::vector<std::string>& lines)
{
    // Starts at 56,780 on a 595 by 842 page, and each T* moves down by the 18 set with TL. Lines
    // are not wrapped or paged: the nine that Post passes end at 780 - 8 * 18 = 636, and a 45th
    // would fall below the page.
    std::string content = "BT /F1 14 Tf 56 780 Td 18 TL\n";
    for (const auto& line : lines) {
        content += "(" + PdfText(line) + ") Tj T*\n";
    }
    content += "ET\n";
    // An object's number is its position here plus one, and references such as "5 0 R" are written
    // out by hand. Inserting or reordering an entry means renumbering them, and the trailer's
    // /Root as well.
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream",
    };
    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended, since the xref table needs the byte where "N 0 obj"
        // begins. The first is 9, the length of the header line.
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        char entry[24];
        // Each xref entry must be exactly 20 bytes, hence the ten padded digits and the blank
        // before the line break.
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
        pdf += entry;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

// The showroom's sum: the engine's price (the version's without an engine),
// then each pack, the upholstery and the paint, each looked up as the
// configurator manager looks up an element of the current version. The
// message names no wheel, only its equipment code, so a wheel's own price is
// not counted: the sample offers' wheels cost nothing.
std::string ConfiguratorProxy::Price(const std::string& configuration) const
{
    const auto config = Json::parse(configuration);
    const std::string carId = config.value("carId", "");
    const std::string language = config.value("language", "");
    // File names tried in order. For car "c1", country "GB" and language "en" that is
    // c1_GB_en.json, then c1_UK_en.json.
    std::vector<std::string> countries = { config.value("country", "") };
    if (Lower(countries[0]) == "gb") {
        countries.push_back("UK");
    }
    Json offer;
    // The three names make a file name under the content folder: nothing that could leave it.
    const auto plain = [](const std::string& name) {
        return !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isalnum(c) || c == '_' || c == '-'; });
    };
    for (const auto& country : countries) {
        if (!plain(carId) || !plain(country) || !plain(language)) {
            break;
        }
        std::ifstream in(contentFolder_ / "cars_configs" / carId / (carId + "_" + country + "_" + language + ".json"), std::ios::binary);
        if (in) {
            // The first file that opens decides. If it doesn't parse, the next country is not
            // tried and the check below ends without a price.
            offer = Json::parse(in, nullptr, false);
            break;
        }
    }
    if (!offer.is_object() || !offer.contains("versions") || !offer["versions"].is_array()) {
        // An empty string means no price. A real result always has digits, at least "0", so Post
        // can tell the two apart.
        return {};
    }
    const std::string versionKey = config.value("versionID", "");
    const Json* version = nullptr;
    const auto versionById = [&](const std::string& id) -> const Json* {
        for (const auto& v : offer["versions"]) {
            // The label is compared by its normalised key, the code only without regard to case.
            // An empty code is skipped, so it can't match an empty id.
            if (v.is_object() && (VersionKey(v.value("label", "")) == VersionKey(id) || (!v.value("code", "").empty() && Lower(v.value("code", "")) == Lower(id)))) {
                return &v;
            }
        }
        return nullptr;
    };
    version = versionById(versionKey);
    if (!version) {
        return {};
    }
    // A named object because `list` returns a reference, which must outlive the call when the
    // version lacks the member.
    const Json empty = Json::array();
    const auto list = [&](const char* name) -> const Json& { return version->contains(name) ? (*version)[name] : empty; };
    const Json* engine = FindNoCase(list("engines"), config.value("engineID", ""));
    // The first hit wins, so the order of the lists matters: a code found among both the engines
    // and the upholsteries takes the engine's price. Equipment is searched only under the chosen
    // engine.
    const auto lookup = [&](const std::string& id) -> const Json* {
        if (id.empty()) {
            return nullptr;
        }
        if (const auto* v = versionById(id)) {
            return v;
        }
        for (const char* name : { "engines", "wheels" }) {
            if (const auto* item = FindNoCase(list(name), id)) {
                return item;
            }
        }
        if (engine && engine->contains("equipments")) {
            if (const auto* item = FindNoCase((*engine)["equipments"], id)) {
                return item;
            }
        }
        for (const char* name : { "axs", "upholsteries" }) {
            if (const auto* item = FindNoCase(list(name), id)) {
                return item;
            }
        }
        const auto lower = Lower(id);
        for (const auto& color : list("colors")) {
            // Containment, not equality: the id "p_9vm0" finds the colour with code "9VM0".
            if (color.is_object() && lower.find(Lower(color.value("code", ""))) != std::string::npos) {
                return &color;
            }
        }
        return nullptr;
    };
    // With an engine at 25000, packs at 500 and one unknown, upholstery at 900 and paint at 700,
    // the result is "27100EUR". A pack listed twice is counted twice.
    long long total = engine ? PriceOf(engine) : PriceOf(version);
    for (const auto& pack : config["packsIDs"]) {
        total += PriceOf(lookup(pack.get<std::string>()));
    }
    total += PriceOf(lookup(config.value("upholsteryID", "")));
    // The paint key names the offer colour whose code it contains.
    const auto paint = Lower(config.value("colorCode", ""));
    for (const auto& color : list("colors")) {
        if (color.is_object() && paint.find(Lower(color.value("code", ""))) != std::string::npos) {
            // Goes through the full lookup again by the colour's own code, so an earlier list
            // holding that code would supply the price. The break keeps paint to one colour.
            total += PriceOf(lookup(color.value("code", "")));
            break;
        }
    }
    const std::string currency = version->value("currency", "");
    return std::to_string(total) + (currency.empty() ? "EUR" : currency);
}

ConfiguratorProxy::Answer ConfiguratorProxy::Post(const std::string& text, const Fault& fault, const std::string& baseUrl)
{
    const auto body = Json::parse(text, nullptr, false);
    const std::string action = body.is_object() && IsText(body, "action") ? body["action"].get<std::string>() : std::string {};
    // Checked ahead of the faults, so a malformed post gets its 400 even when a body fault is
    // switched on.
    if (!body.is_object() || !Valid(body, action)) {
        return { 400, R"({"success":false,"error":"malformed request"})" };
    }
    if (fault.badBody) {
        return { 200, "#not-json#", "text/plain" };
    }
    // Returns before anything is stored, so a refused "generateLink" leaves no configuration
    // behind.
    if (fault.proxyFailure) {
        return { 200, R"({"success":false,"error":"the configurator refused the request"})" };
    }

    Json reply;
    reply["success"] = true;
    const auto fail = [](const std::string& error) {
        Json r;
        r["success"] = false;
        r["error"] = error;
        return Answer { 200, r.dump() };
    };
    // Held to the end of the call, through the offer file's reading and the PDF's making. The
    // mutex is not recursive, so nothing called from here may lock it again, FindPdf included.
    std::lock_guard lock(mutex_);
    // The showroom puts the car's product address in front of the link, so the
    // link is the query that reopens the configuration on that page.
    const std::string linkPrefix = LinkQuery;
    // The link must begin with the query itself; one with a page address still in front is not
    // recognised. Gives the code only when it is stored, which lets the branches below index the
    // map without adding an entry.
    const auto codeOfLink = [&](const std::string& link) {
        const std::string code = link.rfind(linkPrefix, 0) == 0 ? link.substr(linkPrefix.size()) : std::string {};
        return configurations_.count(code) ? code : std::string {};
    };
    if (action == "generateLink") {
        Json config = body;
        // The action is left out so that the hash covers the configuration alone. Members keep
        // their posted order, so spacing in the body doesn't change the code but a different
        // member order does.
        config.erase("action");
        const std::string stored = config.dump();
        const std::string code = Hash(stored);
        configurations_[code] = stored;
        reply["url"] = linkPrefix + code;
    } else if (action == "getCarFromCode") {
        auto it = configurations_.find(body["code"].get<std::string>());
        if (it == configurations_.end()) {
            return fail("unknown configuration code");
        }
        const auto config = Json::parse(it->second);
        reply["adminId"] = config["adminCode"];
        reply["versionLabel"] = config["versionID"];
        reply["colorCode"] = config["colorCode"];
        reply["engineCode"] = config["engineID"];
        reply["configuration"] = config;
    } else {
        const std::string code = codeOfLink(body["configUrl"].get<std::string>());
        if (code.empty()) {
            return fail("unknown configuration link");
        }
        if (action == "getConfigCode") {
            reply["code"] = code;
        } else if (action == "getPrice") {
            const std::string price = Price(configurations_[code]);
            if (price.empty()) {
                return fail("no offer for this configuration");
            }
            reply["price"] = price;
        } else {
            // The PDF needs a link and a code that agree, though the link alone would identify the
            // configuration.
            if (body["code"].get<std::string>() != code) {
                return fail("the code is not the link's");
            }
            const auto config = Json::parse(configurations_[code]);
            std::string packs;
            for (const auto& p : config["packsIDs"]) {
                packs += (packs.empty() ? "" : ", ") + p.get<std::string>();
            }
            // A repeated request replaces the stored PDF. A missing offer doesn't stop it: the
            // price line is then left without an amount.
            pdfs_[code] = MakePdf({ "Vordi configuration " + code, "Car: " + config.value("carId", ""), "Version: " + config.value("versionID", ""),
                "Engine: " + config.value("engineID", ""), "Paint: " + config.value("colorCode", ""),
                "Wheels equipment: " + config.value("wheelsEquipmentCode", ""), "Upholstery: " + config.value("upholsteryID", ""),
                "Packs: " + packs, "Price: " + Price(configurations_[code]) });
            reply["pdfUrl"] = baseUrl + PdfFolder + code + ".pdf";
            reply["code"] = code;
        }
    }

    // Alters only successful replies, as `fail` has already returned. With "number",
    // {"success":true,"price":"29900EUR"} becomes {"success":true,"price":0}; with "missing" only
    // the success member is left. What the action stored stays stored.
    if (!fault.replyMembers.empty()) {
        Json changed;
        changed["success"] = true;
        for (auto it = reply.begin(); it != reply.end(); ++it) {
            if (it.key() == "success" || fault.replyMembers == "missing") {
                continue;
            }
            if (fault.replyMembers == "empty") {
                changed[it.key()] = "";
            } else {
                changed[it.key()] = 0;
            }
        }
        reply = changed;
    }
    return { 200, reply.dump() };
}

bool ConfiguratorProxy::FindPdf(const std::string& path, std::string& pdf)
{
    std::lock_guard lock(mutex_);
    const std::string folder = PdfFolder;
    // The size test keeps the unsigned subtraction below from wrapping. A valid path is 18
    // characters of folder, 12 of code and 4 of ".pdf".
    if (path.rfind(folder, 0) != 0 || path.size() < folder.size() + 4 || path.substr(path.size() - 4) != ".pdf") {
        return false;
    }
    auto it = pdfs_.find(path.substr(folder.size(), path.size() - folder.size() - 4));
    if (it == pdfs_.end()) {
        return false;
    }
    // Copied out under the lock, so the caller can send it while another post replaces the entry.
    pdf = it->second;
    return true;
}

}
