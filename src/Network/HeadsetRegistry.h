#pragma once

#include "Network/LANDiscovery.h"

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "engine/net/HttpRequest.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// One headset a tablet may join, from the backoffice or from the local network.
struct HeadsetLinkInfo {
    std::string name;
    std::string relayCode;
    std::string linkCode;
    std::string lastseen;
    std::string deviceId;
    bool isLocal { false };
    std::string localIp;
    int localPort { 0 };

    // The backoffice's JSON record ("unityId" carries the device id); missing
    // keys stay empty, unknown keys are ignored. Nothing when the text is not
    // one JSON object with text or number values ("ERROR" included).
    static std::optional<HeadsetLinkInfo> FromJson(const std::string& text);
    // A headset that answered on the local network.
    static HeadsetLinkInfo FromDiscovery(const LANDiscovery::DiscoveredServer& server);
    std::string ToJson() const;
};

// The sync facade's list of known headsets and its backoffice requests: the
// stored headset ids looked up again (the id check), the join code of the
// chosen headset, and the headset's own registration of its join code.
// Everything runs on the main thread; requests are routines.
class HeadsetRegistry : public engine::Component {
public:
    static constexpr int IdCheckTimeoutSeconds = 3;

    static std::string HeadsetKey(const HeadsetLinkInfo& info);
    // -1 when the key is empty or unknown.
    int IndexOfHeadset(const HeadsetLinkInfo& info) const;
    // A backoffice entry replaces the one with its key, keeping the LAN fields.
    void MergeHeadsetInfo(const HeadsetLinkInfo& info);
    // A LAN entry marks the known one local, or is appended.
    void UpsertLocalHeadset(const HeadsetLinkInfo& info);
    bool TryGetLocalHeadset(const std::string& key, HeadsetLinkInfo& info) const;
    void OnLanServerDiscovered(const LANDiscovery::DiscoveredServer& server);
    const std::vector<HeadsetLinkInfo>& GetHeadsetInfo() const { return headsetLinkInfos; }

    // Drops the backoffice entries and looks every stored id up again.
    void CheckHeadsetIDs();
    // Tablet: asks the backoffice for the join code of `headsetId`.
    void RequestJoinCode(const std::string& headsetId);
    // Headset: registers its join code under its device id.
    void UpdateCodeOnServer(const std::string& relayCode, const std::string& unityId);

    // The backoffice base, ending in "/bo/".
    std::string url;
    std::vector<HeadsetLinkInfo> headsetLinkInfos;
    bool isCheckingID { false };
    // A join code nobody sends must not leave the tablet waiting for ever.
    int joinCodeTimeoutSeconds { 10 };

    // The join code's reply: the facade joins its relayCode.
    engine::Event<HeadsetLinkInfo> onJoinCode;
    // The join code could not be had: the facade shows its error panel.
    engine::Event<> onJoinCodeFailed;
    // The headset's registration was confirmed with its link code and name.
    engine::Event<HeadsetLinkInfo> onRegistered;

private:
    std::shared_ptr<engine::HttpRequest> Post(const std::string& script,
        const std::vector<std::pair<std::string, std::string>>& fields, int timeoutSeconds);
    void LogRecord(const HeadsetLinkInfo& info, bool withLastSeen);
    engine::Routine CheckIdsRoutine();
    engine::Routine JoinCodeRoutine(std::string headsetId);
    engine::Routine UpdateCodeRoutine(std::string relayCode, std::string unityId);
};
