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

Fault FaultSwitches::For(const std::string& path) const
{
    Fault fault;
    if (file_.empty()) {
        return fault;
    }
    std::ifstream in(file_, std::ios::binary);
    if (!in) {
        return fault;
    }
    const auto document = nlohmann::json::parse(in, nullptr, false);
    if (document.is_discarded() || !document.is_object()) {
        Report("faults file is not a JSON object, no faults applied: " + file_.string());
        return fault;
    }
    const auto entry = document.find(path);
    if (entry == document.end()) {
        return fault;
    }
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
            const auto n = ReadInteger(value, 0, 1LL << 40);
            valid = n.has_value();
            if (valid) {
                (key == "cutAfterBytes" ? fault.cutAfterBytes : fault.stallAfterBytes) = static_cast<std::size_t>(*n);
            }
        } else if (key == "noLastModified" || key == "badBody") {
            valid = value.is_boolean();
            if (valid) {
                (key == "badBody" ? fault.badBody : fault.noLastModified) = value.get<bool>();
            }
        } else if (key == "body") {
            valid = value.is_string();
            if (valid) {
                fault.body = value.get<std::string>();
            }
        } else {
            Report("unknown fault \"" + key + "\" for " + path + ", ignored");
            continue;
        }
        if (!valid) {
            Report("fault \"" + key + "\" for " + path + " has a bad value, ignored");
        }
    }
    return fault;
}

}
