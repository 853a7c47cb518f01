#pragma once

#include <filesystem>
#include <mutex>
#include <string>

struct sqlite3;

namespace contentserver {

// The headsets that registered their join code, kept in one SQLite file so
// that they outlive the server. Each answer is the headset's JSON record
// (name, relayCode, linkCode, lastseen, unityId) or the text "ERROR".
// Every value from a request is bound as an SQL parameter.
class RegistryStore {
public:
    RegistryStore() = default;
    ~RegistryStore();
    RegistryStore(const RegistryStore&) = delete;
    RegistryStore& operator=(const RegistryStore&) = delete;

    // Where the registry lives; the file is made at the first request that
    // needs it, so a content folder nobody registers in stays as it was.
    void SetFile(std::filesystem::path file) { file_ = std::move(file); }

    // The record of the headset with link code `code`; a record with empty
    // fields when no headset has it.
    std::string HeadsetInfo(const std::string& code);
    // Stores `relayCode` for the device `unityId`, giving a new device its
    // link code and name; its record.
    std::string UpdateHeadset(const std::string& relayCode, const std::string& unityId);

private:
    struct Row {
        std::string name, relayCode, linkCode, lastseen, unityId;
    };
    // Opens or creates the file once; false (reported on stderr) when it cannot.
    bool Ready();
    bool Find(const char* column, const std::string& value, Row& row);
    bool Execute(const char* sql, std::initializer_list<std::string> values);
    static std::string Record(const Row& row);

    std::mutex mutex_;
    std::filesystem::path file_;
    sqlite3* db_ { nullptr };
};

}
