#pragma once

#include <pugixml.hpp> // XML parse and write

#include <cmath>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <istream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// The document form shared by the portal's plain records ("Orvalis.config",
// "App.config"): each field is one child element named as the field, written
// in field order; a string or list holding nothing (nullopt) is left out; a
// list holds one element per item named after the item's record. Reading
// takes elements in any order, skips unknown ones and leaves absent ones at
// their defaults, but refuses the whole document when a value does not parse.
//
// A record describes itself once, with an overload
//     template<typename F> void VisitFields(Record& r, F& f)
// declared in this namespace, calling f("name", r.field) in document order.
// Reading and writing both walk it, so they never disagree on a name or an
// order. An enumeration field is written by name through an overload
//     const char* EnumName(E) / bool EnumFromName(std::string_view, E&)
// in the enumeration's namespace. A list item names its element through a
// specialisation of ItemName.
namespace Orvalis::Data::xml {

template<typename T> struct IsOptionalList : std::false_type { };
template<typename T> struct IsOptionalList<std::optional<std::vector<T>>> : std::true_type {
    using Item = T;
};

template<typename T> constexpr const char* ItemName();
template<> constexpr const char* ItemName<std::string>() { return "string"; }

// Decimals in the shortest form that reads back to the same float: 7
// significant digits, or 9 when 7 lose the value (0.065 stays "0.065").
std::string FormatFloat(float v);
// Without XML white space around: values may sit on their own indented lines.
std::string_view Trim(std::string_view s);
// At most 40 bytes of a faulty value, control characters masked, for a log line.
std::string Shown(std::string_view s);

struct XmlWriter {
    pugi::xml_node node;

    template<typename T> void operator()(const char* name, T& v)
    {
        if constexpr (std::is_same_v<T, int>) {
            node.append_child(name).text().set(std::to_string(v).c_str());
        } else if constexpr (std::is_same_v<T, float>) {
            node.append_child(name).text().set(FormatFloat(v).c_str());
        } else if constexpr (std::is_same_v<T, bool>) {
            node.append_child(name).text().set(v ? "true" : "false");
        } else if constexpr (std::is_enum_v<T>) {
            node.append_child(name).text().set(EnumName(v));
        } else if constexpr (std::is_same_v<T, std::string>) {
            node.append_child(name).text().set(v.c_str());
        } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
            if (v) {
                node.append_child(name).text().set(v->c_str());
            }
        } else if constexpr (IsOptionalList<T>::value) {
            if (!v) {
                return;
            }
            pugi::xml_node list = node.append_child(name);
            for (auto& item : *v) {
                XmlWriter inner { list };
                inner(ItemName<typename IsOptionalList<T>::Item>(), item);
            }
        } else {
            XmlWriter inner { node.append_child(name) };
            VisitFields(v, inner);
        }
    }
};

// Reads the fields it is given from the children of one element. The first
// fault is kept, with the path of the element that holds it.
struct XmlReader {
    pugi::xml_node node;
    std::string path;
    std::string* error;

    bool Failed() const { return !error->empty(); }

    void Fail(const std::string& name, const std::string& what)
    {
        if (!Failed()) {
            *error = path + name + ": " + what;
        }
    }

    // A value element holds text only.
    bool Text(pugi::xml_node e, const std::string& name, std::string_view& out)
    {
        if (e.find_child([](pugi::xml_node c) { return c.type() == pugi::node_element; })) {
            Fail(name, "holds elements where a value was expected");
            return false;
        }
        out = e.text().get();
        return true;
    }

    template<typename T> void operator()(const char* name, T& v)
    {
        if (Failed()) {
            return;
        }
        pugi::xml_node e = node.child(name);
        if (!e) {
            return;
        }
        Read(e, name, v);
    }

    template<typename T> void Read(pugi::xml_node e, const std::string& name, T& v)
    {
        std::string_view text;
        if constexpr (std::is_same_v<T, int> || std::is_same_v<T, float> || std::is_same_v<T, bool>) {
            if (!Text(e, name, text)) {
                return;
            }
            std::string_view t = Trim(text);
            // Schema numbers may carry a leading "+", which from_chars refuses.
            std::string_view digits = t;
            if (!std::is_same_v<T, bool> && t.size() > 1 && t[0] == '+' && t[1] != '-' && t[1] != '+') {
                digits = t.substr(1);
            }
            if constexpr (std::is_same_v<T, int>) {
                int n = 0;
                auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
                if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) {
                    Fail(name, "\"" + Shown(text) + "\" is not a whole number in range");
                    return;
                }
                v = n;
            } else if constexpr (std::is_same_v<T, float>) {
                float f = 0.0f;
                auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), f, std::chars_format::general);
                if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || !std::isfinite(f)) {
                    Fail(name, "\"" + Shown(text) + "\" is not a finite decimal number");
                    return;
                }
                v = f;
            } else {
                if (t == "true" || t == "1") {
                    v = true;
                } else if (t == "false" || t == "0") {
                    v = false;
                } else {
                    Fail(name, "\"" + Shown(text) + "\" is not true or false");
                }
            }
        } else if constexpr (std::is_enum_v<T>) {
            if (Text(e, name, text) && !EnumFromName(Trim(text), v)) {
                Fail(name, "\"" + Shown(text) + "\" names no value");
            }
        } else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::optional<std::string>>) {
            if (Text(e, name, text)) {
                v = std::string(text);
            }
        } else if constexpr (IsOptionalList<T>::value) {
            using Item = typename IsOptionalList<T>::Item;
            std::vector<Item> items;
            int index = 0;
            for (pugi::xml_node child : e.children(ItemName<Item>())) {
                Item item {};
                XmlReader inner { e, path + name + "/", error };
                inner.Read(child, std::string(ItemName<Item>()) + "[" + std::to_string(index++) + "]", item);
                if (Failed()) {
                    return;
                }
                items.push_back(std::move(item));
            }
            v = std::move(items);
        } else {
            XmlReader inner { e, path + name + "/", error };
            VisitFields(v, inner);
        }
    }
};

// The whole text of a document file, refusing one far larger than any
// configuration; nothing, with an error line under `logPrefix`, on failure.
std::optional<std::string> ReadDocumentFile(const std::filesystem::path& file, std::string_view logPrefix);
// Replaces the file through a temporary one beside it; false, with an error
// line, on failure, leaving any old file as it was.
bool WriteDocumentFile(const std::filesystem::path& file, const std::string& text, std::string_view logPrefix);
// The same for the file of that name in the process's working folder.
bool WriteInWorkingFolder(const char* fileName, const std::string& text, std::string_view logPrefix);
// Parses XML text whose root element must be `rootName`; `error` says why not.
bool LoadDocument(pugi::xml_document& doc, std::istream& buffer, const char* rootName, std::string& error);
// An empty document with the declaration and the namespace declarations on
// its root; returns the root.
pugi::xml_node StartDocument(pugi::xml_document& doc, const char* rootName);
std::string SaveDocument(const pugi::xml_document& doc);

// The record of XML text; `error` says why not.
template<typename Record> std::optional<Record> Parse(std::istream& buffer, const char* rootName, std::string& error)
{
    pugi::xml_document doc;
    if (!LoadDocument(doc, buffer, rootName, error)) {
        return std::nullopt;
    }
    Record r;
    XmlReader reader { doc.document_element(), "", &error };
    VisitFields(r, reader);
    if (!error.empty()) {
        return std::nullopt;
    }
    return r;
}

// The record of a text buffer, with an error line when it does not read.
template<typename Record> std::optional<Record> ParseText(std::istream& buffer, const char* rootName, std::string_view logPrefix);

// The record of a file: nothing, silently, when it does not exist; nothing
// with an error line naming the file when it cannot be read or parsed.
template<typename Record> std::optional<Record> ParseFile(const std::filesystem::path& file, const char* rootName, std::string_view logPrefix);

void ReportUnparsed(std::string_view logPrefix, const std::string& what, const std::string& error);
bool FileExists(const std::filesystem::path& file);

template<typename Record> std::optional<Record> ParseText(std::istream& buffer, const char* rootName, std::string_view logPrefix)
{
    std::string error;
    auto r = Parse<Record>(buffer, rootName, error);
    if (!r) {
        ReportUnparsed(logPrefix, "the configuration text", error);
    }
    return r;
}

template<typename Record> std::optional<Record> ParseFile(const std::filesystem::path& file, const char* rootName, std::string_view logPrefix)
{
    if (!FileExists(file)) {
        return std::nullopt;
    }
    auto text = ReadDocumentFile(file, logPrefix);
    if (!text) {
        return std::nullopt;
    }
    std::istringstream buffer(std::move(*text));
    std::string error;
    auto r = Parse<Record>(buffer, rootName, error);
    if (!r) {
        ReportUnparsed(logPrefix, file.string(), error);
    }
    return r;
}

// The document text of a record.
template<typename Record> std::string ToXml(const Record& r, const char* rootName)
{
    pugi::xml_document doc;
    pugi::xml_node root = StartDocument(doc, rootName);
    // The visitor walks mutable fields; writing works on a copy.
    Record copy = r;
    XmlWriter writer { root };
    VisitFields(copy, writer);
    return SaveDocument(doc);
}

}
