/*
 * Keeps one list of headsets fed by backoffice replies and LAN discoveries, matching entries by
 * key so that a headset known from both sides can share one entry. Each kind of update preserves
 * what the other source supplied. Backoffice requests are routines that post a form, wait, and
 * turn the JSON reply into a record. The id check updates the list with it, while the join code
 * and registration requests hand it on through events.
 */
#include "Network/HeadsetRegistry.h"

#include "AppManagement/AppManager.h"

#include "engine/core/JsonLimits.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/net/HttpClient.h"

#include <nlohmann/json.hpp>

using engine::Log;

namespace {

// The record's fields and their JSON keys, in declaration order.
struct JsonField {
    const char* key;
    // A pointer to member, applied to a record with .* or ->*, so each listed field has to be a
    // std::string.
    std::string HeadsetLinkInfo::*field;
};
// FromJson and ToJson both walk this table, so an entry added here is read and written alike. The
// LAN fields are not in it and therefore never travel in the JSON.
constexpr JsonField JsonFields[] = {
    { "name", &HeadsetLinkInfo::name },
    { "relayCode", &HeadsetLinkInfo::relayCode },
    { "linkCode", &HeadsetLinkInfo::linkCode },
    { "lastseen", &HeadsetLinkInfo::lastseen },
    { "unityId", &HeadsetLinkInfo::deviceId },
};

}

std::optional<HeadsetLinkInfo> HeadsetLinkInfo::FromJson(const std::string& text)
{
    std::string error;
    // The limits are applied to the raw text, before the parser builds anything from it.
    if (!engine::JsonLimits::Check(text, error)) {
        return std::nullopt;
    }
    // The last argument turns parser exceptions off. Malformed text yields a discarded value,
    // which the object test rejects together with arrays and bare values.
    nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_object()) {
        return std::nullopt;
    }
    HeadsetLinkInfo info;
    for (const JsonField& f : JsonFields) {
        auto it = json.find(f.key);
        // A null counts as a missing key and leaves the field empty.
        if (it == json.end() || it->is_null()) {
            continue;
        }
        if (it->is_string()) {
            info.*f.field = it->get<std::string>();
        } else if (it->is_number()) {
            // A number is kept as its text, 1234 becoming "1234". Other types, such as a boolean
            // or an array, make the whole record invalid.
            info.*f.field = it->dump();
        } else {
            return std::nullopt;
        }
    }
    return info;
}

std::string HeadsetLinkInfo::ToJson() const
{
    nlohmann::json json = nlohmann::json::object();
    for (const JsonField& f : JsonFields) {
        json[f.key] = this->*f.field;
    }
    return json.dump();
}

// The list.

std::string HeadsetRegistry::HeadsetKey(const HeadsetLinkInfo& info)
{
    // The first non-empty value among link code, device id and address is the key. A record with
    // link code "AB12" and device id "d7" has the key "AB12", so it does not match one that
    // carries only "d7".
    if (!info.linkCode.empty()) {
        return info.linkCode;
    }
    return info.deviceId.empty() ? info.localIp : info.deviceId;
}

int HeadsetRegistry::IndexOfHeadset(const HeadsetLinkInfo& info) const
{
    const std::string key = HeadsetKey(info);
    // Records without any identity would all share the empty key, so it counts as unknown and such
    // records are appended without being matched.
    if (key.empty()) {
        return -1;
    }
    for (size_t i = 0; i < headsetLinkInfos.size(); ++i) {
        if (HeadsetKey(headsetLinkInfos[i]) == key) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The new record wins except for the LAN fields. FromJson leaves those at their defaults, so
// without copying them back a refresh would make a local headset lose its address and port.
void HeadsetRegistry::MergeHeadsetInfo(const HeadsetLinkInfo& info)
{
    int index = IndexOfHeadset(info);
    if (index < 0) {
        headsetLinkInfos.push_back(info);
        return;
    }
    HeadsetLinkInfo& known = headsetLinkInfos[static_cast<size_t>(index)];
    HeadsetLinkInfo merged = info;
    merged.isLocal = known.isLocal;
    merged.localIp = known.localIp;
    merged.localPort = known.localPort;
    known = merged;
}

// For a known headset only the LAN fields are overwritten, and the name if it was empty, so the
// relay code and last-seen value from the backoffice survive.
void HeadsetRegistry::UpsertLocalHeadset(const HeadsetLinkInfo& info)
{
    int index = IndexOfHeadset(info);
    if (index < 0) {
        headsetLinkInfos.push_back(info);
        return;
    }
    HeadsetLinkInfo& known = headsetLinkInfos[static_cast<size_t>(index)];
    known.isLocal = true;
    known.localIp = info.localIp;
    known.localPort = info.localPort;
    if (known.name.empty()) {
        known.name = info.name;
    }
}

// The key has to be built as HeadsetKey does. An entry known only from the backoffice does not
// match, and a miss resets the output so that no earlier record lingers in it.
bool HeadsetRegistry::TryGetLocalHeadset(const std::string& key, HeadsetLinkInfo& info) const
{
    for (const HeadsetLinkInfo& known : headsetLinkInfos) {
        if (known.isLocal && HeadsetKey(known) == key) {
            info = known;
            return true;
        }
    }
    info = {};
    return false;
}

HeadsetLinkInfo HeadsetLinkInfo::FromDiscovery(const LANDiscovery::DiscoveredServer& server)
{
    HeadsetLinkInfo info;
    info.name = server.name;
    info.linkCode = server.linkCode;
    info.deviceId = server.deviceId;
    info.isLocal = true;
    info.localIp = server.ip;
    info.localPort = server.port;
    return info;
}

void HeadsetRegistry::OnLanServerDiscovered(const LANDiscovery::DiscoveredServer& server)
{
    UpsertLocalHeadset(HeadsetLinkInfo::FromDiscovery(server));
}

// Backoffice requests.

std::shared_ptr<engine::HttpRequest> HeadsetRegistry::Post(const std::string& script,
    const std::vector<std::pair<std::string, std::string>>& fields, int timeoutSeconds)
{
    // Without a client the result is null, which is why each routine tests the request before
    // waiting on it.
    auto* client = GetWorld().GetService<engine::HttpClient>();
    if (!client) {
        Log::Error("[HeadsetRegistry] No HTTP client");
        return nullptr;
    }
    engine::HttpRequestOptions options;
    options.timeoutSeconds = timeoutSeconds;
    options.kind = engine::HttpBodyKind::Document;
    // The base ends in "/bo/" and the script keeps its own "/": the backoffice expects both.
    return client->PostForm(url + "/" + script, fields, std::move(options));
}

void HeadsetRegistry::LogRecord(const HeadsetLinkInfo& info, bool withLastSeen)
{
    Log::Info("[Relay] Relay code : " + info.relayCode);
    Log::Info("[Relay] Link code : " + info.linkCode);
    Log::Info("[Relay] Headset Name : " + info.name);
    if (withLastSeen) {
        Log::Info("[Relay] Headset last seen : " + info.lastseen);
    }
}

void HeadsetRegistry::CheckHeadsetIDs()
{
    Log::Info("[NetworkSync] Check headset IDs...");
    // Local entries stay because this check would not find them again. A dropped entry returns
    // only once its id is confirmed, so after a failed request the id remains stored but the
    // headset is absent from the list.
    std::erase_if(headsetLinkInfos, [](const HeadsetLinkInfo& info) { return !info.isLocal; });
    StartRoutine(CheckIdsRoutine());
}

// Only a 2xx reply naming no link code says the backoffice forgot the headset;
// a failed or refused request says nothing about it, so the id stays.
engine::Routine HeadsetRegistry::CheckIdsRoutine()
{
    // The failures below continue with the next id rather than leave the routine, so the flag is
    // cleared once the loop ends.
    isCheckingID = true;
    AppManager* app = AppManager::instance();
    // The ids are copied, since the loop waits between requests and may itself remove ids from the
    // app.
    const std::vector<std::string> ids = app ? app->GetMRRelayHeadsetIDs() : std::vector<std::string> {};
    for (const std::string& id : ids) {
        if (id == "lan") {
            continue;
        }
        auto request = Post("loadData.php", { { "action", "headsetInfo" }, { "code", id } }, IdCheckTimeoutSeconds);
        if (!request) {
            continue;
        }
        co_await request;
        if (!request->Succeeded()) {
            Log::Info("[Relay] UpdateCodeOnServer error  : " + request->GetError());
            continue;
        }
        const std::string& reply = request->GetText();
        // This word can come with a successful status, so Succeeded alone does not catch it.
        if (reply == "ERROR") {
            Log::Info("[Relay] UpdateCodeOnServer error when getting code  : " + reply);
            continue;
        }
        auto info = HeadsetLinkInfo::FromJson(reply);
        if (!info) {
            Log::Info("[Relay] Can't convert json: " + reply);
            continue;
        }
        LogRecord(*info, true);
        if (info->linkCode.empty()) {
            // The manager is fetched again because the pointer taken before the wait may no longer
            // be valid.
            if (AppManager* current = AppManager::instance()) {
                current->RemoveMRHeadsetID(id);
            }
        } else {
            MergeHeadsetInfo(*info);
        }
    }
    isCheckingID = false;
    Log::Info("[NetworkSync] Check headset IDs done : " + std::to_string(headsetLinkInfos.size()));
}

void HeadsetRegistry::RequestJoinCode(const std::string& headsetId) { StartRoutine(JoinCodeRoutine(headsetId)); }

// The id is taken by value because the routine outlives the caller's string. Once it has run
// through, it has raised exactly one of its two events.
engine::Routine HeadsetRegistry::JoinCodeRoutine(std::string headsetId)
{
    auto request = Post("loadData.php", { { "action", "headsetInfo" }, { "code", headsetId } }, joinCodeTimeoutSeconds);
    if (!request) {
        onJoinCodeFailed.Invoke();
        co_return;
    }
    co_await request;
    const std::string& reply = request->GetText();
    std::optional<HeadsetLinkInfo> info;
    if (!request->Succeeded()) {
        Log::Info("[Relay] UpdateCodeOnServer error  : " + request->GetError());
    } else if (reply == "ERROR") {
        Log::Info("[Relay] UpdateCodeOnServer error when getting code  : " + reply);
    } else if (!(info = HeadsetLinkInfo::FromJson(reply))) {
        Log::Info("[Relay] Can't convert json: " + reply);
    }
    // Only the last condition above fills the record, so an empty one covers a failed request, an
    // ERROR reply and unreadable text alike.
    if (!info) {
        onJoinCodeFailed.Invoke();
        co_return;
    }
    LogRecord(*info, false);
    // Missing keys stay empty in the record, so a listener may receive an empty relay code.
    onJoinCode.Invoke(*info);
}

void HeadsetRegistry::UpdateCodeOnServer(const std::string& relayCode, const std::string& unityId)
{
    StartRoutine(UpdateCodeRoutine(relayCode, unityId));
}

// Failures raise no event here and are only logged. An ERROR reply needs no test of its own, as
// FromJson rejects it.
engine::Routine HeadsetRegistry::UpdateCodeRoutine(std::string relayCode, std::string unityId)
{
    auto request = Post("updateData.php", { { "action", "updateHeadsetMR" }, { "relayCode", relayCode }, { "unityID", unityId } }, 0);
    if (!request) {
        co_return;
    }
    co_await request;
    if (!request->Succeeded()) {
        Log::Info("[Relay] UpdateCodeOnServer error  : " + request->GetError());
        co_return;
    }
    auto info = HeadsetLinkInfo::FromJson(request->GetText());
    if (!info) {
        Log::Info("[Relay] Can't convert json on UpdateCodeOnServer: " + request->GetText());
        co_return;
    }
    Log::Info("[Relay] UpdateCodeOnServer done!");
    onRegistered.Invoke(*info);
}
