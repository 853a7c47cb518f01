#pragma once

#include "Network/HeadsetRegistry.h"
#include "Network/LANDiscovery.h"

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

#include <functional>
#include <map>
#include <string>

class NetworkSync;

namespace engine {
class SceneObject;
namespace ui {
class Button;
class InputField;
class Text;
}
}

// One row of the headset list; it has no behaviour of its own.
class HeadsetButton : public engine::Component {
public:
    engine::Ref<engine::ui::Button> button;
    engine::Ref<engine::ui::Button> deleteButton;
    engine::Ref<engine::ui::Text> textUI;
    engine::Ref<engine::ui::Text> codeUI;
    engine::Ref<engine::ui::Text> lastSeenUI;
    engine::Ref<engine::SceneObject> localTagUI;
};

// The tablet's list of headsets it may join: the known ones the backoffice
// confirmed, and those that answer on the local network while the list is
// open. A row is keyed as the registry keys its headset (link code, device
// id, then address), so a discovered headset without a code can be chosen. Choosing one
// and connecting hands its key to the sync facade.
class HeadsetChoiceUI : public engine::Component {
public:
    // Makes one row under `parent`; the object carries a HeadsetButton.
    using RowTemplate = std::function<engine::SceneObject&(engine::SceneObject& parent)>;

    // The row key of an entry: the registry's key.
    static std::string RowKey(const HeadsetLinkInfo& info);

    void DisplayHeadsets();
    void Hide();
    void Connect();
    void SelectHeadset(const std::string& key);
    void SaveHeadset();
    void RemoveHeadset(const std::string& key);
    void OnLanServerFound(const LANDiscovery::DiscoveredServer& server);
    void UpsertRow(const HeadsetLinkInfo& info);

    engine::Ref<engine::SceneObject> mainUI;
    engine::Ref<engine::SceneObject> parentList;
    RowTemplate headsetTemplate;
    std::string currentHeadset;
    engine::Event<std::string> headsetChoosen;
    engine::Ref<NetworkSync> sync;
    engine::Ref<engine::ui::InputField> inputField;
    std::map<std::string, engine::Ref<HeadsetButton>> rows;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    NetworkSync* Sync();
    void Unsubscribe();
    engine::Routine FillRoutine();
    engine::Connection lanConnection_;
};
