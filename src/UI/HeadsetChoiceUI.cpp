/*
 * Builds the headset list from two sources that meet in UpsertRow: the registry's entries, read by
 * FillRoutine once its id check is over, and servers found on the local network, delivered by the
 * relay's event. The row map, indexed by the registry's key, lets both sources address the same
 * row. Clicking a row stores its key as the current headset, and Connect passes that key to the
 * listeners. DisplayHeadsets must run first, as it empties the list, subscribes and starts both
 * sources.
 */
#include "UI/HeadsetChoiceUI.h"

#include "AppManagement/AppManager.h"
#include "Network/NetworkRelay.h"
#include "Network/NetworkSync.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

using engine::Log;

// The registry's key, so that the facade finds the local entry of a row
// whose headset has a device id but no link code.
std::string HeadsetChoiceUI::RowKey(const HeadsetLinkInfo& info) { return HeadsetRegistry::HeadsetKey(info); }

// Falls back to the global instance when the reference is unset or gone. The result can still be
// null, so callers test it.
NetworkSync* HeadsetChoiceUI::Sync()
{
    if (!sync) {
        sync = NetworkSync::instance();
    }
    return sync.Get();
}

void HeadsetChoiceUI::Awake()
{
    auto* field = inputField.Get();
    // Without an input field the stored id is neither loaded nor given to the relay.
    if (!field) {
        return;
    }
    currentHeadset = GetWorld().GetPrefs().GetString(NetworkSync::HeadsetIdPref, "");
    field->SetTextWithoutNotify(currentHeadset);
    if (currentHeadset.empty()) {
        Log::Warning("[HeadsetChoiceUI] No headset id stored; the empty id is used");
    } else if (auto* relay = NetworkRelay::instance()) {
        relay->SetDiscoveryToken(currentHeadset);
    }
}

void HeadsetChoiceUI::DisplayHeadsets()
{
    if (auto* main = mainUI.Get()) {
        main->SetActive(true);
    }
    auto* parent = parentList.Get();
    if (!parent) {
        return;
    }
    // Iterates over a snapshot, so destroying children cannot disturb the loop.
    for (auto* child : parent->ChildrenSnapshot()) {
        GetWorld().Destroy(*child);
    }
    rows.clear();
    // The selection goes with the old rows, so Connect does nothing until a row is chosen again.
    currentHeadset.clear();
    NetworkSync* facade = Sync();
    if (auto* relay = facade ? facade->relay.Get() : nullptr) {
        // Dropping the previous subscription keeps a list displayed twice from handling each
        // discovered server twice.
        lanConnection_.Disconnect();
        lanConnection_ = relay->receiveLanServer.Add(this, [this](LANDiscovery::DiscoveredServer s) { OnLanServerFound(s); });
        relay->StartLanBrowse();
    }
    StartRoutine(FillRoutine());
}

engine::Routine HeadsetChoiceUI::FillRoutine()
{
    NetworkSync* facade = Sync();
    if (!facade) {
        co_return;
    }
    HeadsetRegistry* registry = facade->Registry();
    registry->CheckHeadsetIDs();
    // Waits frame by frame until the check ends. Rows from the local network can already appear
    // meanwhile.
    while (registry->isCheckingID) {
        co_await engine::NextFrame {};
    }
    // A copy: a row's creation must not see the list change under it.
    const auto entries = registry->GetHeadsetInfo();
    for (const auto& entry : entries) {
        if (entry.name != "lan") {
            UpsertRow(entry);
        }
    }
}

// The order of arrival does not matter. If a local entry made the row for key "A", a later
// non-local "A" returns early. If the non-local one came first, the local entry reuses the row,
// rewrites its texts and moves it to the top.
void HeadsetChoiceUI::UpsertRow(const HeadsetLinkInfo& info)
{
    const std::string key = RowKey(info);
    auto* parent = parentList.Get();
    if (key.empty() || !parent) {
        return;
    }
    HeadsetButton* row = nullptr;
    // A row whose object is gone counts as not found and is made anew under the same key.
    if (auto found = rows.find(key); found != rows.end() && found->second) {
        // The backoffice never overwrites a row the list already shows.
        if (!info.isLocal) {
            return;
        }
        row = found->second.Get();
    } else if (headsetTemplate) {
        row = headsetTemplate(*parent).GetComponent<HeadsetButton>();
        rows[key] = row;
    }
    if (!row) {
        return;
    }
    if (auto* text = row->textUI.Get()) {
        text->SetText(info.name.empty() ? info.linkCode : info.name);
    }
    if (auto* code = row->codeUI.Get()) {
        code->SetText(info.linkCode);
    }
    if (info.isLocal) {
        // Without a tag object, the last-seen text carries the word instead.
        if (auto* tag = row->localTagUI.Get()) {
            tag->SetActive(true);
            if (auto* label = tag->GetComponentInChildren<engine::ui::Text>(true)) {
                label->SetText("Local");
            }
        } else if (auto* seen = row->lastSeenUI.Get()) {
            seen->SetText("Local");
        }
        row->Owner().SetSiblingIndex(0);
    } else {
        if (auto* tag = row->localTagUI.Get()) {
            tag->SetActive(false);
        }
        if (auto* seen = row->lastSeenUI.Get()) {
            seen->SetText(info.lastseen);
        }
    }
    if (auto* button = row->button.Get()) {
        // A reused row still has its earlier handler, and adding another would run the action
        // twice per click. The key is captured by value because it is local to this call.
        button->onClick.Clear();
        button->onClick.Add(this, [this, key] { SelectHeadset(key); });
    }
    if (auto* remove = row->deleteButton.Get()) {
        remove->onClick.Clear();
        remove->onClick.Add(this, [this, key] { RemoveHeadset(key); });
        // Only entries with a link code can be deleted from the list.
        remove->Owner().SetActive(!info.linkCode.empty());
    }
}

void HeadsetChoiceUI::Hide()
{
    Unsubscribe();
    if (auto* main = mainUI.Get()) {
        main->SetActive(false);
    }
}

// Called both on Hide and on destruction, because the handler captures this object and must not
// outlive it.
void HeadsetChoiceUI::Unsubscribe() { lanConnection_.Disconnect(); }

void HeadsetChoiceUI::OnDestroy() { Unsubscribe(); }

void HeadsetChoiceUI::Connect()
{
    // Does nothing without a selection or without listeners.
    if (!currentHeadset.empty() && !headsetChoosen.IsEmpty()) {
        headsetChoosen.Invoke(currentHeadset);
    }
}

void HeadsetChoiceUI::SelectHeadset(const std::string& key) { currentHeadset = key; }

void HeadsetChoiceUI::SaveHeadset()
{
    auto* field = inputField.Get();
    if (!field) {
        return;
    }
    // The typed text is taken as it is, even when empty, and replaces any row selection. Awake
    // reads it back from the same preference.
    currentHeadset = field->GetText();
    if (auto* relay = NetworkRelay::instance()) {
        relay->SetDiscoveryToken(currentHeadset);
    }
    if (auto* facade = Sync()) {
        facade->UpdateNetworkInfoUI(currentHeadset, "");
    }
    GetWorld().GetPrefs().SetString(NetworkSync::HeadsetIdPref, currentHeadset);
}

void HeadsetChoiceUI::RemoveHeadset(const std::string& key)
{
    if (auto* app = AppManager::instance()) {
        app->RemoveMRHeadsetID(key);
    }
    // Rebuilds the whole list, which also clears the selection and starts a new id check.
    DisplayHeadsets();
}

void HeadsetChoiceUI::OnLanServerFound(const LANDiscovery::DiscoveredServer& server)
{
    UpsertRow(HeadsetLinkInfo::FromDiscovery(server));
}
