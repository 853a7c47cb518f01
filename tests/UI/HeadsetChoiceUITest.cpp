// The tablet's headset screens: the list of headsets to join, fed by the
// backoffice and by the local network, and the link button's battery.
#include "UI/HeadsetChoiceUI.h"
#include "UI/MRLinkButton.h"

#include "AppManagement/AppManager.h"
#include "Network/LANDiscovery.h"
#include "Network/NetworkRelay.h"
#include "Network/NetworkSync.h"

#include "engine/core/SceneObject.h"
#include "engine/testing/TestDriver.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

namespace {

// A list screen whose rows are plain objects with their labels and buttons.
struct HeadsetList {
    // Declared first because members are initialised in declaration order and the references below
    // are all made through its world.
    engine::TestDriver d;
    AppManager& app { d.world.CreateObject("AppManager").AddComponent<AppManager>() };
    NetworkRelay& relay { d.world.CreateObject("NetworkRelay").AddComponent<NetworkRelay>() };
    NetworkSync& sync { d.world.CreateObject("NetworkSync").AddComponent<NetworkSync>() };
    engine::SceneObject& main { d.world.CreateObject("HeadsetList") };
    HeadsetChoiceUI& list { main.AddComponent<HeadsetChoiceUI>() };

    HeadsetList()
    {
        // Log lines are kept in memory and not echoed, so whatever the screen logs stays out of
        // the test output.
        d.world.GetLog().SetCapture(true);
        d.world.GetLog().SetEchoToStderr(false);
        list.mainUI = &main;
        list.parentList = &main.CreateChild("Rows");
        list.sync = &sync;
        sync.relay = &relay;
        // The list calls this to make a row and fills in the object it gets back. The reference
        // return type has to be written out: left to deduction, the lambda would return by value.
        list.headsetTemplate = [](engine::SceneObject& parent) -> engine::SceneObject& {
            auto& row = parent.CreateChild("Row");
            auto& b = row.AddComponent<HeadsetButton>();
            b.button = &row.CreateChild("Select").AddComponent<engine::ui::Button>();
            b.deleteButton = &row.CreateChild("Delete").AddComponent<engine::ui::Button>();
            b.textUI = &row.CreateChild("Name").AddComponent<engine::ui::Text>();
            b.codeUI = &row.CreateChild("Code").AddComponent<engine::ui::Text>();
            b.lastSeenUI = &row.CreateChild("LastSeen").AddComponent<engine::ui::Text>();
            auto& tag = row.CreateChild("LocalTag");
            tag.AddComponent<engine::ui::Text>();
            b.localTagUI = &tag;
            return row;
        };
        d.Step();
    }

    // Finds a row by its place on screen, as a child of parentList, while list.rows finds it by
    // key. The result is null when there is no such child or the child has no HeadsetButton.
    HeadsetButton* Row(size_t index) const
    {
        auto* child = list.parentList->Child(index);
        return child ? child->GetComponent<HeadsetButton>() : nullptr;
    }
};

// The last-seen text is fixed, and the first test expects to find it unchanged in the row.
HeadsetLinkInfo Backoffice(const std::string& code, const std::string& name)
{
    HeadsetLinkInfo info;
    info.linkCode = code;
    info.name = name;
    info.lastseen = "2026-12-01 10:00";
    return info;
}

// The name is the same for each server and differs from the backoffice names used below, so a
// label shows which source filled it.
LANDiscovery::DiscoveredServer Lan(const std::string& code, const std::string& ip)
{
    LANDiscovery::DiscoveredServer server;
    server.name = "LAN name";
    server.linkCode = code;
    server.ip = ip;
    server.port = 7777;
    return server;
}

}

// The LAN answer carries the code of a row that is already there, so it has to be merged into that
// row by its code and not add a third. The merged row takes the LAN's name, the tag and the first
// place, while XYZ keeps its backoffice look.
TEST(HeadsetChoiceUI, AHeadsetKnownToTheBackofficeAndFoundOnTheLanIsOneLocalRowAtTheTop)
{
    HeadsetList s;
    s.list.UpsertRow(Backoffice("XYZ", "Hall headset"));
    s.list.UpsertRow(Backoffice("ABC", "Studio headset"));
    s.list.OnLanServerFound(Lan("ABC", "10.0.0.7"));
    ASSERT_EQ(s.list.rows.size(), 2u) << "the headset found both ways is one row";
    auto* top = s.Row(0);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->codeUI->GetText(), "ABC") << "the row found on the LAN moves to the top";
    EXPECT_EQ(top->textUI->GetText(), "LAN name") << "the LAN's name is shown for a local row";
    EXPECT_TRUE(top->localTagUI->ActiveSelf()) << "the row is tagged";
    EXPECT_EQ(top->localTagUI->GetComponent<engine::ui::Text>()->GetText(), "Local") << "with the word Local";
    auto* other = s.Row(1);
    EXPECT_FALSE(other->localTagUI->ActiveSelf()) << "a backoffice row has no tag";
    EXPECT_EQ(other->lastSeenUI->GetText(), "2026-12-01 10:00") << "it shows when it was last seen";

    // The same code comes again with a new name. The label is read through the old pointer, so the
    // row object has to survive the call as well.
    s.list.UpsertRow(Backoffice("ABC", "Renamed"));
    EXPECT_EQ(top->textUI->GetText(), "LAN name") << "a backoffice entry never overwrites a row the list shows";
}

// A row's key is its link code, or its address when the code is empty. The same key finds the row
// in the map and is what the listener receives on connecting.
TEST(HeadsetChoiceUI, OnlyARowWithALinkCodeCanBeDeletedAndARowWithoutOneIsKeyedByItsAddress)
{
    HeadsetList s;
    s.list.OnLanServerFound(Lan("", "10.0.0.9"));
    s.list.UpsertRow(Backoffice("ABC", ""));
    ASSERT_EQ(s.list.rows.count("10.0.0.9"), 1u) << "a headset without a code is keyed by its address";
    EXPECT_FALSE(s.list.rows["10.0.0.9"]->deleteButton->Owner().ActiveSelf()) << "it has no delete control";
    EXPECT_TRUE(s.list.rows["ABC"]->deleteButton->Owner().ActiveSelf()) << "a headset with a link code has one";
    EXPECT_EQ(s.list.rows["ABC"]->textUI->GetText(), "ABC") << "a headset without a name shows its code";

    // The listener records each key in order, so the comparison at the end also shows that the
    // first Connect added nothing and the second added exactly one.
    std::vector<std::string> chosen;
    s.list.headsetChoosen.Add([&](std::string key) { chosen.push_back(key); });
    s.list.Connect();
    EXPECT_TRUE(chosen.empty()) << "connecting with nothing selected does nothing";
    // Two separate steps: pressing the row selects it, and Connect then raises headsetChoosen with
    // its key.
    s.list.rows["10.0.0.9"]->button->Press();
    s.list.Connect();
    EXPECT_EQ(chosen, std::vector<std::string> { "10.0.0.9" }) << "the chosen row's key goes to the facade";
}

// Answers are raised straight on the relay's event, so no network is needed. The row count goes to
// 1 with L1, is 1 again after the second display, 2 with L2, and stays 2 when L3 comes after Hide.
TEST(HeadsetChoiceUI, LanRowsArriveWhileTheListIsShownAndStopOnceItIsHidden)
{
    HeadsetList s;
    s.list.DisplayHeadsets();
    s.d.Step(2);
    EXPECT_TRUE(s.main.ActiveSelf()) << "the list is shown";
    s.relay.receiveLanServer.Invoke(Lan("L1", "10.0.0.1"));
    EXPECT_EQ(s.list.rows.size(), 1u) << "a headset that answers shows up";
    // L1 comes back without a new answer on the event. The children are counted beside the map,
    // since a row dropped from the map could still stand under the parent.
    s.list.DisplayHeadsets();
    s.d.Step(2);
    EXPECT_EQ(s.list.rows.count("L1"), 1u) << "the list starts anew with the headsets the LAN gave before";
    EXPECT_EQ(s.list.parentList->ChildCount(), 1u) << "one row each, the old rows gone";
    s.relay.receiveLanServer.Invoke(Lan("L2", "10.0.0.2"));
    EXPECT_EQ(s.list.rows.size(), 2u) << "a new answer adds its row";
    s.list.Hide();
    s.relay.receiveLanServer.Invoke(Lan("L3", "10.0.0.3"));
    EXPECT_EQ(s.list.rows.size(), 2u) << "no row arrives once the list is hidden";
    EXPECT_FALSE(s.main.ActiveSelf()) << "and the list is hidden";
}

// Two screens in one world play two starts of the app: they share the stored preferences, so what
// First saves is what Next finds.
TEST(HeadsetChoiceUI, ATypedHeadsetIdIsSelectedStoredAndLookedForAndTheNextStartTakesItBack)
{
    engine::TestDriver d;
    auto& prefs = d.world.GetPrefs();
    // The screen reads its field when it wakes, as a scene builder wires it before the batch ends.
    auto build = [&d](std::string name) -> HeadsetChoiceUI& {
        // The batch ends when the function returns, after inputField is set. Without it the screen
        // could wake before it has a field to read or fill.
        engine::World::ActivationBatch batch(d.world);
        auto& object = d.world.CreateObject(std::move(name));
        auto& field = object.CreateChild("Input").AddComponent<engine::ui::InputField>();
        auto& list = object.AddComponent<HeadsetChoiceUI>();
        list.inputField = &field;
        return list;
    };
    // Both exist before the first screen wakes, so a screen can already pass its headset id on for
    // the search as it starts.
    auto& relay = d.world.CreateObject("NetworkRelay").AddComponent<NetworkRelay>();
    auto& discovery = d.world.CreateObject("LANDiscovery").AddComponent<LANDiscovery>();
    relay.lanDiscovery = &discovery;
    auto& first = build("First");
    d.Step();
    EXPECT_EQ(first.currentHeadset, "") << "no headset id is stored yet";

    first.inputField->SetText("HALL-7");
    first.SaveHeadset();
    EXPECT_EQ(first.currentHeadset, "HALL-7") << "the typed id is the selection";
    EXPECT_EQ(prefs.GetString(NetworkSync::HeadsetIdPref, ""), "HALL-7") << "and is stored";
    EXPECT_EQ(discovery.discoveryToken, "HALL-7") << "and is the headset the local network is searched for";

    // Emptied so that the last check passes only if Next sets the token itself. The value left by
    // First would satisfy it otherwise.
    discovery.discoveryToken.clear();
    auto& next = build("Next");
    d.Step();
    EXPECT_EQ(next.currentHeadset, "HALL-7") << "the next start selects the stored id";
    EXPECT_EQ(next.inputField->GetText(), "HALL-7") << "and shows it in the field";
    EXPECT_EQ(discovery.discoveryToken, "HALL-7") << "and looks for it again";
}

// The test writes the level into NetworkSync and lets time pass. The button picks it up at its own
// refresh, so each change needs the 5.1 s wait before it can be checked.
TEST(MRLinkButton, TheBatteryReadsDotsUntilTheFirstReportThenItsPercentAndIcon)
{
    engine::TestDriver d;
    d.world.CreateObject("AppManager").AddComponent<AppManager>();
    auto& sync = d.world.CreateObject("NetworkSync").AddComponent<NetworkSync>();
    auto& object = d.world.CreateObject("MRLink");
    auto& button = object.AddComponent<MRLinkButton>();
    button.batteryUI = &object.CreateChild("Percent").AddComponent<engine::ui::Text>();
    button.batteryImage = &object.CreateChild("Icon").AddComponent<engine::ui::Image>();
    button.useImage = true;
    // Each slot gets a sprite marked with its number, 1 to 4, in pixelsPerUnit, so the sprite
    // shown later tells which slot it came from. The vector holds pointers so that the loop fills
    // the button's own fields and not copies.
    std::vector<std::optional<engine::ui::Sprite>*> icons { &button.batteryLevel1, &button.batteryLevel2, &button.batteryLevel3, &button.batteryLevel4 };
    for (size_t i = 0; i < icons.size(); ++i) {
        engine::ui::Sprite sprite;
        sprite.pixelsPerUnit = float(i + 1);
        *icons[i] = sprite;
    }
    d.Step();
    EXPECT_EQ(button.batteryUI->GetText(), "...") << "nothing is known before the first report";
    EXPECT_FALSE(button.batteryUI->Owner().ActiveSelf()) << "and nothing is shown";
    d.StepSeconds(5.1f);
    EXPECT_EQ(button.batteryUI->GetText(), "...") << "the first refresh still has no report";

    struct Row {
        float percent;
        int icon;
        const char* text;
    };
    // Both sides of each bound are tried: 85 is icon 1, 84 and 50 are icon 2, 49 and 25 icon 3,
    // and 24 icon 4. A level of -1 reads as dots again but takes the icon of the lowest band.
    const Row rows[] = { { 85, 1, "85" }, { 84, 2, "84" }, { 50, 2, "50" }, { 49, 3, "49" }, { 25, 3, "25" }, { 24, 4, "24" }, { -1, 4, "..." } };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        sync.batteryLevel = row.percent;
        d.StepSeconds(5.1f);
        EXPECT_EQ(button.batteryUI->GetText(), row.text) << "the percent is written as a whole number";
        // Reading through an empty optional is undefined, so the test stops here if no sprite was
        // set.
        ASSERT_TRUE(button.batteryImage->sprite.has_value());
        EXPECT_EQ(button.batteryImage->sprite->pixelsPerUnit, float(row.icon)) << "the icon of its band";
        EXPECT_EQ(MRLinkButton::IconLevel(row.percent), row.icon) << "the band's bounds";
    }
}
