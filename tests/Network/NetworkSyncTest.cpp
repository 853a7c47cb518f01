// The sync facade between a headset and its tablets, each a world of its own
// on one in-memory hub, stepped in turn on the fixed clock: what each side
// sends, at which rate and on which change, what a receiver applies, what a
// hostile peer cannot change, and the tablet's connection life cycle.

#include "RelayWorlds.h"

#include "AppManagement/Analytics.h"
#include "AppManagement/AnalyticsRecorder.h"
#include "AppManagement/AppManager.h"
#include "AppManagement/AppUIManager.h"
#include "Network/Headset.h"
#include "Network/NetworkSync.h"
#include "UI/CarConfiguratorMenuUI.h"
#include "UI/ChooseVersionUI.h"
#include "UI/HeadsetChoiceUI.h"
#include "UI/VersionMenu.h"
#include "Vehicles/CarAXSManager.h"
#include "Vehicles/CarAnimated.h"
#include "Vehicles/CarConfigurator.h"
#include "Vehicles/CarConfiguratorManager.h"
#include "Vehicles/ColorsDictionnary.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/CanvasGroup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace relaytest;
using Type = NetworkSyncData::MessageType;
using MenuType = NetworkSyncData::MenuType;

namespace {

constexpr uint16_t LanPort = 7777;
constexpr const char* CatalogueCar = "terran";

// One device of the pair: its relay, its application state with a one-car
// catalogue, a configurator manager, a car and the facade.
struct SyncDevice : Device {
    // The hub may be null: the life-cycle tests build lone tablets that way. Nothing here steps
    // the device, so a test can still change any field before the first frame.
    SyncDevice(const std::shared_ptr<engine::NetHub>& hub, bool host)
        : Device(hub)
    {
        auto& world = driver.world;
        app = &world.CreateObject("AppManager").AddComponent<AppManager>();
        CarBundleDescription car;
        car.carId = CatalogueCar;
        car.name = "Terran";
        // The catalogue lists this one car and no other, which is what makes the id "vela" in the
        // hostile message test an unlisted one.
        app->SetCountries({ { "France", { car } } });
        // The prepare hooks compare this name to tell the headset from a tablet, since they
        // receive nothing else that says which side they are setting up.
        relay->productName = host ? "VordiMR" : "Vordi";
        relay->networkMode = NetworkRelay::NetworkMode::LAN;
        // Both automatic choices of transport are off, so a test starts on plain LAN. The relay
        // failure test and the headset list test switch one back on before the first frame of the
        // device concerned.
        relay->hostDualTransport = false;
        relay->clientAutoTransport = false;
        relay->lanBindAddress = "127.0.0.1";
        // Connect and the life-cycle tests aim tablets at this same port and loopback address; a
        // change here has to be made there too.
        relay->lanPort = LanPort;
        configurator = &world.CreateObject("Configurator").AddComponent<CarConfiguratorManager>();
        paints = &world.CreateObject("ColorsDictionnary").AddComponent<ColorsDictionnary>();
        // These are the paints the configuration tests send. "TABLET_PAINT" in the join test is
        // not among them: it is only written straight into a configurator manager.
        for (const char* key : { "SAND", "COPPER" }) {
            ColorsDictionnary::CarColorDefinition paint;
            paint.name = key;
            paints->colors.Set(key, paint);
        }
        sync = &world.CreateObject("NetworkSync").AddComponent<NetworkSync>();
        sync->relay = relay;
        root = &world.CreateObject("Root");
        app->root = root;
        menu = &world.CreateObject("Menu");
        sync->menu = menu;
        userUI = &world.CreateObject("UserUI");
        sync->userUI = userUI;
    }

    // A car of the catalogue, shown as the current one.
    CarAnimated& AddCar()
    {
        auto& object = root->CreateChild(CatalogueCar);
        car = &object.AddComponent<CarAnimated>();
        car->carId = CatalogueCar;
        auto& axs = object.AddComponent<CarAXSManager>();
        // Two accessories give the valid indexes 0 and 1. The join test expects one switch message
        // for each, and the hostile message test uses 99 as an index well outside the list.
        for (const char* name : { "Bars", "Mats" }) {
            CarAXS entry;
            entry.name = name;
            entry.obj = &object.CreateChild(name);
            // Accessories start hidden, so one found on later must have been switched on by a
            // message.
            entry.obj->SetActive(false);
            axs.axsList.push_back(entry);
        }
        car->carAXSManager = &axs;
        app->currentCar = car;
        return *car;
    }

    // The configurator panel wired to the facade, reporting what it applies.
    CarConfiguratorMenuUI& AddPanel()
    {
        auto& panel = driver.world.CreateObject("ConfiguratorPanel").AddComponent<CarConfiguratorMenuUI>();
        panel.carConfiguratorManager = configurator;
        panel.colorDico = paints;
        sync->configuratorUI = &panel;
        return panel;
    }

    // These pointers are borrowed from objects in the device's own world and are of use only while
    // the device exists. The car stays null until AddCar runs, and the right hand is set by the
    // hostile message test alone.
    AppManager* app { nullptr };
    CarConfiguratorManager* configurator { nullptr };
    ColorsDictionnary* paints { nullptr };
    NetworkSync* sync { nullptr };
    engine::SceneObject* root { nullptr };
    engine::SceneObject* menu { nullptr };
    engine::SceneObject* userUI { nullptr };
    CarAnimated* car { nullptr };
    engine::SceneObject* rightHand { nullptr };
};

// A headset and its tablets, connected over LAN on the hub.
class SyncPair : public ::testing::Test {
protected:
    // Starts the host, then joins the tablets one after the other, and leaves the tallies empty so
    // that a test counts only what happens afterwards. It returns void because the ASSERT macros
    // need that; a failed one leaves this function, not the test that called it.
    void Connect(int tablets = 1)
    {
        // The hook has to run before the first step, so that the first frame already finds the
        // cars, panels and mirrored objects it adds.
        if (prepare) {
            prepare(host);
        }
        // The host is stepped alone because no tablet exists yet; 2.1 s is just over the two
        // seconds it waits before listening.
        host.driver.StepSeconds(2.1f);
        ASSERT_TRUE(host.relay->isInitDone) << "the headset listens two seconds after its start";
        for (int i = 0; i < tablets; ++i) {
            auto& t = tablets_.emplace_back(std::make_unique<SyncDevice>(hub, false));
            if (prepare) {
                prepare(*t);
            }
            // The bare pointer stays good when tablets_ grows, because the vector moves the
            // unique_ptr and not the device it owns. The reference t does not survive that growth,
            // so it is used within this pass of the loop only.
            devices.push_back(t.get());
            // The tally is attached before the tablet's first frame and in the same order as the
            // tablets, which keeps tablet i at slot i + 1.
            tallies.push_back(std::make_unique<Tally>(*t->relay));
            t->driver.Step();
            t->relay->SetLanTarget("127.0.0.1", LanPort);
            t->relay->LaunchClientConnection();
            // The host and the tablets already joined are stepped along with the new one, since
            // the connection needs both ends to run.
            ASSERT_TRUE(StepUntil(devices, [&] { return t->manager->IsConnectedClient(); })) << "tablet " << i << " connects";
        }
        // Three more frames let the traffic of the connection itself pass before the tallies are
        // cleared. The initial state comes about a second later, so it is not swallowed here.
        StepAll(devices, 3);
        ClearTallies();
    }

    SyncDevice& Tablet(int i = 0) { return *tablets_[i]; }
    // Slot 0 belongs to the host, hence the shift by one.
    Tally& TabletTally(int i = 0) { return *tallies[i + 1]; }
    Tally& HostTally() { return *tallies[0]; }
    void ClearTallies()
    {
        for (auto& t : tallies) {
            t->types.clear();
        }
    }
    static size_t Count(const Tally& t, Type type) { return std::count(t.types.begin(), t.types.end(), int(type)); }
    void Step(int frames) { StepAll(devices, frames); }

    // Runs on each device before its first frame.
    std::function<void(SyncDevice&)> prepare;
    // The order of these members matters. They are initialised from top to bottom, and the host
    // needs the hub while the device list and the tallies need the host. They are destroyed in
    // reverse, so the tallies go before the relays they were built on.
    std::shared_ptr<engine::NetHub> hub = engine::NetHub::Create();
    SyncDevice host { hub, true };
    std::vector<std::unique_ptr<SyncDevice>> tablets_;
    std::vector<Device*> devices { &host };
    // The vector is filled inside a lambda called on the spot, because a braced list would have to
    // copy the unique_ptr, which cannot be copied.
    std::vector<std::unique_ptr<Tally>> tallies = [&] {
        std::vector<std::unique_ptr<Tally>> v;
        v.push_back(std::make_unique<Tally>(*host.relay));
        return v;
    }();
};

// Writes the fields of the manager and calls nothing on the facade, so a caller that wants the
// choice sent follows it with UpdateCarConfiguration. The engine is the same each time, which lets
// a receiver be checked against "E1".
void Configure(CarConfiguratorManager& m, std::string paint, std::vector<std::string> packs, std::string version)
{
    m.currentDicoColor = std::move(paint);
    m.currentPacksIDs = std::move(packs);
    m.currentVersionID = std::move(version);
    m.currentEngineID = "E1";
}

}

TEST_F(SyncPair, ATabletsConfigurationReachesTheHostAndTheOtherTabletWithNoEmptyPackIdAndNoEcho)
{
    // With the panel wired on each device, a receiver that applied a change through it and then
    // reported it as its own would raise the counts checked below.
    prepare = [](SyncDevice& d) { d.AddPanel(); };
    Connect(2);
    struct Row {
        const char* change;
        const char* paint;
        std::vector<std::string> packs;
        const char* version;
    };
    // The rows build on each other. The second sends an empty id with PK1 and PK2 and expects PK1,
    // PK2; the third sends PK1 alone, so it passes only if the received list replaces the old one
    // instead of adding to it.
    const Row rows[] = {
        { "a paint", "COPPER", {}, "v1" },
        { "a pack, beside an empty one", "COPPER", { "", "PK1", "PK2" }, "v1" },
        { "a version", "SAND", { "PK1" }, "v2" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.change);
        Configure(*Tablet(0).configurator, row.paint, row.packs, row.version);
        Tablet(0).sync->UpdateCarConfiguration();
        // Ten frames leave time for both hops, from the first tablet to the host and from the host
        // to the second tablet, and for an echo to show itself.
        Step(10);
        std::vector<std::string> expectedPacks;
        std::copy_if(row.packs.begin(), row.packs.end(), std::back_inserter(expectedPacks), [](auto& p) { return !p.empty(); });
        for (SyncDevice* d : { &host, &Tablet(1) }) {
            EXPECT_EQ(d->configurator->currentDicoColor, row.paint) << "the paint arrives";
            EXPECT_EQ(d->configurator->currentPacksIDs, expectedPacks) << "the packs arrive, with no empty id";
            EXPECT_EQ(d->configurator->currentEngineID, "E1") << "the engine arrives";
        }
        EXPECT_EQ(Count(HostTally(), Type::CARCONFIG), 1u) << "the host gets the change once: the other tablet does not report it back";
        EXPECT_EQ(Count(TabletTally(1), Type::CARCONFIG), 1u) << "the other tablet gets it once, passed on by the host";
        EXPECT_EQ(Count(TabletTally(0), Type::CARCONFIG), 0u) << "nothing comes back to the tablet that changed it";
        ClearTallies();
    }
}

TEST_F(SyncPair, AVersionChosenOnATabletReachesTheHostFromTheVersionMenuAndFromTheChooser)
{
    // Each device shows the configurable car its configurator manager configures.
    prepare = [](SyncDevice& d) {
        // AddCar gives the car no configurator, so this test adds one and ties the manager to the
        // car; a version chosen in a menu then has a car to act on.
        CarAnimated& car = d.AddCar();
        car.configurator = &car.Owner().AddComponent<CarConfigurator>();
        d.configurator->car = &car;
    };
    Connect();
    struct Row {
        const char* where;
        std::function<void(SyncDevice&)> choose;
        const char* version;
    };
    // Neither row calls the facade: each works its menu as a button press would, and the message
    // must follow from that. The two versions differ, so the second row cannot pass on what the
    // first one left behind.
    const Row rows[] = {
        { "the version menu", [](SyncDevice& t) {
             auto& menu = t.driver.world.CreateObject("VersionMenu").AddComponent<VersionMenu>();
             menu.currentCar = t.car;
             menu.SetCarVersionFromButton("v2");
         },
            "v2" },
        { "the version chooser", [](SyncDevice& t) {
             auto& chooser = t.driver.world.CreateObject("ChooseVersionUI").AddComponent<ChooseVersionUI>();
             chooser.configuratorManager = t.configurator;
             chooser.configurable = true;
             chooser.versions = { "v1", "v3" };
             // The chooser works by index: entry 1 of { "v1", "v3" } is "v3", the version this row
             // expects at the host.
             chooser.versionID = 1;
             chooser.UpdateVersion();
         },
            "v3" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.where);
        row.choose(Tablet());
        Step(10);
        EXPECT_EQ(Count(HostTally(), Type::CARCONFIG), 1u) << "the change goes to the host once";
        EXPECT_EQ(host.configurator->currentVersionID, row.version) << "the host's car takes the version";
        EXPECT_EQ(Count(TabletTally(), Type::CARCONFIG), 0u) << "the host does not send it back";
        ClearTallies();
    }
}

TEST_F(SyncPair, AViewAppliedFromATabletIsNotAskedAgain)
{
    // Tablets in the relay mode, whose controller asks the headset for each view.
    prepare = [](SyncDevice& d) {
        if (d.relay->productName != "VordiMR") {
            d.driver.world.CreateObject("Showroom").AddComponent<AppUIManager>().mode = AppUIManager::RelayMR;
        }
    };
    Connect(2);
    // The request goes from the first tablet to the host, which passes it on to the second. If the
    // second asked in turn while applying it, the host's count would be 2.
    Tablet(0).sync->SendDriverView();
    Step(10);
    EXPECT_EQ(Count(HostTally(), Type::DRIVERVIEW), 1u) << "the headset is asked once: the other tablet does not ask again";
    EXPECT_EQ(Count(TabletTally(1), Type::DRIVERVIEW), 1u) << "the other tablet hears of it once";
}

TEST_F(SyncPair, AHostCarMoveOfATenthOfAMillimetreReachesTheTabletWithinATenthOfASecondAndAMicrometreSendsNothing)
{
    prepare = [](SyncDevice& d) { d.AddCar(); };
    Connect();
    // At 0.02 s a frame this is 1.2 s, enough for the initial state, sent about a second after the
    // connection, to be over before poses are counted.
    Step(60);
    auto& hostCar = host.car->Owner().GetTransform();
    auto& tabletCar = Tablet().car->Owner().GetTransform();
    ClearTallies();

    hostCar.SetLocalPosition(hostCar.LocalPosition() + engine::Vec3(1e-6f, 0.0f, 0.0f));
    Step(20);
    EXPECT_EQ(Count(TabletTally(), Type::CARPOS), 0u) << "a move of 1e-6 m sends nothing";

    // The target is taken from the current position, so it includes the micrometre that was never
    // sent: from a start at 0 the car ends at 1.01e-4 m. The tablet must match that whole
    // position, not just the last step.
    const engine::Vec3 target = hostCar.LocalPosition() + engine::Vec3(1e-4f, 0.0f, 0.0f);
    hostCar.SetLocalPosition(target);
    // Five frames of 0.02 s make the 0.1 s allowed for the pose to arrive.
    Step(5);
    EXPECT_EQ(Count(TabletTally(), Type::CARPOS), 1u) << "a move of 1e-4 m sends one pose within 0.1 s";
    EXPECT_EQ(tabletCar.LocalPosition(), target) << "the tablet's car stands where the headset's does";
    // These further 0.4 s would show a sender that repeats the pose at its own rate although
    // nothing moved.
    Step(20);
    EXPECT_EQ(Count(TabletTally(), Type::CARPOS), 1u) << "a car that stands still sends no more";
}

TEST_F(SyncPair, EachMenuTypeShowsItsPanelsOnTheTablet)
{
    // Both are filled while Connect runs the hook on the tablet, so they are null before it. They
    // are captured by reference, and a second tablet would overwrite them with its own panels.
    engine::SceneObject* boot {};
    engine::SceneObject* settings {};
    prepare = [&](SyncDevice& d) {
        if (d.relay->productName == "VordiMR") {
            return;
        }
        boot = &d.driver.world.CreateObject("Boot");
        settings = &d.driver.world.CreateObject("Settings");
        d.sync->bootUI = boot;
        d.sync->settingsUI = settings;
    };
    Connect();
    struct Row {
        MenuType menu;
        bool boot, settings;
    };
    // The order tells something as well: BOOT comes after menus that hide both panels and before
    // VIEW, so the trunk panel has to appear and then go away again.
    const Row rows[] = {
        { MenuType::CARSELECT, false, false },
        { MenuType::VERSIONSELECT, false, false },
        { MenuType::USP, false, false },
        { MenuType::AXS, false, false },
        { MenuType::CUSTOMIZE, false, false },
        { MenuType::BOOT, true, false },
        { MenuType::VIEW, false, false },
        { MenuType::SETTINGS, false, true },
        { MenuType::SETTINGS_REGIONALS, false, true },
        { MenuType::SETTINGS_COUNTRY, false, true },
        { MenuType::SETTINGS_LANGUAGE, false, true },
    };
    float x = 0.0f;
    for (const auto& row : rows) {
        SCOPED_TRACE("menu " + std::to_string(int(row.menu)));
        // The menu moves one metre further for each row, from x = 1 to x = 11, so a row whose
        // message did not arrive fails on the position even if its panels happen to be right.
        host.menu->GetTransform().SetPosition({ x += 1.0f, 1.5f, 2.0f });
        host.sync->SendMenuData(row.menu, "");
        Step(3);
        EXPECT_EQ(Tablet().sync->currentMenu, MenuType::CARSELECT) << "the tablet's own menu stays its own";
        EXPECT_EQ(boot->ActiveSelf(), row.boot) << "the trunk panel shows only with BOOT";
        EXPECT_EQ(settings->ActiveSelf(), row.settings) << "the settings screen shows from SETTINGS on";
        EXPECT_EQ(Tablet().userUI->GetTransform().Position(), engine::Vec3(x, 1.5f, 2.0f)) << "the tablet's copy of the menu takes the headset menu's place";
    }
    EXPECT_EQ(host.sync->currentMenu, MenuType::SETTINGS_LANGUAGE) << "the headset remembers the last menu it showed";
}

TEST_F(SyncPair, AMirroredObjectFollowsMovesOverTwoMillimetresAndRotationsOnlyWhenForced)
{
    prepare = [](SyncDevice& d) {
        auto& object = d.driver.world.CreateObject("Panel");
        // The entry is handed to a component and not to the facade; the tests then find it in the
        // facade's own list. Both sides use the same object name, which an object message carries
        // with the pose.
        auto entry = std::make_shared<SyncedObject>();
        entry->sceneObject = &object;
        d.driver.world.CreateObject("Mirrored").AddComponent<NetworkObjectToSync>().syncObjects.push_back(entry);
    };
    Connect();
    // The 1.2 s wait lets the initial state pass, so that it cannot be mistaken for an answer to
    // the moves below.
    Step(60);
    auto& hostPanel = host.sync->syncObjects.at(0)->sceneObject->GetTransform();
    auto& tabletPanel = Tablet().sync->syncObjects.at(0)->sceneObject->GetTransform();
    ClearTallies();

    hostPanel.SetPosition({ 0.001f, 0.0f, 0.0f });
    Step(5);
    EXPECT_EQ(tabletPanel.Position(), engine::Vec3(0.0f)) << "a 1 mm move is not sent";
    // This is only 2 mm from the previous place but 3 mm from where the tablet still has the
    // panel, as the first move was not sent.
    hostPanel.SetPosition({ 0.003f, 0.0f, 0.0f });
    Step(3);
    EXPECT_EQ(tabletPanel.Position(), engine::Vec3(0.003f, 0.0f, 0.0f)) << "a 3 mm move follows within 0.03 s";

    // A turn of 30 degrees has a dot product of cos 15°, about 0.966, with no turn at all, so a
    // panel that did not follow falls clearly short of the 0.99999 asked for below.
    const engine::Quat turned = engine::Math::Euler({ 0.0f, 30.0f, 0.0f });
    hostPanel.SetRotation(turned);
    Step(5);
    EXPECT_GT(std::abs(glm::dot(tabletPanel.Rotation(), turned)), 0.0f);
    EXPECT_NE(tabletPanel.Rotation(), turned) << "a rotation alone is not sent";
    host.sync->SendObjectsData(true);
    Step(3);
    // A quaternion and its negative are the same rotation, hence the absolute value. A result of 1
    // is a perfect match, and 0.99999 allows about half a degree of difference.
    EXPECT_GT(std::abs(glm::dot(tabletPanel.Rotation(), turned)), 0.99999f) << "a forced send carries the rotation";

    // The host's object is not switched off here, only its alpha drops to zero. The tablet gets a
    // group of its own so that the fade can be seen there as well as the hiding.
    host.sync->syncObjects.at(0)->sceneObject->AddComponent<engine::ui::CanvasGroup>().alpha = 0.0f;
    auto& tabletGroup = Tablet().sync->syncObjects.at(0)->sceneObject->AddComponent<engine::ui::CanvasGroup>();
    Step(5);
    EXPECT_EQ(tabletGroup.alpha, 0.0f) << "a panel faded out is sent hidden, and fades out on the tablet";
    EXPECT_FALSE(tabletGroup.Owner().ActiveSelf()) << "and is hidden there";
}

TEST_F(SyncPair, HostileMessagesChangeNothing)
{
    prepare = [](SyncDevice& d) {
        d.AddCar();
        auto& object = d.driver.world.CreateObject("Panel");
        auto entry = std::make_shared<SyncedObject>();
        entry->sceneObject = &object;
        d.driver.world.CreateObject("Mirrored").AddComponent<NetworkObjectToSync>().syncObjects.push_back(entry);
        d.rightHand = &d.driver.world.CreateObject("RightHand");
        d.sync->rightHandDisplay = d.rightHand;
    };
    Connect();
    // The initial state has to be over before the tablet's car position is noted and the bad
    // messages start.
    Step(60);
    using Sync = NetworkSyncData;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    Sync::CarData climbing { "../x" };
    Sync::CarData unlisted { "vela" };
    Sync::CarAXSData axs { 99, true };
    Sync::CarPosData carPose { { nan, 0.0f, 0.0f }, { 0.0f, 0.0f, 0.0f, 1.0f } };
    // Each of these numbers is finite, so a check for NaN and infinity alone would let the pose
    // through; four zeros have no length and cannot be made into a rotation.
    Sync::CarPosData noRotation { { 1.0f, 0.0f, 0.0f }, { 0.0f, 0.0f, 0.0f, 0.0f } };
    // The two menus separate the reasons for a refusal. This one has a sound pose and a number
    // that is no menu; nanMenu has a real menu number and a pose with NaN in it.
    Sync::MenuData farMenu;
    farMenu.currentMenu = 42;
    farMenu.rotation = { 0.0f, 0.0f, 0.0f, 1.0f };
    farMenu.scale = engine::Vec3(1.0f);
    Sync::MenuData nanMenu = farMenu;
    nanMenu.currentMenu = int(MenuType::BOOT);
    nanMenu.position.y = nan;
    // Only the position is bad. The name matches the tablet's panel and isActive is false, so a
    // receiver that applied the message in part would hide the panel and fail the check that it
    // stays shown.
    Sync::ObjectData object;
    object.name = "Panel";
    object.position = { inf, 0.0f, 0.0f };
    object.rotation = { 0.0f, 0.0f, 0.0f, 1.0f };
    object.scale = engine::Vec3(1.0f);
    object.isActive = false;
    // The three rotations are valid, which leaves the height of the right hand as the one reason
    // to refuse the pose.
    Sync::HeadsetData head;
    head.rotation = head.leftHandRotation = head.rightHandRotation = { 0.0f, 0.0f, 0.0f, 1.0f };
    head.rightHandPosition = { 0.0f, nan, 0.0f };
    struct Row {
        const char* what;
        Sync::Bytes message;
        const char* logged;
    };
    // Most rows fill the facade's own structures. Language and configurator list are given as raw
    // bytes, lowest first, so { 99, 0, 0, 0 } is read as 99. A null log text means that the row
    // checks only that nothing changed.
    const Row fromHost[] = {
        { "a car id that climbs out of its folder", Sync::AddMessageType(Type::CAR, Sync::getBytesFromData(climbing)), "[NetworkSync] Ignored a car" },
        { "a car the catalogue does not list", Sync::AddMessageType(Type::CAR, Sync::getBytesFromData(unlisted)), "[NetworkSync] Ignored a car" },
        { "accessory 99", Sync::AddMessageType(Type::AXS, Sync::getBytesFromData(axs)), "[NetworkSync] Ignored accessory 99" },
        { "language 99", Message(int(Type::LANGUAGE), { 99, 0, 0, 0 }), "[NetworkSync] Ignored language 99" },
        { "menu 42", Sync::AddMessageType(Type::MENU, Sync::getBytesFromData(farMenu)), "[NetworkSync] Ignored menu 42" },
        { "a NaN menu", Sync::AddMessageType(Type::MENU, Sync::getBytesFromData(nanMenu)), "[NetworkSync] Ignored a menu pose" },
        { "a NaN car pose", Sync::AddMessageType(Type::CARPOS, Sync::getBytesFromData(carPose)), "[NetworkSync] Ignored a car pose" },
        { "a car rotation of no length", Sync::AddMessageType(Type::CARPOS, Sync::getBytesFromData(noRotation)), "[NetworkSync] Ignored a car pose" },
        { "an infinite object", Sync::AddMessageType(Type::OBJECT, Sync::getBytesFromData(object)), "[NetworkSync] Ignored an object pose" },
        { "a NaN hand", Sync::AddMessageType(Type::HEADSETPOS, Sync::getBytesFromData(head)), "[NetworkSync] Ignored a headset pose" },
        { "configurator list 7", Message(int(Type::CUSTOMIZEUI), { 7, 0, 0, 0 }), nullptr },
    };
    auto& tablet = Tablet();
    auto& tabletPanel = *tablet.sync->syncObjects.at(0)->sceneObject;
    const auto carBefore = tablet.car->Owner().GetTransform().LocalPosition();
    for (const auto& row : fromHost) {
        SCOPED_TRACE(row.what);
        // Several rows expect the same words, for example both car rows, so a line left from an
        // earlier row would satisfy a later one.
        tablet.driver.world.GetLog().ClearCaptured();
        // The bytes go out through the host's relay directly and not through its facade, so the
        // tablet's receiving side is what has to refuse them.
        host.relay->SendMessageToPlayers(row.message);
        Step(3);
        EXPECT_EQ(tablet.sync->currentCarId, "") << "no car is taken";
        EXPECT_FALSE(tablet.car->carAXSManager->IsOn(0) || tablet.car->carAXSManager->IsOn(1)) << "no accessory switches on";
        EXPECT_EQ(tablet.car->Owner().GetTransform().LocalPosition(), carBefore) << "the car stays";
        EXPECT_EQ(tablet.userUI->GetTransform().Position(), engine::Vec3(0.0f)) << "the menu copy stays";
        EXPECT_EQ(tabletPanel.GetTransform().Position(), engine::Vec3(0.0f)) << "the mirrored object stays";
        EXPECT_TRUE(tabletPanel.ActiveSelf()) << "and stays shown";
        EXPECT_EQ(tablet.rightHand->GetTransform().Position(), engine::Vec3(0.0f)) << "the hand marker stays";
        if (row.logged) {
            EXPECT_TRUE(tablet.Logged(row.logged)) << "the refusal is logged";
        }
    }

    // Types only the headset sends, sent by a tablet.
    Sync::CarPosData moved { { 5.0f, 0.0f, 0.0f }, { 0.0f, 0.0f, 0.0f, 1.0f } };
    // With menu 0 and a finite position the message is well formed, as are the other two, so the
    // only ground for ignoring it is that a tablet sent it.
    Sync::MenuData menu = farMenu;
    menu.currentMenu = 0;
    menu.position = { 3.0f, 0.0f, 0.0f };
    // The copy swaps the infinite position for 4 m, which makes the pose a valid one.
    Sync::ObjectData shifted = object;
    shifted.position = { 4.0f, 0.0f, 0.0f };
    for (const auto& message : { Sync::AddMessageType(Type::CARPOS, Sync::getBytesFromData(moved)),
             Sync::AddMessageType(Type::MENU, Sync::getBytesFromData(menu)),
             Sync::AddMessageType(Type::OBJECT, Sync::getBytesFromData(shifted)) }) {
        tablet.relay->SendMessageToServer(message);
    }
    Step(4);
    EXPECT_EQ(host.car->Owner().GetTransform().LocalPosition(), engine::Vec3(0.0f)) << "a tablet does not move the headset's car";
    EXPECT_EQ(host.userUI->GetTransform().Position(), engine::Vec3(0.0f)) << "nor its menu";
    EXPECT_EQ(host.sync->syncObjects.at(0)->sceneObject->GetTransform().Position(), engine::Vec3(0.0f)) << "nor its mirrored objects";
}

// The host tells a joining tablet the configuration its car shows, whether
// chosen there or received from another device; one that has none tells
// nothing, so the tablet keeps its own choices.
struct HostConfiguration {
    // It becomes the suffix of the test's name, so it must be unique and made of letters and
    // digits, as GoogleTest requires.
    const char* name;
    // Runs on the host before its first frame and before a tablet exists.
    std::function<void(SyncDevice&)> configure;
    const char* paint; // nullptr: no configuration is sent
};

class SyncJoin : public SyncPair, public ::testing::WithParamInterface<HostConfiguration> { };

TEST_P(SyncJoin, ANewTabletGetsTheInitialStateAfterASecondAndTheHostsCarSpecsFiveSecondsLater)
{
    // The car is added to the host directly and not in the hook, which would run on the tablet
    // too.
    host.AddCar();
    host.sync->SetCurrentCarId(CatalogueCar);
    GetParam().configure(host);
    Connect();
    // Set after the connection but before the initial state is due, so the paint read at the end
    // shows whether the host's configuration replaced the tablet's or never came.
    Configure(*Tablet().configurator, "TABLET_PAINT", {}, "v1");
    // Steps frame by frame until a message of the type has been tallied, and returns the seconds
    // counted since the call, 0.02 per frame. A message already there gives 0, and one that does
    // not come within the limit gives -1.
    auto firstAt = [&](Type type, float limit) {
        for (float t = 0.0f; t < limit; t += 0.02f) {
            if (Count(TabletTally(), type) > 0) {
                return t;
            }
            Step(1);
        }
        return -1.0f;
    };
    const float car = firstAt(Type::CAR, 3.0f);
    EXPECT_NEAR(car, 1.0f, 0.1f) << "the car id comes a second after the connection";
    // The clock starts anew when the car id has arrived, so the 5 s below are measured from the
    // initial state and not from the connection. The limit of 8 s leaves three seconds to spare
    // before none is reported.
    const float config = firstAt(Type::CARCONFIG, 8.0f);
    // The tally has not been cleared since Connect, so the accessory count covers the whole wait,
    // with two more frames for messages still on their way.
    Step(2);
    EXPECT_EQ(Count(TabletTally(), Type::AXS), 2u) << "with one switch message per accessory";
    if (GetParam().paint) {
        EXPECT_NEAR(config, 5.0f, 0.1f) << "the configuration comes five seconds after the initial state";
        EXPECT_EQ(Tablet().configurator->currentDicoColor, GetParam().paint) << "the tablet takes the host's paint";
    } else {
        EXPECT_LT(config, 0.0f) << "no configuration comes";
        EXPECT_EQ(Tablet().configurator->currentDicoColor, "TABLET_PAINT") << "the tablet keeps its own choice";
    }
}

INSTANTIATE_TEST_SUITE_P(Host, SyncJoin,
    ::testing::Values(
        HostConfiguration { "ConfiguredOnTheHeadset",
            [](SyncDevice& h) {
                Configure(*h.configurator, "COPPER", { "PK1" }, "v2");
                h.sync->UpdateCarConfiguration();
            },
            "COPPER" },
        HostConfiguration { "ConfiguredByAnEarlierTablet",
            [](SyncDevice& h) {
                // The earlier tablet is played by calling the host's receiving method. The
                // configuration never passes through UpdateCarConfiguration here, so the host must
                // keep what it received in order to tell the next tablet.
                NetworkSyncData::CarCustomizeData data;
                data.versionID = "v3";
                data.colorMainId = "SAND";
                h.sync->ReceiveCarConfigurationData(data);
            },
            "SAND" },
        HostConfiguration { "NeverConfigured", [](SyncDevice&) {}, nullptr }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SyncPair, AHostWhoseRelayFailsLogsAndShowsItAndKeepsServingLan)
{
    auto service = std::make_shared<InProcessRelayService>();
    service->failAllocation = true;
    // The relay is set up before Connect, whose first steps start the host. Relay mode with the
    // dual transport on is what gives the host a LAN side to keep when the allocation fails.
    host.relay->networkMode = NetworkRelay::NetworkMode::Relay;
    host.relay->hostDualTransport = true;
    host.relay->relayService = service;
    auto& error = host.driver.world.CreateObject("Error");
    host.sync->errorUI = &error;
    Connect();
    EXPECT_TRUE(error.ActiveSelf()) << "the headset shows the relay failure";
    EXPECT_TRUE(host.Logged("[NetworkSync] Relay error on the headset")) << "and logs it";
    EXPECT_FALSE(host.Logged("[NetworkSync] Connection error, try")) << "the headset never retries as a tablet would";
    EXPECT_TRUE(Tablet().manager->IsConnectedClient()) << "a tablet still joins over LAN";
}

TEST(SyncLifeCycle, SixFailedConnectionsRetryAndTheSeventhShowsTheErrorAndGivesUp)
{
    SyncDevice tablet(nullptr, false);
    auto& error = tablet.driver.world.CreateObject("Error");
    tablet.sync->errorUI = &error;
    int lost = 0;
    tablet.sync->OnClientConnectionLost.Add([&] { ++lost; });
    tablet.driver.Step();
    // With no network manager every attempt fails at once, and the failure starts the next one.
    tablet.relay->_nm = {};
    tablet.relay->SetLanTarget("127.0.0.1", LanPort);
    // Starts the first attempt; the target has to be set before it.
    tablet.sync->ActivateRelayMode(true);
    // Three frames are enough for the whole series, because a failure leads to the next attempt at
    // once and no waiting time lies between them.
    tablet.driver.Step(3);
    // Seven failures are the first attempt and six retries: failures 1 to 6 each start another,
    // and the seventh ends the series.
    for (int attempt = 1; attempt <= 7; ++attempt) {
        EXPECT_TRUE(tablet.Logged("[NetworkSync] Connection error, try : " + std::to_string(attempt))) << "failure " << attempt << " is counted";
    }
    EXPECT_FALSE(tablet.Logged("[NetworkSync] Connection error, try : 8")) << "nothing is tried after the seventh failure";
    EXPECT_EQ(lost, 1) << "the seventh failure raises the lost connection once";
    EXPECT_TRUE(error.ActiveSelf()) << "and shows the error panel";
    EXPECT_EQ(tablet.sync->nbClientConnectionError, 0) << "the count starts again for the next choice";
}

TEST_F(SyncPair, AHeadsetChosenFromTheLanListJoinsWithoutAskingTheBackoffice)
{
    // Only the host is started, since the tablet must join through the headset list and not
    // through the fixture's own LAN launch.
    Connect(0);
    SyncDevice tablet(hub, false);
    // The list keeps a bare pointer to a local device, so the devices must not be stepped once
    // this test body has ended.
    devices.push_back(&tablet);
    tablet.driver.Step();
    HeadsetLinkInfo found;
    found.name = "Studio headset";
    // A headset without a link code: it announces its device id.
    found.deviceId = "HEADSET-SERIAL";
    found.isLocal = true;
    found.localIp = "127.0.0.1";
    found.localPort = LanPort;
    // The entry is put into the registry by hand, in place of one heard on the network.
    // HeadsetSelected then has to find it by the key made from the same data.
    tablet.sync->Registry()->UpsertLocalHeadset(found);
    tablet.sync->HeadsetSelected(HeadsetChoiceUI::RowKey(found));
    ASSERT_TRUE(StepUntil(devices, [&] { return tablet.manager->IsConnectedClient(); })) << "the tablet joins the headset at its LAN address";
    EXPECT_FALSE(tablet.Logged("[HeadsetRegistry]")) << "no backoffice request was made";

    // This second tablet gives the silence above its meaning: in the same set-up, a selection that
    // does go to the backoffice leaves a registry line in the log.
    SyncDevice other(hub, false);
    other.relay->clientAutoTransport = true;
    other.driver.Step();
    other.sync->HeadsetSelected("NOT-ON-LAN");
    EXPECT_TRUE(other.Logged("[HeadsetRegistry] No HTTP client")) << "a headset the LAN did not list is asked of the backoffice";
}

TEST(SyncLifeCycle, ABackofficeJoinCodeLogsTheLinkAndJoinsWhileAnEmptyOneShowsTheError)
{
    const struct {
        const char* relayCode;
        bool joins;
    } rows[] = { { "R-1", true }, { "", false } };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string("relay code '") + row.relayCode + "'");
        SyncDevice tablet(nullptr, false);
        auto& world = tablet.driver.world;
        // The recorder is installed before the Analytics component is created and before the first
        // frame. The world's service is typed as the sink, so the cast gets back the recorder and
        // its event list.
        auto& recorder = static_cast<AnalyticsRecorder&>(world.SetService<AnalyticsSink>(std::make_shared<AnalyticsRecorder>()));
        world.CreateObject("Analytics").AddComponent<Analytics>();
        auto& connecting = world.CreateObject("Connecting");
        auto& error = world.CreateObject("Error");
        // The error panel starts hidden and the connecting panel shown, so each check in the
        // failing row needs a real change: one has to appear and the other to go away.
        error.SetActive(false);
        tablet.sync->connectingUI = &connecting;
        tablet.sync->errorUI = &error;
        tablet.driver.Step();
        // Events from the first frame are dropped, so that the search below sees only what the
        // reply causes.
        recorder.events.clear();

        HeadsetLinkInfo reply;
        reply.linkCode = "H-42";
        reply.name = "Living room";
        reply.relayCode = row.relayCode;
        // The reply is raised on the registry directly, so no request is made and the test starts
        // where the answer arrives.
        tablet.sync->Registry()->onJoinCode.Invoke(reply);

        // The event is searched for as a whole, by name and parameters, so a link event with
        // another code would not count.
        const AnalyticsEvent link { "MRLinkConnection", { { "MRLinkHeadsetCode", std::string("H-42") } } };
        const bool logged = std::find(recorder.events.begin(), recorder.events.end(), link) != recorder.events.end();
        EXPECT_EQ(logged, row.joins) << "the link event, with the reply's link code, goes out exactly when a join is attempted";
        EXPECT_EQ(tablet.relay->codeToJoin, row.joins ? "R-1" : "") << "only a real join code is handed to the relay";
        if (!row.joins) {
            EXPECT_TRUE(error.ActiveSelf()) << "an empty join code is a connection error";
            EXPECT_FALSE(connecting.ActiveSelf()) << "with no connecting panel left waiting";
        }
    }
}
