#pragma once

#include "Tracking/HalvexPortal/Scripts/Data/SkeletonData.h"

#include "engine/core/Component.h"

#include <memory>
#include <string>

namespace Orvalis {

class ControlCentreClient;

// The tracking hub on the portal root: it holds the tracked bodies of the
// installation, which the tracking sources put in and the player update
// reads. It owns at most one control-centre client and copies what that
// client received at each physics step; nothing in the phone and tablet build
// attaches one, so there the hub answers "not connected". The other tracking
// sources and the forwarders come with the rest of the hub.
class HalvexPortalNetwork : public engine::Component {
public:
    HalvexPortalNetwork();
    ~HalvexPortalNetwork() override;

    // Logs the control-centre link's port and address; with a client
    // attached, tells it the app is connected and takes its bodies.
    void Init(int port, const std::string& ipAddress);

    // Gives the hub its client (the hub stops it when disabled).
    void AttachClient(std::unique_ptr<ControlCentreClient> newClient);
    ControlCentreClient* Client() const { return client.get(); }

    // With a client, its link; without, whether another source delivered data.
    bool IsConnected() const;
    void SetAsExternalDataSource() { useExternalDataSource = true; }
    // With a client, its published bodies become the current set.
    void copyDataFromClient();
    // With a client, its current option goes back to none.
    void AcknowledgeOption();

    int port { 0 };
    std::string ipAddress;

    int currentOption { 0 };
    int currentCoinsValue { 0 };
    double currentOptionValue { 0 };
    bool useExternalDataSource { false };
    // The current sample set; a map nobody edits any more.
    std::shared_ptr<const SystemsMap> trackersInfo;

protected:
    void FixedUpdate() override;
    void OnDisable() override;

private:
    std::unique_ptr<ControlCentreClient> client;
};

}
