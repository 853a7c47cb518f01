/*
 * Looks up which faults to apply to a request in a JSON file that maps request paths to objects of
 * switches. The file is read again at each call, so an edit takes effect with the next request and
 * no state is shared between threads. A wrong value or unknown name is reported on stderr and
 * skipped, while the entry's other switches still apply.
 */
#include "FaultSwitches.h"

#include <nlohmann/json.hpp> // faults file

#include <fstream>
#include <iostream>

namespace contentserver {

namespace {

void Report(const std::string& line)
{
    std::cerr << "[ContentServer] " << line << std::endl;
}

// A whole number in [low, high], or nothing.
std::optional<long long> ReadInteger(const nlohmann::json& value, long long low, long long high)
{
    // A number written with a fraction, such as 503.0, or as text is refused here.
    if (!value.is_number_integer()) {
        return std::nullopt;
    }
    const auto n = value.get<long long>();
    if (n < low || n > high) {
        return std::nullopt;
    }
    return n;
}

}

FaultSwitches::FaultSwitches(std::filesystem::path file)
    : file_(std::move(file))
{
}

// `preferred` is a narrower key, such as the proxy's path followed by "#getPrice". When present
// its entry is used alone: the switches of the plain path are not merged in.
Fault FaultSwitches::For(const std::string& requestPath, const std::string& preferred) const
{
    Fault fault;
    if (file_.empty()) {
        return fault;
    }
    std::ifstream in(file_, std::ios::binary);
    // A file that can't be opened simply means no faults and is not reported, so it can be created
    // while the server runs.
    if (!in) {
        return fault;
    }
    const auto document = nlohmann::json::parse(in, nullptr, false);
    if (document.is_discarded() || !document.is_object()) {
        Report("faults file is not a JSON object, no faults applied: " + file_.string());
        return fault;
    }
    auto entry = preferred.empty() ? document.end() : document.find(preferred);
    if (entry == document.end()) {
        entry = document.find(requestPath);
    }
    if (entry == document.end()) {
        return fault;
    }
    // Refers into `document`, so reports name the key that really matched.
    const std::string& path = entry.key();
    if (!entry->is_object()) {
        Report("faults entry is not an object, ignored: " + path);
        return fault;
    }

    for (const auto& [key, value] : entry->items()) {
        bool valid = true;
        if (key == "status") {
            const auto n = ReadInteger(value, 100, 599);
            valid = n.has_value();
            if (valid) {
                fault.status = static_cast<int>(*n);
            }
        } else if (key == "delayMs") {
            const auto n = ReadInteger(value, 0, 600000);
            valid = n.has_value();
            if (valid) {
                fault.delayMs = static_cast<int>(*n);
            }
        } else if (key == "cutAfterBytes" || key == "stallAfterBytes") {
            // Zero is a valid setting and differs from an absent one: it cuts or stalls the body
            // before its first byte.
            const auto n = ReadInteger(value, 0, 1LL << 40);
            valid = n.has_value();
            if (valid) {
                (key == "cutAfterBytes" ? fault.cutAfterBytes : fault.stallAfterBytes) = static_cast<std::size_t>(*n);
            }
        } else if (key == "noLastModified" || key == "badBody" || key == "proxyFailure") {
            valid = value.is_boolean();
            if (valid) {
                (key == "badBody" ? fault.badBody : key == "proxyFailure" ? fault.proxyFailure : fault.noLastModified) = value.get<bool>();
            }
        } else if (key == "replyMembers") {
            // Any other type becomes an empty string, which fails the test below and is reported
            // as a bad value.
            const std::string how = value.is_string() ? value.get<std::string>() : std::string {};
            valid = how == "missing" || how == "empty" || how == "number";
            if (valid) {
                fault.replyMembers = how;
            }
        } else if (key == "body") {
            valid = value.is_string();
            if (valid) {
                fault.body = value.get<std::string>();
            }
        } else {
            Report("unknown fault \"" + key + "\" for " + path + ", ignored");
            // Skips the check below, as an unknown name has already been reported.
            continue;
        }
        if (!valid) {
            Report("fault \"" + key + "\" for " + path + " has a bad value, ignored");
        }
    }
    return fault;
}

}
