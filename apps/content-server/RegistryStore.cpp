/*
 * Looks up and updates headset rows in SQLite and answers with JSON text. Both public calls take
 * the mutex, then call Ready, which opens the database on first use. Find and Execute take no lock
 * and use the handle directly, so they may run only after those two steps. Each query lives in a
 * Statement that prepares, binds, steps and finalizes inside one helper call. Registering inserts
 * an unknown device, stores its relay code, then reads the row back, so the answer shows what the
 * table holds.
 */
#include "RegistryStore.h"

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <ctime>
#include <iostream>

namespace contentserver {

namespace {

// A statement whose values are bound, never spliced into the text.
class Statement {
public:
    // A failed prepare or bind clears ok_, which skips the remaining binds and makes Step return
    // SQLITE_ERROR, so callers check only Step's result.
    Statement(sqlite3* db, const char* sql, std::initializer_list<std::string> values)
    {
        ok_ = sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) == SQLITE_OK;
        int index = 1;
        for (const std::string& value : values) {
            // SQLite must copy the bytes: in Find the bound string is a temporary that is gone
            // before Step runs.
            ok_ = ok_ && sqlite3_bind_text(statement_, index++, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT) == SQLITE_OK;
        }
    }
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // SQLITE_ROW, SQLITE_DONE or an error.
    int Step() { return ok_ ? sqlite3_step(statement_) : SQLITE_ERROR; }
    std::string Text(int column)
    {
        // A NULL column gives a null pointer and becomes an empty string. The length is asked for
        // after the text because fetching the text may convert the value.
        const unsigned char* text = sqlite3_column_text(statement_, column);
        return text ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_column_bytes(statement_, column))) : std::string();
    }

private:
    sqlite3_stmt* statement_ { nullptr };
    bool ok_ { false };
};

std::string NowUtc()
{
    std::time_t now = std::time(nullptr);
    std::tm parts {};
    gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
    return text;
}

}

RegistryStore::~RegistryStore() { sqlite3_close(db_); }

// db_ is set only once both the open and the schema have succeeded, so a failed attempt is tried
// again on the next request.
bool RegistryStore::Ready()
{
    if (db_) {
        return true;
    }
    sqlite3* db = nullptr;
    const char* schema = "CREATE TABLE IF NOT EXISTS headsets ("
                         "id INTEGER PRIMARY KEY, unityId TEXT UNIQUE NOT NULL, linkCode TEXT UNIQUE,"
                         "name TEXT NOT NULL DEFAULT '', relayCode TEXT NOT NULL DEFAULT '', lastseen TEXT NOT NULL DEFAULT '')";
    char* message = nullptr;
    if (sqlite3_open(file_.c_str(), &db) != SQLITE_OK || sqlite3_exec(db, schema, nullptr, nullptr, &message) != SQLITE_OK) {
        std::cerr << "[RegistryStore] cannot open " << file_.string() << ": " << (message ? message : db ? sqlite3_errmsg(db) : "out of memory") << std::endl;
        sqlite3_free(message);
        sqlite3_close(db);
        return false;
    }
    db_ = db;
    return true;
}

bool RegistryStore::Execute(const char* sql, std::initializer_list<std::string> values)
{
    // Success means SQLITE_DONE, so this suits statements that return no rows.
    return Statement(db_, sql, values).Step() == SQLITE_DONE;
}

bool RegistryStore::Find(const char* column, const std::string& value, Row& row)
{
    // The column name comes from this file only; the value is bound.
    std::string sql = std::string("SELECT name, relayCode, linkCode, lastseen, unityId FROM headsets WHERE ") + column + " = ?1";
    Statement select(db_, sql.c_str(), { value });
    if (select.Step() != SQLITE_ROW) {
        return false;
    }
    row = { select.Text(0), select.Text(1), select.Text(2), select.Text(3), select.Text(4) };
    return true;
}

std::string RegistryStore::Record(const Row& row)
{
    return nlohmann::json { { "name", row.name }, { "relayCode", row.relayCode }, { "linkCode", row.linkCode },
        { "lastseen", row.lastseen }, { "unityId", row.unityId } }
        .dump();
}

std::string RegistryStore::HeadsetInfo(const std::string& code)
{
    std::lock_guard lock(mutex_);
    Row row;
    if (code.empty() || !Ready()) {
        return "ERROR";
    }
    if (!Find("linkCode", code, row)) {
        return Record({});
    }
    return Record(row);
}

std::string RegistryStore::UpdateHeadset(const std::string& relayCode, const std::string& unityId)
{
    std::lock_guard lock(mutex_);
    if (unityId.empty() || !Ready()) {
        return "ERROR";
    }
    Row row;
    if (!Find("unityId", unityId, row)) {
        // A new device: its link code and name follow its row number.
        if (!Execute("INSERT INTO headsets (unityId) VALUES (?1)", { unityId })) {
            return "ERROR";
        }
        // The insert has to come first because it assigns the number: row 7 gets link code "MR7"
        // and name "Headset 7". The held mutex keeps another insert on this connection from
        // changing the number in between.
        const std::string number = std::to_string(sqlite3_last_insert_rowid(db_));
        if (!Execute("UPDATE headsets SET linkCode = ?1, name = ?2 WHERE unityId = ?3", { "MR" + number, "Headset " + number, unityId })) {
            return "ERROR";
        }
    }
    // Runs for new and known devices alike and leaves linkCode and name alone, so a returning
    // headset keeps both.
    if (!Execute("UPDATE headsets SET relayCode = ?1, lastseen = ?2 WHERE unityId = ?3", { relayCode, NowUtc(), unityId })
        || !Find("unityId", unityId, row)) {
        return "ERROR";
    }
    return Record(row);
}

}
