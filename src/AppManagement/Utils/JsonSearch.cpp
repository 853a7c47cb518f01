/*
 * Searches a parsed JSON tree and hands back pointers to the nodes that match. The key and value
 * searches share one recursive walk and differ only in the test they pass to it; the search by a
 * set of keys has its own recursion. The pointers lead into the caller's document, so they hold
 * only while it lives and isn't changed.
 */
#include "AppManagement/Utils/JsonSearch.h"
#include "engine/core/StringUtil.h"

#include <algorithm>
#include <cctype>

namespace Utils {

namespace {

// A string gives its bare characters, because dump would put quotes around them; a number or
// boolean gives its JSON form, such as 12 or true.
std::string TextOf(const Json::Token& t)
{
    if (t.is_string()) {
        return t.get<std::string>();
    }
    if (t.is_null()) {
        return "";
    }
    return t.dump();
}

template<typename Match>
void Walk(const Json::Token& token, bool recursive, const Match& match, std::vector<const Json::Token*>& out)
{
    if (token.is_object()) {
        for (auto it = token.begin(); it != token.end(); ++it) {
            // A match is stored before the walk goes into it, so an outer match comes ahead of
            // those nested in it.
            if (match(it.key(), it.value())) {
                out.push_back(&it.value());
            }
            if (recursive) {
                Walk(it.value(), recursive, match, out);
            }
        }
    } else if (token.is_array()) {
        for (auto& element : token) {
            Walk(element, recursive, match, out);
        }
    }
}

}

std::vector<const Json::Token*> Json::FindValuesByKey(const Token& token, const std::string& key, bool recursive)
{
    std::vector<const Token*> out;
    Walk(token, recursive, [&](const std::string& k, const Token&) { return k == key; }, out);
    return out;
}

std::vector<const Json::Token*> Json::FindValue(const Token& token, const std::string& value, bool recursive)
{
    std::vector<const Token*> out;
    std::string wanted = engine::StringUtil::ToLowerAscii(value);
    Walk(token, recursive, [&](const std::string&, const Token& v) { return !v.is_structured() && engine::StringUtil::ToLowerAscii(TextOf(v)) == wanted; }, out);
    return out;
}

static void FindWithKeys(const Json::Token& token, const std::vector<std::string>& keys, std::vector<const Json::Token*>& out)
{
    if (token.is_object()) {
        for (auto& [k, v] : token.items()) {
            FindWithKeys(v, keys, out);
        }
        // With no keys all_of is true, so each object matches.
        bool all = std::all_of(keys.begin(), keys.end(), [&](const std::string& k) { return token.contains(k); });
        if (all) {
            out.push_back(&token);
        }
    } else if (token.is_array()) {
        for (auto& element : token) {
            FindWithKeys(element, keys, out);
        }
    }
}

std::vector<const Json::Token*> Json::FindTokenWithKeys(const Token& token, const std::vector<std::string>& keys)
{
    std::vector<const Token*> out;
    FindWithKeys(token, keys, out);
    return out;
}

}
