#include "engine/core/Prefs.h"

#include "engine/core/JsonLimits.h"
#include "engine/core/Log.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <nlohmann/json.hpp>
#include <limits>
#include <optional>
#include <sstream>
#include <unistd.h>

namespace engine {

namespace fs = std::filesystem;

void Prefs::Open(const fs::path& file)
{
    file_ = file;
    values_.clear();
    dirty_ = false;
    keepDamaged_ = false;
    Load();
}

namespace {

// What one entry of the file may hold. The setters refuse what this would
// drop (a float that is not finite, a key or string that is not UTF-8), so
// Save never writes an entry that Load drops.
std::optional<Prefs::Value> EntryOf(const nlohmann::json& v, std::string& why)
{
    if (v.is_number_integer()) {
        // An unsigned number past INT64_MAX would wrap when read as int64.
        const bool inRange = v.is_number_unsigned() ? v.get<uint64_t>() <= static_cast<uint64_t>(INT32_MAX)
                                                    : v.get<int64_t>() >= INT32_MIN && v.get<int64_t>() <= INT32_MAX;
        if (!inRange) {
            why = "integer out of range";
            return std::nullopt;
        }
        return static_cast<int>(v.get<int64_t>());
    }
    if (v.is_number_float()) {
        // A double past the float range (1e39) would be infinite as a float.
        const double d = v.get<double>();
        if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) {
            why = "number out of range for a float";
            return std::nullopt;
        }
        return static_cast<float>(d);
    }
    if (v.is_string()) {
        return v.get<std::string>();
    }
    why = std::string("unexpected ") + v.type_name() + " value";
    return std::nullopt;
}

// JSON text holds UTF-8 only: any other string would make the writer fail.
bool WritableString(const std::string& value)
{
    try {
        (void)nlohmann::json(value).dump();
        return true;
    } catch (const nlohmann::json::exception&) {
        return false;
    }
}

}

void Prefs::Load()
{
    std::error_code ec;
    if (!fs::exists(file_, ec)) {
        return;
    }
    std::ifstream in(file_, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();
    std::string why;
    if (!JsonLimits::Check(text, why)) {
        MoveAside(why);
        return;
    }
    auto doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        MoveAside("not a JSON object");
        return;
    }
    // One bad entry costs that entry only. The file as it was is still kept
    // aside, and the store is saved again without it.
    size_t dropped = 0;
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        if (auto value = EntryOf(it.value(), why)) {
            values_[it.key()] = std::move(*value);
            continue;
        }
        Log::Error("[Prefs] Dropped the entry of key " + it.key() + ": " + why);
        ++dropped;
    }
    if (dropped > 0) {
        MoveAside(std::to_string(dropped) + " bad " + (dropped == 1 ? "entry" : "entries") + " dropped");
        dirty_ = true;
    }
}

void Prefs::MoveAside(const std::string& reason)
{
    auto stamp = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    fs::path aside = file_;
    aside += ".damaged-" + std::to_string(stamp);
    std::error_code ec;
    fs::rename(file_, aside, ec);
    if (ec) {
        // The next save would write over the only copy of the damaged data,
        // so nothing is saved until the file is opened again.
        keepDamaged_ = true;
        Log::Error("[Prefs] Damaged preferences file (" + reason + ") could not be moved aside to " + aside.string() + ": " + ec.message()
            + "; it is left in place and changes are not saved");
        return;
    }
    Log::Error("[Prefs] Damaged preferences file (" + reason + "), moved aside to " + aside.string());
}

int Prefs::GetInt(const std::string& key, int defaultValue) const
{
    auto it = values_.find(key);
    if (it == values_.end()) {
        return defaultValue;
    }
    if (auto* v = std::get_if<int>(&it->second)) {
        return *v;
    }
    return defaultValue;
}

float Prefs::GetFloat(const std::string& key, float defaultValue) const
{
    auto it = values_.find(key);
    if (it == values_.end()) {
        return defaultValue;
    }
    if (auto* v = std::get_if<float>(&it->second)) {
        return *v;
    }
    return defaultValue;
}

std::string Prefs::GetString(const std::string& key, const std::string& defaultValue) const
{
    auto it = values_.find(key);
    if (it == values_.end()) {
        return defaultValue;
    }
    if (auto* v = std::get_if<std::string>(&it->second)) {
        return *v;
    }
    return defaultValue;
}

bool Prefs::Refuses(const std::string& key)
{
    if (WritableString(key)) {
        return false;
    }
    Log::Error("[Prefs] Refused a key that is not UTF-8, nothing stored");
    return true;
}

void Prefs::SetInt(const std::string& key, int value)
{
    if (Refuses(key)) {
        return;
    }
    values_[key] = value;
    dirty_ = true;
}

void Prefs::SetFloat(const std::string& key, float value)
{
    if (Refuses(key)) {
        return;
    }
    if (!std::isfinite(value)) {
        Log::Error("[Prefs] Refused a float that is not finite for key " + key + ", the value stays as it was");
        return;
    }
    values_[key] = value;
    dirty_ = true;
}

void Prefs::SetString(const std::string& key, const std::string& value)
{
    if (Refuses(key)) {
        return;
    }
    if (!WritableString(value)) {
        Log::Error("[Prefs] Refused a string that is not UTF-8 for key " + key + ", the value stays as it was");
        return;
    }
    values_[key] = value;
    dirty_ = true;
}

void Prefs::DeleteKey(const std::string& key)
{
    if (values_.erase(key)) {
        dirty_ = true;
    }
}

void Prefs::DeleteAll()
{
    values_.clear();
    dirty_ = true;
}

static bool WriteAll(int fd, const std::string& data)
{
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

bool Prefs::Save()
{
    if (!dirty_ || file_.empty()) {
        return true;
    }
    if (keepDamaged_) {
        return false; // reported once, when the file could not be moved aside
    }
    nlohmann::json doc = nlohmann::json::object();
    // Spelled out: clang 14 (the fuzz build) cannot capture a structured binding.
    for (auto& entry : values_) {
        const std::string& key = entry.first;
        std::visit([&](auto&& x) { doc[key] = x; }, entry.second);
    }
    // Floats keep a decimal point so they read back as floats, not ints.
    std::string text = doc.dump(1);
    fs::path tmp = file_;
    tmp += ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        Log::Error(std::string("[Prefs] Cannot write preferences: ") + std::strerror(errno));
        return false;
    }
    bool ok = WriteAll(fd, text) && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok || ::rename(tmp.c_str(), file_.c_str()) != 0) {
        Log::Error(std::string("[Prefs] Cannot save preferences: ") + std::strerror(errno));
        ::unlink(tmp.c_str());
        return false;
    }
    // Make the rename itself durable.
    int dir = ::open(file_.parent_path().empty() ? "." : file_.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    dirty_ = false;
    return true;
}

}
