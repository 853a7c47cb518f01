#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <variant>

namespace engine {

// Small settings kept between runs: int, float and string values under
// case-sensitive keys, in one JSON file of the data folder. Saving writes a
// temporary file, flushes it to disk and renames it over the old one, so a
// crash leaves either the old or the new file, never a truncated one. A file
// that cannot be read is moved aside and reported, never silently emptied;
// when it cannot be moved, it stays in place and nothing is saved over it.
// An entry that cannot be read (a value of another type, an int or float
// out of range) is dropped alone, with a line naming its key; the file as it
// was is moved aside all the same.
class Prefs {
public:
    Prefs() = default;

    // Loads the file (a missing file is an empty store) and saves there from now on.
    void Open(const std::filesystem::path& file);
    const std::filesystem::path& File() const { return file_; }

    int GetInt(const std::string& key, int defaultValue = 0) const;
    float GetFloat(const std::string& key, float defaultValue = 0.0f) const;
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
    void SetInt(const std::string& key, int value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, const std::string& value);
    bool HasKey(const std::string& key) const { return values_.count(key) != 0; }
    void DeleteKey(const std::string& key);
    void DeleteAll();

    // Writes now when anything changed; the frame loop also calls it at the end of each frame.
    // False when the write failed or a damaged file that could not be moved aside is being kept.
    bool Save();
    bool IsDirty() const { return dirty_; }

    // What one entry holds. A float is always finite, and keys and strings are
    // always UTF-8: the setters refuse anything else with an error line.
    using Value = std::variant<int, float, std::string>;

private:
    void Load();
    // True, with an error line, for a key the file could not hold.
    static bool Refuses(const std::string& key);
    void MoveAside(const std::string& reason);

    std::filesystem::path file_;
    std::map<std::string, Value> values_;
    bool dirty_ { false };
    bool keepDamaged_ { false };
};

}
