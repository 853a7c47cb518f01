#include "engine/core/Prefs.h"

#include "engine/core/Log.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <nlohmann/json.hpp>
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

void Prefs::Load()
{
    std::error_code ec;
    if (!fs::exists(file_, ec)) {
        return;
    }
    std::ifstream in(file_, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    auto doc = nlohmann::json::parse(buffer.str(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        MoveAside("not a JSON object");
        return;
    }
    for (auto& [key, v] : doc.items()) {
        if (v.is_number_integer()) {
            int64_t n = v.get<int64_t>();
            if (n < INT32_MIN || n > INT32_MAX) {
                MoveAside("integer out of range for key " + key);
                values_.clear();
                return;
            }
            values_[key] = static_cast<int>(n);
        } else if (v.is_number_float()) {
            values_[key] = v.get<float>();
        } else if (v.is_string()) {
            values_[key] = v.get<std::string>();
        } else {
            MoveAside("unexpected value for key " + key);
            values_.clear();
            return;
        }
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

void Prefs::SetInt(const std::string& key, int value)
{
    values_[key] = value;
    dirty_ = true;
}

void Prefs::SetFloat(const std::string& key, float value)
{
    values_[key] = value;
    dirty_ = true;
}

void Prefs::SetString(const std::string& key, const std::string& value)
{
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
