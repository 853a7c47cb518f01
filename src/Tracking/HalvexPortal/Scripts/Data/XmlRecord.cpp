/*
 * Does the file, text and document work beneath the XML record templates. Reading goes from a
 * size-checked file to a string, which the caller parses into a document with the expected root;
 * writing starts a document, saves it to a string and swaps it in through a temporary file.
 * Failures in file access are logged here, while a parse failure is handed back as text for the
 * caller to report.
 */
#include "Tracking/HalvexPortal/Scripts/Data/XmlRecord.h"

#include "engine/core/Log.h"
#include "engine/core/Paths.h"

#include <cerrno>
#include <fstream>
#include <system_error>

namespace Orvalis::Data::xml {

namespace fs = std::filesystem;

namespace {

// A configuration is a few kilobytes; anything far larger is not one, and
// is refused before it is parsed.
constexpr std::uintmax_t MaxFileBytes = 1u << 20;

void ReportUnreadable(std::string_view logPrefix, const fs::path& file, const std::string& reason)
{
    engine::Log::Error(std::string(logPrefix) + "Cannot read " + file.string() + " : " + reason);
}

}

std::string FormatFloat(float v)
{
    char buf[64];
    // The text is parsed back to see whether 7 digits were enough. The float just above 1 prints
    // as "1" with 7 digits, which reads back as a different value, so the second pass gives
    // "1.00000012".
    for (int precision : { 7, 9 }) {
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, precision);
        std::string text(buf, ec == std::errc() ? end : buf);
        float back = 0.0f;
        auto parsed = std::from_chars(text.data(), text.data() + text.size(), back, std::chars_format::general);
        if (precision == 9 || (parsed.ec == std::errc() && back == v)) {
            return text;
        }
    }
    return {};
}

// The result is a view into the caller's text and must not outlive it. Text of white space alone
// gives an empty view.
std::string_view Trim(std::string_view s)
{
    constexpr std::string_view ws = " \t\r\n";
    size_t b = s.find_first_not_of(ws);
    if (b == std::string_view::npos) {
        return {};
    }
    size_t e = s.find_last_not_of(ws);
    return s.substr(b, e - b + 1);
}

std::string Shown(std::string_view s)
{
    std::string out(s.substr(0, 40));
    for (auto& ch : out) {
        // The cast matters where char is signed: bytes of 0x80 and above would be negative there
        // and be masked too, spoiling UTF-8 text.
        if (static_cast<unsigned char>(ch) < 0x20) {
            ch = '?';
        }
    }
    return out;
}

bool FileExists(const fs::path& file)
{
    // The error code overload does not throw; a path that cannot be examined counts as absent.
    std::error_code ec;
    return fs::exists(file, ec);
}

void ReportUnparsed(std::string_view logPrefix, const std::string& what, const std::string& error)
{
    engine::Log::Error(std::string(logPrefix) + "Cannot read " + what + " : " + error);
}

std::optional<std::string> ReadDocumentFile(const fs::path& file, std::string_view logPrefix)
{
    std::error_code ec;
    auto size = fs::file_size(file, ec);
    if (ec) {
        ReportUnreadable(logPrefix, file, ec.message());
        return std::nullopt;
    }
    // The size is checked before any content is loaded, so a huge file costs no memory. Exactly
    // 1048576 bytes still passes.
    if (size > MaxFileBytes) {
        ReportUnreadable(logPrefix, file, "file too large (" + std::to_string(size) + " bytes)");
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        ReportUnreadable(logPrefix, file, std::strerror(errno));
        return std::nullopt;
    }
    std::ostringstream text;
    // An empty file gives an empty string here, not a failure; the parser then refuses it for want
    // of a root element.
    text << in.rdbuf();
    if (in.bad()) {
        ReportUnreadable(logPrefix, file, "read error");
        return std::nullopt;
    }
    return std::move(text).str();
}

bool WriteDocumentFile(const fs::path& file, const std::string& text, std::string_view logPrefix)
{
    fs::path tmp = file;
    // The temporary file sits in the same folder, so the rename stays within one file system and
    // can replace the target in one step.
    tmp += ".tmp";
    auto fail = [&](const std::string& reason) {
        engine::Log::Error(std::string(logPrefix) + "Cannot write " + file.string() + " : " + reason);
        std::error_code ignored;
        fs::remove(tmp, ignored);
        return false;
    };
    {
        // The inner block closes the stream before the rename, which some systems refuse for an
        // open file. The flush brings out write errors, such as a full disk, while the old file is
        // still untouched.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) {
            return fail(std::strerror(errno));
        }
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.flush();
        if (!out) {
            return fail(std::strerror(errno));
        }
    }
    std::error_code ec;
    fs::rename(tmp, file, ec);
    if (ec) {
        return fail(ec.message());
    }
    return true;
}

bool WriteInWorkingFolder(const char* fileName, const std::string& text, std::string_view logPrefix)
{
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    if (ec) {
        engine::Log::Error(std::string(logPrefix) + "Cannot write " + fileName + " : no working folder (" + ec.message() + ")");
        return false;
    }
    auto file = engine::Paths::Join(cwd, { fileName });
    return file && WriteDocumentFile(*file, text, logPrefix);
}

bool LoadDocument(pugi::xml_document& doc, std::istream& buffer, const char* rootName, std::string& error)
{
    // The extra flag keeps white space that is an element's sole content, so a string value of two
    // spaces is not read as empty.
    pugi::xml_parse_result parsed = doc.load(buffer, pugi::parse_default | pugi::parse_ws_pcdata_single);
    if (!parsed) {
        error = std::string("not well-formed XML (") + parsed.description() + " at offset " + std::to_string(parsed.offset) + ")";
        return false;
    }
    pugi::xml_node root = doc.document_element();
    if (!root || std::strcmp(root.name(), rootName) != 0) {
        error = std::string("the root element is not ") + rootName;
        return false;
    }
    return true;
}

pugi::xml_node StartDocument(pugi::xml_document& doc, const char* rootName)
{
    // The declaration has to be the first node of the document. As it is present, pugixml does not
    // add one of its own when saving.
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "utf-8";
    pugi::xml_node root = doc.append_child(rootName);
    root.append_attribute("xmlns:xsi") = "http://www.w3.org/2001/XMLSchema-instance";
    root.append_attribute("xmlns:xsd") = "http://www.w3.org/2001/XMLSchema";
    return root;
}

std::string SaveDocument(const pugi::xml_document& doc)
{
    std::ostringstream out;
    // The output encoding must agree with the "utf-8" that StartDocument puts in the declaration.
    doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    return std::move(out).str();
}

}
