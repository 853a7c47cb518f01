/*
 * Drives AppUIManager through simulated frames and checks its start-up waits, mode switches, car
 * loading, driver view, drive, trunk organiser and relay. Two fixtures build the scene around the
 * controller: the first covers start-up and modes, the second adds a spawner, cameras, windows and
 * a menu, so a car can be handed straight to InitCar or spawned through LoadCar. Both assign the
 * controller's references on an inactive host and activate it last. A test then calls the
 * controller, steps frames so that its waits advance, and reads object active states, camera
 * positions, the log, analytics events and the counters filled by listeners. Tests that spawn the
 * sample car skip when its bundle is not in the build folder.
 */
#include "AppManagerFixture.h"

#include "AppManagement/Analytics.h"
#include "AppManagement/AppUIManager.h"
#include "Vehicles/CarAnimated.h"
#include "Vehicles/CarConfigurator.h"
#include "Vehicles/CarConfiguratorManager.h"
#include "AppManagement/Utils/Application.h"
#include "Interaction/ARViewPositionningManager.h"
#include "Interaction/CameraViewPositionningManager.h"
#include "Interaction/ViewPositionningManager.h"
#include "UI/ARDisplayWindow.h"
#include "UI/CarIconUI.h"
#include "UI/MenuBase.h"
#include "UI/NotificationPopup.h"
#include "UI/USPMarker.h"
#include "UI/UspUI.h"
#include "Network/NetworkSync.h"
#include "Vehicles/CarsSpawner.h"
#include "Vehicles/ColorsDictionnary.h"

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/ScreenSize.h"
#include "engine/render/Camera.h"
#include "engine/render/StudioStage.h"
#include "engine/ui/Button.h"
#include "engine/ui/Switch.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

namespace {

// A showroom controller with its waiting panels, headset icons and content
// root, over an AppManager, Analytics and a paint dictionary.
struct ShowroomControllerFixture : AppManagerFixture {
    // These pointers refer to objects created in the test driver's world. The fixture borrows them
    // and deletes none of them.
    AppUIManager* ui { nullptr };
    ColorsDictionnary* colors { nullptr };
    engine::SceneObject* root { nullptr };
    engine::SceneObject* waitingTranslations { nullptr };
    engine::SceneObject* waitingColors { nullptr };
    engine::SceneObject* waitingCatalog { nullptr };
    engine::ui::Toggle* headsetIcon { nullptr };
    engine::ui::Button* resetPos { nullptr };

    // Every object the controller refers to is created before the controller itself, so its
    // activation at the end finds them in place.
    ShowroomControllerFixture()
    {
        d.world.CreateObject("Analytics").AddComponent<Analytics>();
        colors = &d.world.CreateObject("ColorsDictionnary").AddComponent<ColorsDictionnary>();
        root = &d.world.CreateObject("Root");
        waitingTranslations = &d.world.CreateObject("WaitingTranslations");
        waitingColors = &d.world.CreateObject("WaitingColors");
        waitingCatalog = &d.world.CreateObject("WaitingCatalog");
        headsetIcon = &d.world.CreateObject("HeadsetIcon").AddComponent<engine::ui::Toggle>();
        resetPos = &d.world.CreateObject("ResetPos").AddComponent<engine::ui::Button>();

        // Built inactive so that its references are set before its creation step.
        auto& host = d.world.CreateObject("Showroom");
        host.SetActive(false);
        ui = &host.AddComponent<AppUIManager>();
        ui->rootSceneObject = root;
        ui->waitingTranslationsUI = waitingTranslations;
        ui->waitingColorsUI = waitingColors;
        ui->waitingCatalogUI = waitingCatalog;
        ui->headsetIcon = headsetIcon;
        ui->resetPosIcon = resetPos;
        host.SetActive(true);
    }

    // Keeps the order in which the events were recorded, repeats included, so positions in the
    // result tell which event came first.
    std::vector<std::string> EventNames() const
    {
        std::vector<std::string> names;
        for (auto& e : analytics->events) {
            names.push_back(e.name);
        }
        return names;
    }

    // Reads the events again on each call, so it sees what was logged up to that moment. The whole
    // name must match.
    bool HasEvent(const std::string& name) const
    {
        auto names = EventNames();
        return std::find(names.begin(), names.end(), name) != names.end();
    }
};

using Mode = AppUIManager::AppARMode;

}

TEST_F(ShowroomControllerFixture, StartWaitsForEachDocumentInTurnThenAsksForTheLanguage)
{
    // No document has been delivered yet, so these frames can only bring the start-up to its first
    // wait.
    d.Step(3);
    EXPECT_TRUE(waitingTranslations->ActiveSelf()) << "the translations panel shows first";
    EXPECT_FALSE(waitingColors->ActiveSelf());
    EXPECT_FALSE(waitingCatalog->ActiveSelf());

    // Paints and catalogue arriving first change nothing: the stages are taken in order.
    app->SetColors("{}");
    // The flag is raised by hand, so the paint stage sees a finished import whatever the text
    // passed above contains.
    colors->colorsImported = true;
    d.Step(3);
    EXPECT_TRUE(waitingTranslations->ActiveSelf()) << "still waiting for the translations";
    EXPECT_FALSE(HasEvent("ColorsLoaded"));

    app->SetTranslations("");
    // Half a second outlasts the 0.2 s pause, so both the translations stage and the already
    // satisfied paint stage are over and the start-up stands at the catalogue.
    d.StepSeconds(0.5f);
    EXPECT_FALSE(waitingTranslations->ActiveSelf());
    EXPECT_FALSE(waitingColors->ActiveSelf()) << "the paints were imported already, after the 0.2 s pause";
    EXPECT_TRUE(waitingCatalog->ActiveSelf()) << "the catalogue panel shows last";

    // The root is hidden by hand here, so finding it active at the end proves that the controller
    // showed it.
    root->SetActive(false);
    app->SetCountries({ Country("FRANCE") });
    d.Step(2);
    EXPECT_FALSE(waitingCatalog->ActiveSelf());
    auto names = EventNames();
    // Gives the position of the first event with that name. A missing name gives names.size(),
    // which would let a "comes before" check pass for a later event that was not logged, so the
    // presence of the three events is asserted first.
    auto at = [&](const std::string& n) { return std::find(names.begin(), names.end(), n) - names.begin(); };
    ASSERT_TRUE(HasEvent("TranslationsLoaded") && HasEvent("ColorsLoaded") && HasEvent("CatalogLoaded")) << "one timing event per stage";
    EXPECT_LT(at("TranslationsLoaded"), at("ColorsLoaded"));
    EXPECT_LT(at("ColorsLoaded"), at("CatalogLoaded"));
    EXPECT_TRUE(root->ActiveSelf()) << "the first run shows the root for the language screen";
    EXPECT_FALSE(Logged("[AppUIManager] Language choosen")) << "no choice is stored yet";
}

TEST_F(ShowroomControllerFixture, AStoredChoiceStartsTheShowroomInTheStudio)
{
    // The stored preference and the flag on the application state are made to agree before the
    // first frame, because the start-up runs as soon as frames are stepped.
    Prefs().SetInt("LanguageChoosen", 1);
    app->isLanguageChoosen = true;
    std::vector<std::pair<Mode, Mode>> seen;
    // Each pair holds the controller's mode at the moment of the call and the mode passed to the
    // listener. Comparing them tells whether listeners run before or after ui->mode changes.
    ui->onAppModeChanged.Add([&](Mode m) { seen.emplace_back(ui->mode, m); });

    app->SetTranslations("");
    app->SetColors("{}");
    colors->colorsImported = true;
    app->SetCountries({ Country("FRANCE") });
    // The three documents are already there, so one run of 0.5 s carries the start-up through its
    // stages and the 0.2 s pause.
    d.StepSeconds(0.5f);

    EXPECT_TRUE(Logged("[AppUIManager] Language choosen"));
    // The controller is already in CarDisplay3D, and an unforced switch to the current mode raises
    // no event. One recorded switch therefore shows that the start-up used the forced form.
    ASSERT_EQ(seen.size(), 1u) << "the current mode is applied again, forced";
    EXPECT_EQ(seen[0].second, Mode::CarDisplay3D);
    EXPECT_TRUE(Logged("[AppUIManager] App Mode switched : CarDisplay3D"));
    EXPECT_FLOAT_EQ(root->GetTransform().LocalScale().x, 0.25f) << "the studio shows the content at its 3D scale";
}

TEST_F(ShowroomControllerFixture, ModeSwitchesFollowTheirRules)
{
    d.Step();
    std::vector<std::pair<Mode, Mode>> seen;
    ui->onAppModeChanged.Add([&](Mode m) { seen.emplace_back(ui->mode, m); });

    // CarDisplay3D is the mode the controller starts in, and the second argument says whether to
    // apply a mode that is already current.
    ui->ChangeMode(Mode::CarDisplay3D, false);
    EXPECT_TRUE(seen.empty()) << "an unforced switch to the current mode does nothing";
    EXPECT_FALSE(Logged("App Mode switched"));

    // The overload taking a string looks for an enumerator with exactly that name. When none
    // matches it logs the name and leaves the mode alone, without notifying listeners.
    ui->ChangeMode("Driving");
    EXPECT_TRUE(Logged("[AppUIManager] Can't find enum to display : Driving")) << "the member is CarDriving";
    EXPECT_TRUE(seen.empty());

    ui->ChangeMode("CarDriving");
    ASSERT_EQ(seen.size(), 1u);
    // The first half of the pair is still CarDisplay3D, so the event is raised before ui->mode is
    // assigned. A listener that needs the new mode must use its argument.
    EXPECT_EQ(seen[0], std::make_pair(Mode::CarDisplay3D, Mode::CarDriving)) << "listeners see the mode being left";
    EXPECT_EQ(ui->oldDisplayMode, Mode::CarDisplay3D);
    EXPECT_TRUE(HasEvent("CarAnimation")) << "driving is logged as a car animation";

    ui->SwitchMode();
    EXPECT_EQ(ui->mode, Mode::CarDriving) << "the 3D/AR toggle is ignored while driving";

    // The drive was entered from CarDisplay3D, so that is the mode restored. Once out of the
    // drive, the next SwitchMode is obeyed and goes to AR.
    ui->RestoreDisplayMode();
    EXPECT_EQ(ui->mode, Mode::CarDisplay3D);
    ui->SwitchMode();
    EXPECT_EQ(ui->mode, Mode::CarDisplayAR);
}

TEST_F(ShowroomControllerFixture, LeavingTheDriveGivesTheCarBackItsPose)
{
    d.Step();
    auto& carObject = d.world.CreateObject("car");
    carObject.SetParent(root);
    auto& car = carObject.AddComponent<CarAnimated>();
    // Assigned directly instead of through InitCar, so none of the set-up of a new car runs and
    // the test deals with the pose alone.
    ui->currentCar = &car;
    ui->ChangeMode(Mode::CarDriving, false);
    // Written after the switch to driving, so it replaces any pose taken on entry. The car is then
    // moved to (50, 0, 80), far from the saved (1, 0, 2), which makes the restore visible.
    ui->carPoseBeforeDrive.position = { 1.0f, 0.0f, 2.0f };
    carObject.GetTransform().SetLocalPosition({ 50.0f, 0.0f, 80.0f });

    ui->ChangeMode(Mode::CarDisplay3D, false);
    EXPECT_EQ(carObject.GetTransform().LocalPosition(), engine::Vec3(1.0f, 0.0f, 2.0f)) << "the pose from before the drive";

    // Into AR from the drive: the content root gets back the state the AR view saved.
    auto& views = d.world.CreateObject("Views");
    auto& ar = views.AddComponent<ARViewPositionningManager>();
    views.AddComponent<ViewPositionningManager>().arViewPositionningManager = &ar;
    // Distinct scales tell the sources apart: 0.5 is the scale saved by SaveRootState, and 3.0 is
    // what the root has during the drive. Reading 0.5 after the switch to AR means the saved state
    // was put back.
    root->GetTransform().SetLocalScale(engine::Vec3(0.5f));
    ar.SaveRootState();
    ui->ChangeMode(Mode::CarDriving, false);
    root->GetTransform().SetLocalScale(engine::Vec3(3.0f));
    ui->ChangeMode(Mode::CarDisplayAR, false);
    EXPECT_FLOAT_EQ(root->GetTransform().LocalScale().x, 0.5f) << "the root state from before the drive";
}

TEST_F(ShowroomControllerFixture, RelayModeDropsTheLocalCarAndShowsTheResetButton)
{
    // The id is stored before the first frame, so the controller's start-up has it at hand when it
    // decides whether to show the icon.
    app->AddMRHeadsetIDs("h1");
    d.Step();
    EXPECT_TRUE(headsetIcon->Owner().ActiveSelf()) << "a stored headset id shows the headset icon";
    EXPECT_FALSE(resetPos->Owner().ActiveSelf()) << "the reset-position button belongs to the relay mode";

    auto& carObject = d.world.CreateObject("car");
    auto& car = carObject.AddComponent<CarAnimated>();
    // The car is made current in both the controller and the application state, the same pair of
    // references that a normal load leaves behind.
    ui->currentCar = &car;
    app->currentCar = &car;
    ui->ChangeMode(Mode::RelayMR, false);
    d.Step();
    EXPECT_EQ(ui->currentCar.Get(), nullptr) << "the headset shows the car, the tablet mirrors it";
    EXPECT_EQ(d.world.FindObject("car", true), nullptr);
    EXPECT_TRUE(app->isMRLinkActive);
    EXPECT_TRUE(resetPos->Owner().ActiveSelf());
    EXPECT_TRUE(headsetIcon->IsOn()) << "the headset icon shows the link";
    EXPECT_FLOAT_EQ(root->GetTransform().LocalScale().x, 1.0f) << "the relay shows the car at real size";

    // No frame is stepped between the removal and the check, so the icon has to react within the
    // call and not at a later update.
    app->RemoveMRHeadsetID("h1");
    EXPECT_FALSE(headsetIcon->Owner().ActiveSelf()) << "the icon follows the stored ids";
}

TEST(ShowroomControllerVersion, TextTellsDevelopmentBuilds)
{
    // With an application version of 1.2, for example, the first pass expects "v1.2" and the
    // second "v1.2(beta)".
    for (bool dev : { false, true }) {
        // Each pass gets its own world, destroyed at the end of the loop body, so the AppManager
        // of one build kind cannot be found by the controller of the other.
        engine::TestDriver d;
        auto& app = d.world.CreateObject("AppManager").AddComponent<AppManager>();
        app.isDevBuild = dev;
        auto& label = d.world.CreateObject("Version").AddComponent<engine::ui::Text>();
        auto& host = d.world.CreateObject("Showroom");
        host.SetActive(false);
        // Just the label is assigned; the remaining references stay unset, and the controller
        // still has to start and write the version.
        host.AddComponent<AppUIManager>().versionUI = &label;
        host.SetActive(true);
        d.Step();
        EXPECT_EQ(label.text, "v" + Utils::Application::GetAppVersion() + (dev ? "(beta)" : "")) << "dev=" << dev;
    }
}

TEST(ShowroomControllerAlone, OpensTheFirstSceneWithoutTheApplicationState)
{
    engine::TestDriver d;
    bool loaded = false;
    // The scene's loader does nothing but raise the flag, so a request for scene 0 can be observed
    // without building a scene.
    d.world.Scenes().Register(0, "Splash", [&](engine::Scene&) { loaded = true; });
    // The world holds no AppManager here, so the start-up finds no application state and has to
    // fall back on loading scene 0. Two frames leave room for that load to run.
    d.world.CreateObject("Showroom").AddComponent<AppUIManager>();
    d.Step(2);
    EXPECT_TRUE(loaded) << "the app always starts from its first scene";
}

// Car handling.

namespace {

namespace fs = std::filesystem;

// The same string serves as car id, catalogue entry and file name of the model bundle, so the
// three must stay equal.
const std::string Aster = "Vordi_Aster_2025";

// The path is built from a compile-time definition of the build folder. The folder may not exist,
// which is why each test that needs it checks for the file and skips.
fs::path SampleCars() { return fs::path(VORDI_BINARY_DIR) / "content/sample/bundlesv8/Android/cars"; }

// A main menu that records what the controller asks of it; it reports open
// until the test says its closing animation ended.
class RecordingMenu : public MenuBase {
public:
    void ReorganizeItems() override { ++reorganized; }
    // The base method is still called, because a test reads the active state of the menu's object
    // after the controller hides it.
    void Display(bool display) override
    {
        MenuBase::Display(display);
        displayed.push_back(display);
    }
    // Counts the request without changing the open flag, so a controller that polls IsOpen keeps
    // waiting until the test lowers the flag itself.
    void Close() override { ++closed; }
    bool IsOpen() const override { return open; }

    int reorganized { 0 };
    int closed { 0 };
    bool open { true };
    std::vector<bool> displayed;
};

// Door layers 1 to 5 with the model's states, plus "Opening", a door caught
// mid-move: it leaves for "Open" on the open trigger, so a trigger fired at
// it by mistake shows.
std::shared_ptr<engine::AnimatorController> DoorController()
{
    auto controller = std::make_shared<engine::AnimatorController>();
    // The base layer takes index 0, which puts the doors at the indices the tests use: 1 front
    // left, 2 front right, 3 rear left, 4 rear right, 5 trunk.
    controller->AddLayer("Base").AddState("Idle");
    const char* doors[][2] = { { "OpenFLDoor", "CloseFLDoor" }, { "OpenFRDoor", "CloseFRDoor" }, { "OpenRLDoor", "CloseRLDoor" },
        { "OpenRRDoor", "CloseRRDoor" }, { "OpenTrunk", "CloseTrunk" } };
    for (auto& [open, close] : doors) {
        // The open trigger's name doubles as the layer's name. The tests address layers by index,
        // so the order of the table above matters.
        auto& layer = controller->AddLayer(open);
        // The door test counts on a layer that nothing has played being in "Wait", the first state
        // added.
        for (const char* state : { "Wait", "Open", "Close", "Opening" }) {
            layer.AddState(state);
        }
        layer.AddTransition("Wait", "Open", open);
        layer.AddTransition("Close", "Open", open);
        layer.AddTransition("Opening", "Open", open);
        // The close trigger leads out of "Open" and out of no other state, so it cannot move a
        // door that is waiting, closed or mid-move.
        layer.AddTransition("Open", "Close", close);
        controller->AddParameter(open, engine::AnimatorController::ParameterType::Trigger);
        controller->AddParameter(close, engine::AnimatorController::ParameterType::Trigger);
    }
    return controller;
}

// A showroom controller with a car spawner under the content root, the car
// view's window and menu, the driver-view switch and popups, the studio and
// driving cameras and the view positioning manager.
struct CarDisplayFixture : AppManagerFixture {
    AppUIManager* ui { nullptr };
    CarsSpawner* spawner { nullptr };
    engine::SceneObject* root { nullptr };
    engine::SceneObject* topButtons { nullptr };
    engine::SceneObject* popupTesselo { nullptr };
    engine::SceneObject* popupQuillop { nullptr };
    engine::SceneObject* quitPopup { nullptr };
    engine::SceneObject* drivingIcon { nullptr };
    ARDisplayWindow* carDisplay { nullptr };
    ARDisplayWindow* carControls { nullptr };
    RecordingMenu* menu { nullptr };
    engine::ui::Switch* viewSwitch { nullptr };
    engine::ui::Button* doorsButton { nullptr };
    engine::ui::Toggle* headsetIcon { nullptr };
    engine::ui::Button* resetPos { nullptr };
    engine::Camera* studioCamera { nullptr };
    engine::Camera* drivingCamera { nullptr };
    // Holds one entry for each answer of the spawner, with null for a failed load. Its size
    // therefore counts finished loads, whether they succeeded or not, and RunLoad relies on that.
    std::vector<CarAnimated*> spawned;
    // Counts how often the car view's window showed, whatever asked for it. displayedEvents counts
    // the controller's own onCarDisplayed event, so the two can differ.
    int shows { 0 };
    int displayedEvents { 0 };

    // This is a layer index. The controller is given the matching mask, and objects are then
    // expected to carry the index.
    static constexpr int CarLayer = 9;

    CarDisplayFixture()
    {
        d.world.GetLog().SetCapture(true);
        d.world.GetLog().SetEchoToStderr(false);
        d.world.CreateObject("Analytics").AddComponent<Analytics>();
        d.world.CreateObject("ColorsDictionnary").AddComponent<ColorsDictionnary>();
        root = &d.world.CreateObject("Root");
        spawner = &d.world.CreateObject("CarsSpawner").AddComponent<CarsSpawner>();
        spawner->parent = root;
        spawner->carSpawned.Add([this](CarAnimated* car) { spawned.push_back(car); });
        topButtons = &d.world.CreateObject("TopButtons");
        popupTesselo = &d.world.CreateObject("PopupTesselo");
        popupQuillop = &d.world.CreateObject("PopupQuillop");
        quitPopup = &d.world.CreateObject("QuitDriverViewPopup");
        drivingIcon = &d.world.CreateObject("DrivingIcon");
        carDisplay = &d.world.CreateObject("CarDisplay").AddComponent<ARDisplayWindow>();
        // This listener is in place before the controller is activated, so a show during start-up
        // counts too. Tests that need an exact number reset the counter or compare with an earlier
        // value.
        carDisplay->onDisplayShow.Add([this] { ++shows; });
        carControls = &d.world.CreateObject("CarControls").AddComponent<ARDisplayWindow>();
        menu = &d.world.CreateObject("MainMenu").AddComponent<RecordingMenu>();
        viewSwitch = &d.world.CreateObject("ViewSwitch").AddComponent<engine::ui::Switch>();
        doorsButton = &d.world.CreateObject("DoorsButton").AddComponent<engine::ui::Button>();
        headsetIcon = &d.world.CreateObject("HeadsetIcon").AddComponent<engine::ui::Toggle>();
        resetPos = &d.world.CreateObject("ResetPos").AddComponent<engine::ui::Button>();
        studioCamera = &d.world.CreateObject("StudioCamera").AddComponent<engine::Camera>();
        // Placed away from the origin and from the car's seat, trunk and chase points, so a jump
        // or a return of the camera can be measured.
        studioCamera->GetTransform().SetPosition({ 0.0f, 1.0f, -5.0f });
        drivingCamera = &d.world.CreateObject("DrivingCamera").AddComponent<engine::Camera>();

        auto& views = d.world.CreateObject("Views");
        auto& studioViews = views.AddComponent<CameraViewPositionningManager>();
        studioViews.cameraObj = &studioCamera->Owner();
        auto& arViews = views.AddComponent<ARViewPositionningManager>();
        auto& facade = views.AddComponent<ViewPositionningManager>();
        // The facade reaches the studio and AR managers through these two pointers, so both
        // components are added before it is wired.
        facade.cameraViewPositionningManager = &studioViews;
        facade.arViewPositionningManager = &arViews;

        // Built inactive so that its references are set before its creation step.
        auto& host = d.world.CreateObject("Showroom");
        host.SetActive(false);
        ui = &host.AddComponent<AppUIManager>();
        ui->carSpawner = spawner;
        ui->rootSceneObject = root;
        // The controller takes a bit mask: 1 << 9 is 512. It has to turn that back into index 9
        // before assigning it to a car's body.
        ui->carLayer = 1 << CarLayer;
        ui->topButtons = topButtons;
        ui->popupTesselo = popupTesselo;
        ui->popupQuillop = popupQuillop;
        ui->quitDriverViewPopup = quitPopup;
        ui->drivingIcon = drivingIcon;
        ui->carDisplay = carDisplay;
        ui->carControls = carControls;
        ui->mainMenu = menu;
        ui->viewSwitch = viewSwitch;
        ui->doorsButton = doorsButton;
        ui->headsetIcon = headsetIcon;
        ui->resetPosIcon = resetPos;
        ui->view3DCamera = studioCamera;
        ui->drivingCamera = drivingCamera;
        host.SetActive(true);
        ui->onCarDisplayed.Add([this] { ++displayedEvents; });
        d.Step();
        // The studio camera stands for the user's eye by default. A test of the AR view puts
        // another object here to move the eye on its own.
        app->userCam = &studioCamera->Owner();
    }

    // A car built in place, as a spawned one arrives: inactive under the
    // root, with a driver seat, a trunk view, a chase point and a body whose
    // child must follow its layer; doors on request.
    CarAnimated& HandCar(const std::string& carId, bool seat = true, bool doors = false)
    {
        auto& object = d.world.CreateObject(carId);
        object.SetParent(root);
        // Deactivated before the component is added, so the car's references can be filled in
        // before it is activated. Showing the car is left to the controller, which is what several
        // tests check.
        object.SetActive(false);
        auto& car = object.AddComponent<CarAnimated>();
        car.carId = carId;
        auto& body = d.world.CreateObject("Body");
        body.SetParent(&object);
        d.world.CreateObject("Door").SetParent(&body);
        car.carBody = &body;
        if (seat) {
            auto& driver = d.world.CreateObject("Seat");
            driver.SetParent(&object);
            // This position is local to the car, so the root's scale applies to it: at a root
            // scale of 0.25, with root and car at height 0, the seat's 1.1 becomes 0.275 in the
            // world. Tests therefore compare the camera with the seat's world position and not
            // with these numbers.
            driver.GetTransform().SetLocalPosition({ -0.4f, 1.1f, 0.2f });
            car.driverView = &driver;
        }
        auto& trunk = d.world.CreateObject("Trunk");
        trunk.SetParent(&object);
        trunk.GetTransform().SetLocalPosition({ 0.0f, 1.3f, -3.0f });
        car.trunkView = &trunk;
        auto& chase = d.world.CreateObject("Chase");
        chase.SetParent(&object);
        chase.GetTransform().SetLocalPosition({ 0.0f, 2.0f, -6.0f });
        car.chaseCamPos = &chase;
        // Without doors the car has no animator at all, and bodyAnimator stays null. The
        // controller uses that to decide whether the doors button can be pressed.
        if (doors) {
            auto& animator = object.AddComponent<engine::Animator>();
            animator.SetController(DoorController());
            car.bodyAnimator = &animator;
        }
        return car;
    }

    // Puts the sample car's model and texture bundles where a download leaves them.
    void InstallSample(const std::string& carId)
    {
        // Cars loaded from a bundle go through this registration. HandCar adds the component
        // directly and does not need it.
        CarAnimated::Register(d.world);
        // Two files make up a car: for the sample they are "Vordi_Aster_2025" and
        // "Vordi_Aster_2025_textures", both without an extension.
        for (const std::string& name : { carId, carId + "_textures" }) {
            auto to = app->BundlesFolder() / "cars" / name;
            fs::create_directories(to.parent_path());
            // The parent folder has to exist first, as copy_file does not create it. Without the
            // overwrite option the copy would throw if the file were already there.
            fs::copy_file(SampleCars() / name, to, fs::copy_options::overwrite_existing);
        }
    }

    // Steps frames, a little apart so that the loader's worker delivers, until the predicate holds.
    bool RunUntil(const std::function<bool()>& done) { return d.StepUntilWithin(done, std::chrono::seconds(30)); }
    // The argument is the total number of answers since the fixture was built, not the number of
    // new ones. The wait also lasts until the spawner's routine has ended, so checks made
    // afterwards do not run in the middle of a load. Returns false if 30 s pass first.
    bool RunLoad(size_t loads)
    {
        return RunUntil([&] { return spawned.size() >= loads && !spawner->loadingRoutine.IsRunning(); });
    }

    // Searches from the newest event backwards and gives null when the name was not logged. The
    // pointer leads into the event list, so it should be used before further events are logged.
    const AnalyticsEvent* LastEvent(const std::string& name) const
    {
        for (auto it = analytics->events.rbegin(); it != analytics->events.rend(); ++it) {
            if (it->name == name) {
                return &*it;
            }
        }
        return nullptr;
    }
    engine::Vec3 CameraPosition() const { return studioCamera->GetTransform().Position(); }
};

// Compares by distance, so one tolerance covers the three axes together. A failure is reported at
// the line inside this helper and not at the caller's, which makes the description in "what" the
// way to find the check.
void ExpectNear(engine::Vec3 a, engine::Vec3 b, const std::string& what, float tolerance = 1e-3f)
{
    EXPECT_LT(glm::length(a - b), tolerance) << what << ": (" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", "
                                             << b.y << ", " << b.z << ")";
}

}

TEST_F(CarDisplayFixture, LoadCarSpawnsTheSampleCarAndSetsItUp)
{
    if (!fs::exists(SampleCars() / Aster)) {
        GTEST_SKIP() << "no sample cars in this build (target vordi-sample-cars)";
    }
    auto entry = Car(Aster, "Vordi Aster");
    entry.definition = "Executive";
    UseCatalogue({ Country("FRANCE", { entry }) }, "FRANCE");
    InstallSample(Aster);

    ui->LoadCar(Aster);
    // An answer is not yet a success: a failed load also counts here, so the entry itself is
    // checked for null next.
    ASSERT_TRUE(RunLoad(1)) << "the spawner answers";
    ASSERT_NE(spawned[0], nullptr) << "the sample car spawns";
    auto* car = ui->currentCar.Get();
    ASSERT_EQ(car, spawned[0]) << "the spawned car becomes the showroom's car";
    EXPECT_EQ(app->currentCar.Get(), car) << "and the application state's";
    EXPECT_EQ(car->Owner().Parent(), root) << "the car lands under the content root";
    EXPECT_TRUE(car->Owner().ActiveSelf()) << "a car without configurator is shown at once";
    EXPECT_EQ(car->carName, "Vordi Aster") << "the catalogue names the car";
    EXPECT_EQ(car->carDefinition, "Executive");
    auto* logged = LastEvent("Car");
    ASSERT_NE(logged, nullptr) << "the car is logged to analytics";
    ASSERT_FALSE(logged->params.empty());
    EXPECT_EQ(std::get<std::string>(logged->params[0].value), Aster) << "with its id";
    EXPECT_EQ(displayedEvents, 1) << "the car is displayed once with its menus";
    // A lower bound is used because the window may also have shown during the fixture's start-up,
    // which this counter includes.
    EXPECT_GE(shows, 1) << "the car view's window shows";
    EXPECT_TRUE(topButtons->ActiveSelf()) << "the lateral buttons show with the car";
    EXPECT_EQ(menu->reorganized, 1) << "the main menu reorganises for the car";
    EXPECT_TRUE(viewSwitch->interactable) << "the sample car has a driver seat";
    EXPECT_TRUE(doorsButton->interactable) << "the sample car has a body animator";
    EXPECT_TRUE(drivingIcon->ActiveSelf()) << "the sample car is drivable: its drive entry shows";
    auto* body = car->carBody.Get();
    ASSERT_NE(body, nullptr);
    // The expected value is the index 9, not the mask 512 that was given to the controller.
    EXPECT_EQ(body->Layer(), CarLayer) << "the body goes on the car layer";
    for (auto* child : body->ChildrenSnapshot()) {
        EXPECT_EQ(child->Layer(), CarLayer) << "and so does every part of it: " << child->Name();
    }

    // The same car again: shown again, not reloaded.
    ui->LoadCar(Aster);
    // RunLoad would be satisfied at once by the first answer, so plain frames are stepped instead.
    // They give a mistaken second load the chance to start before the checks.
    d.Step(3);
    EXPECT_EQ(spawned.size(), 1u) << "the current car is not spawned again";
    EXPECT_FALSE(spawner->isLoading);
    EXPECT_EQ(ui->currentCar.Get(), car) << "the same car stays";
    EXPECT_EQ(displayedEvents, 2) << "the car view is displayed again, once";
}

TEST_F(CarDisplayFixture, TheStudioFramesTheWholeCarOnAPortraitScreen)
{
    if (!fs::exists(SampleCars() / Aster)) {
        GTEST_SKIP() << "no sample cars in this build (target vordi-sample-cars)";
    }
    // Set before the first framing, since the shape of the screen decides how far back the camera
    // must stand. At 540 by 1170 the width is under half the height, which makes the car's width
    // and length the hard part to fit.
    engine::ScreenSize::Of(d.world).size = { 540.0f, 1170.0f };
    // Framed on a guess smaller than the real car, as a scene sets it up.
    auto& framing = studioCamera->Owner().AddComponent<engine::StudioFraming>();
    // The second vector holds half-sizes, so this guess is 1.6 wide, 1.2 high and 3.2 long,
    // standing on the floor from height 0 to 1.2.
    framing.box = engine::Bounds { { 0.0f, 0.6f, 0.0f }, { 0.8f, 0.6f, 1.6f } };
    framing.Frame();
    UseCatalogue({ Country("FRANCE", { Car(Aster, "Vordi Aster") }) }, "FRANCE");
    InstallSample(Aster);

    ui->LoadCar(Aster);
    ASSERT_TRUE(RunLoad(1));
    auto* car = ui->currentCar.Get();
    ASSERT_NE(car, nullptr) << "the sample car spawns";
    // The extra frame lets the framing settle on the loaded car before its corners are projected.
    d.Step();
    auto box = engine::StudioStage::ModelBounds(car->Owner(), "Shadow");
    ASSERT_TRUE(box.has_value());
    for (int corner = 0; corner < 8; ++corner) {
        // The three low bits of the counter choose the sign on x, y and z. Corner 5, binary 101,
        // is at +x, -y, +z, and 0 to 7 visits the eight corners once each.
        const engine::Vec3 p = box->center
            + engine::Vec3 { (corner & 1) ? box->extents.x : -box->extents.x, (corner & 2) ? box->extents.y : -box->extents.y,
                  (corner & 4) ? box->extents.z : -box->extents.z };
        const engine::Vec3 v = studioCamera->WorldToViewportPoint(p);
        // Viewport coordinates run from 0 to 1 across the screen. The depth must be positive as
        // well, because a point behind the camera can also project into that range.
        EXPECT_TRUE(v.x >= 0.0f && v.x <= 1.0f && v.y >= 0.0f && v.y <= 1.0f && v.z > 0.0f)
            << "corner " << corner << " of the car is in view: (" << v.x << ", " << v.y << ")";
    }
}

TEST_F(CarDisplayFixture, TheCarViewWaitsForACar)
{
    // Hiding the window and clearing the counter sets aside whatever start-up did, so a later show
    // can come from the mode switches alone.
    carDisplay->HideInstantaneous();
    shows = 0;
    for (auto mode : { AppUIManager::CarDisplay3D, AppUIManager::CarDisplayAR }) {
        // Forced, because the controller is already in CarDisplay3D and would ignore an unforced
        // switch to it.
        ui->ChangeMode(mode, true);
        d.StepSeconds(0.5f);
        EXPECT_FALSE(carDisplay->Owner().ActiveSelf()) << AppUIManager::ModeName(mode) << ": without a car its buttons are neither shown nor tappable";
    }
    EXPECT_EQ(shows, 0) << "the car view is not shown before a car exists";

    auto& car = HandCar("Vordi_Pico_2025");
    ui->InitCar(&car);
    ui->ChangeMode(AppUIManager::CarDisplay3D, true);
    d.StepSeconds(0.5f);
    EXPECT_TRUE(carDisplay->Owner().ActiveSelf()) << "with a car the view shows";
}

TEST_F(CarDisplayFixture, TheCarLeavesWithItsViewAndComesBackWithIt)
{
    auto& car = HandCar("Vordi_Pico_2025");
    ui->InitCar(&car);
    // The menu already counts as closed, so CloseVisualization has nothing to wait for and two
    // frames are enough.
    menu->open = false;
    ASSERT_TRUE(car.Owner().ActiveSelf()) << "the car is shown in its view";

    ui->CloseVisualization();
    d.Step(2);
    EXPECT_FALSE(car.Owner().ActiveSelf()) << "back in the catalogue, the car is not drawn behind it";
    EXPECT_EQ(ui->currentCar.Get(), &car) << "the car stays current, ready to be shown again";

    // The id matches the car that is still current, so no spawn is needed. No bundle was installed
    // for it either: a real reload would fail and leave no car at all.
    ui->LoadCar("Vordi_Pico_2025");
    d.Step();
    EXPECT_TRUE(car.Owner().ActiveSelf()) << "opening the same car again shows it";
}

TEST_F(CarDisplayFixture, AFailedSpawnLeavesNoCarAndSaysSo)
{
    auto& popupObject = d.world.CreateObject("Notification");
    popupObject.SetActive(false);
    auto& popup = popupObject.AddComponent<NotificationPopup>();
    popup.messageUI = &d.world.CreateObject("Message").AddComponent<engine::ui::Text>();
    ui->notificationPopup = &popup;
    // A car is current before the failing load, so the null checks below show that it was dropped
    // and not merely that none was ever set.
    auto& old = HandCar("Vordi_Pico_2025");
    ui->InitCar(&old);
    // Setting up the old car may already have logged a "Car" event and displayed it, so the checks
    // compare with these starting values instead of zero.
    int carEvents = static_cast<int>(std::count_if(analytics->events.begin(), analytics->events.end(), [](auto& e) { return e.name == "Car"; }));
    int displayed = displayedEvents;

    ui->LoadCar("Vordi_Missing_2025"); // no bundle on the device
    // The old car was handed over without the spawner, so the failed load is its first answer.
    ASSERT_TRUE(RunLoad(1));
    EXPECT_EQ(spawned[0], nullptr) << "the spawner reports the failure";
    EXPECT_EQ(ui->currentCar.Get(), nullptr) << "no car is current after a failed load";
    EXPECT_EQ(app->currentCar.Get(), nullptr) << "the application state forgets the car too";
    EXPECT_EQ(std::count_if(analytics->events.begin(), analytics->events.end(), [](auto& e) { return e.name == "Car"; }), carEvents)
        << "no car is logged";
    EXPECT_EQ(displayedEvents, displayed) << "nothing is displayed";
    EXPECT_TRUE(popupObject.ActiveSelf()) << "the user is told the car did not open";
    // Compared through the same translation key, so the check holds whatever text that key
    // currently gives.
    EXPECT_EQ(popup.messageUI->GetText(), TranslationManager::Translate("[CAR_OPEN_FAILED]")) << "with the reason";
}

TEST_F(CarDisplayFixture, CarPopupsFollowTheCarId)
{
    struct Case {
        const char* carId;
        bool tesselo;
    };
    // The order matters: the first case leaves the Tesselo popup showing, so the two that follow
    // also prove that InitCar hides it again for another car.
    for (auto c : { Case { "tesselo", true }, Case { "quillop", false }, Case { "Vordi_Aster_2025", false } }) {
        // Shown before each pass, so finding it hidden proves that InitCar hid it.
        popupQuillop->SetActive(true);
        ui->InitCar(&HandCar(c.carId));
        EXPECT_EQ(popupTesselo->ActiveSelf(), c.tesselo) << c.carId << ": the Tesselo popup shows for that car only";
        EXPECT_FALSE(popupQuillop->ActiveSelf()) << c.carId << ": the Quillop popup belongs to the headset role";
    }
}

TEST_F(CarDisplayFixture, TheShadowGivesWayToDepthOcclusion)
{
    for (bool depth : { false, true }) {
        app->SetDepthActivated(depth);
        auto& car = HandCar("Vordi_Pico_2025");
        auto& shadow = d.world.CreateObject("Shadow");
        shadow.SetParent(&car.Owner());
        // The shadow starts in the opposite of its expected state: hidden when depth is off, shown
        // when it is on. Both passes therefore need InitCar to change it.
        shadow.SetActive(depth);
        car.shadow = &shadow;
        ui->InitCar(&car);
        EXPECT_EQ(shadow.ActiveSelf(), !depth) << "depth=" << depth << ": the real floor hides the car instead of its shadow";
    }
}

TEST_F(CarDisplayFixture, ACarWithoutSeatOrDoorsOffersNeither)
{
    auto& car = HandCar("Vordi_Pico_2025", false, false);
    ui->InitCar(&car);
    EXPECT_FALSE(viewSwitch->interactable) << "no driver seat, no driver-view switch";
    EXPECT_FALSE(doorsButton->interactable) << "no body animator, no doors button";

    // The calls go straight to the controller and bypass the disabled controls, so its own checks
    // for a missing animator and seat are what is tested.
    ui->SwitchAllDoors();
    EXPECT_FALSE(ui->isAllDoorsOpened) << "the doors switch does nothing without an animator";
    ui->SetDriverView(true, nullptr);
    EXPECT_FALSE(ui->isDriverView) << "no seat to sit in";
}

TEST_F(CarDisplayFixture, DoorsSwitchOpensClosedDoorsAndLeavesMovingOnesAlone)
{
    auto& car = HandCar("Vordi_Pico_2025", true, true);
    ui->InitCar(&car);
    d.Step();
    auto* animator = car.bodyAnimator.Get();
    // With layer 2 mid-move and layer 3 closed, layers 1, 4 and 5 remain in their starting state.
    // One press is then tried on three kinds of door at once.
    animator->Play("Opening", 2); // the front-right door is caught mid-move
    animator->Play("Close", 3);

    ui->SwitchAllDoors();
    d.Step();
    EXPECT_TRUE(ui->isAllDoorsOpened);
    for (int layer : { 1, 3, 4, 5 }) {
        EXPECT_TRUE(ui->CheckDoorState("Open", layer)) << "layer " << layer << " was waiting or closed and opens";
    }
    EXPECT_TRUE(ui->CheckDoorState("Opening", 2)) << "a door mid-move gets no trigger";

    // The interrupted door is completed by hand, which leaves the five doors open. Layer 4 is then
    // put mid-move, so the next press should close 1, 2, 3 and 5.
    animator->Play("Open", 2);
    d.Step();
    animator->Play("Opening", 4);
    ui->SwitchAllDoors();
    d.Step();
    EXPECT_FALSE(ui->isAllDoorsOpened);
    for (int layer : { 1, 2, 3, 5 }) {
        EXPECT_TRUE(ui->CheckDoorState("Close", layer)) << "layer " << layer << " was open and closes";
    }
    EXPECT_TRUE(ui->CheckDoorState("Opening", 4)) << "closing leaves a moving door alone too";
}

TEST_F(CarDisplayFixture, DriverViewFliesToTheSeatAndBack)
{
    auto& car = HandCar("Vordi_Pico_2025");
    ui->InitCar(&car);
    d.Step();
    engine::Vec3 before = CameraPosition();

    // The switch is set without raising its event, so SwitchView runs once, by the explicit call
    // below. It takes the direction from the switch's state.
    viewSwitch->SetIsOnWithoutNotify(true);
    ui->SwitchView();
    EXPECT_TRUE(ui->IsDriverView());
    EXPECT_EQ(ui->activeDriverSeat.Get(), car.driverView.Get()) << "without a seat, the car's driver seat";
    EXPECT_NE(LastEvent("DriverViewButton"), nullptr) << "the switch logs the driver view";
    // Entering is a flight that takes time, so the camera is checked after one second and with a
    // wider tolerance of 0.02. Leaving is checked after a single frame with the default 0.001.
    d.StepSeconds(1.0f);
    ExpectNear(CameraPosition(), car.driverView->GetTransform().Position(), "the studio camera sits in the seat", 0.02f);

    // Asking again while seated changes nothing, even for another seat.
    auto& other = d.world.CreateObject("OtherSeat");
    ui->SetDriverView(true, &other);
    EXPECT_EQ(ui->activeDriverSeat.Get(), car.driverView.Get()) << "already in the driver view";

    viewSwitch->SetIsOnWithoutNotify(false);
    ui->SwitchView();
    EXPECT_FALSE(ui->IsDriverView());
    EXPECT_NE(LastEvent("NormalViewButton"), nullptr);
    d.Step();
    ExpectNear(CameraPosition(), before, "leaving puts the camera back where it was");
}

TEST_F(CarDisplayFixture, TheRelayAsksTheHeadsetInsteadOfMovingTheView)
{
    auto& car = HandCar("Vordi_Pico_2025");
    ui->InitCar(&car);
    // Entering the relay drops the local car set up above, so there is no seat on the tablet and
    // the reference to that car must not be used afterwards. The driver view still has to become
    // active.
    ui->ChangeMode(Mode::RelayMR, false);
    engine::Vec3 before = CameraPosition();

    ui->DriverView(nullptr);
    // As long as the wait that brings the camera to the seat in the studio, so a flight started by
    // mistake would have moved it by now.
    d.StepSeconds(1.0f);
    EXPECT_TRUE(ui->IsDriverView());
    EXPECT_TRUE(viewSwitch->IsOn()) << "the switch mirrors the headset's view";
    ExpectNear(CameraPosition(), before, "the tablet's view does not move");
    ui->NormalView();
    EXPECT_FALSE(viewSwitch->IsOn());
}

TEST_F(CarDisplayFixture, AReplacedCarIsEnteredAgainAtItsOwnSeat)
{
    auto& first = HandCar("Vordi_Pico_2025");
    ui->InitCar(&first);
    ui->DriverView(nullptr);
    d.StepSeconds(1.0f);

    auto& second = HandCar("Vordi_Aster_2025");
    // Moved to the other side of the car, so that the two cars' seats lie in different places.
    second.driverView->GetTransform().SetLocalPosition({ 0.4f, 1.2f, 0.5f });
    ui->InitCar(&second);
    EXPECT_FALSE(ui->IsDriverView()) << "the old seat is left first";
    // The new seat is entered after a short delay, not within InitCar. The check just above
    // catches the state in between.
    d.StepSeconds(0.1f);
    EXPECT_TRUE(ui->IsDriverView()) << "a moment later the new car is entered";
    EXPECT_EQ(ui->activeDriverSeat.Get(), second.driverView.Get()) << "at the new car's seat";
}

TEST_F(CarDisplayFixture, TheCockpitExitKeepsTheCameraWhereItEnds)
{
    auto& car = HandCar("Vordi_Pico_2025");
    ui->InitCar(&car);
    ui->SetDriverView(true, nullptr);
    EXPECT_TRUE(viewSwitch->IsOn()) << "the switch follows a driver view asked by gesture";
    d.StepSeconds(1.0f);
    studioCamera->GetTransform().SetPosition({ 3.0f, 2.0f, 1.0f }); // where the smooth exit ended
    quitPopup->SetActive(true);

    ui->ExitDriverViewKeepCamera();
    EXPECT_FALSE(ui->IsDriverView());
    EXPECT_FALSE(viewSwitch->IsOn());
    EXPECT_FALSE(quitPopup->ActiveSelf());
    // One frame passes before the position is read, so a restore carried out by a later update
    // would show.
    d.Step();
    ExpectNear(CameraPosition(), { 3.0f, 2.0f, 1.0f }, "the camera is not restored");
}

TEST_F(CarDisplayFixture, LeavingTheSeatOffersToLeaveTheDriverView)
{
    auto& car = HandCar("Vordi_Pico_2025");
    ui->InitCar(&car);
    ui->ChangeMode(Mode::CarDisplayAR, false);
    auto& eye = d.world.CreateObject("ArEye");
    // In AR the eye is a separate object that the test moves freely. CheckDriverView measures this
    // object against the seat.
    app->userCam = &eye;
    ui->DriverView(nullptr);
    quitPopup->SetActive(false);
    engine::Vec3 seat = car.driverView->GetTransform().Position();

    // The box reaches 0.5 m from the seat on each axis, so 0.45 on two axes is inside. The
    // straight distance is about 0.64 m, so a test by radius 0.5 would wrongly offer the popup
    // here.
    eye.GetTransform().SetPosition(seat + engine::Vec3 { 0.45f, 0.0f, -0.45f });
    ui->CheckDriverView();
    EXPECT_FALSE(quitPopup->ActiveSelf()) << "still within the seat's 1 m box";

    ui->WantToKeepDriverView(true);
    // At 0.6 on z the eye is outside the 0.5 limit, so nothing but the user's answer holds the
    // popup back.
    eye.GetTransform().SetPosition(seat + engine::Vec3 { 0.0f, 0.0f, -0.6f });
    ui->CheckDriverView();
    EXPECT_FALSE(quitPopup->ActiveSelf()) << "the user asked to stay";

    ui->wantToKeepDriverView = false;
    // Just x exceeds the limit, 0.55 against 0.5, while 0.3 on the other two axes stays inside.
    // Leaving on a single axis has to be enough.
    eye.GetTransform().SetPosition(seat + engine::Vec3 { 0.55f, 0.3f, -0.3f }); // out on one side only
    ui->CheckDriverView();
    ASSERT_TRUE(quitPopup->ActiveSelf()) << "out of the box: the popup is offered";
    ExpectNear(quitPopup->GetTransform().Position(), eye.GetTransform().Position() + eye.GetTransform().Forward() * 0.4f,
        "0.4 m in front of the camera");
}

TEST_F(CarDisplayFixture, DrivingStartsAfterTheGlideToTheChasePoint)
{
    auto& car = HandCar("Vordi_Pico_2025");
    ui->InitCar(&car);
    d.Step();

    ui->ChangeMode(Mode::CarDriving, false);
    d.StepSeconds(1.0f);
    EXPECT_FALSE(car.isDriving) << "the car waits while the view glides";
    ExpectNear(drivingCamera->GetTransform().Position(), car.chaseCamPos->GetTransform().Position(), "the driving camera starts at the chase point");
    // Together with the first second this makes 2.1 s, just past the 2 s glide.
    d.StepSeconds(1.1f);
    EXPECT_TRUE(car.isDriving) << "after 2 s the car drives";
    EXPECT_FLOAT_EQ(root->GetTransform().LocalScale().x, 1.0f) << "at real scale";
    EXPECT_TRUE(drivingCamera->Owner().ActiveSelf()) << "through the driving camera";
    EXPECT_FALSE(studioCamera->Owner().ActiveSelf());

    // The drive was entered from CarDisplay3D, so that is the mode it returns to. No frame is
    // stepped, so the car has to stop within the call.
    ui->EndOfDriveRecord();
    EXPECT_EQ(ui->mode, Mode::CarDisplay3D) << "the end of a drive goes back where it came from";
    EXPECT_FALSE(car.isDriving);
}

TEST_F(CarDisplayFixture, ADriveLeftDuringTheGlideNeverStarts)
{
    auto& car = HandCar("Vordi_Pico_2025");
    ui->InitCar(&car);
    ui->ChangeMode(Mode::CarDriving, false);
    // The drive is left halfway through the 2 s glide. The two seconds that follow reach 3 s in
    // all, past the moment when a start still pending would have fired.
    d.StepSeconds(1.0f);
    ui->ChangeMode(Mode::CarDisplay3D, false);
    d.StepSeconds(2.0f);
    EXPECT_FALSE(car.isDriving) << "the studio keeps the car parked";
    EXPECT_FALSE(drivingCamera->Owner().ActiveSelf()) << "and its own camera";
}

TEST_F(CarDisplayFixture, CloseVisualizationWaitsForTheMenuToClose)
{
    auto& car = HandCar("Vordi_Pico_2025");
    ui->InitCar(&car);
    int hides = 0;
    carDisplay->onDisplayHide.Add([&] { ++hides; });

    ui->CloseVisualization();
    // The recording menu keeps reporting open after Close, so however many frames pass here the
    // controller has to go on waiting.
    d.Step(3);
    EXPECT_EQ(hides, 0) << "the window stays while the menu closes";
    menu->open = false;
    d.Step(2);
    EXPECT_EQ(hides, 1) << "then the window hides";
    EXPECT_FALSE(menu->Owner().ActiveSelf()) << "and the menu is hidden at once";
}

TEST_F(CarDisplayFixture, TheTrunkViewIsReachedAtOnceOutsideTheRelay)
{
    auto& car = HandCar("Vordi_Pico_2025");
    ui->InitCar(&car);
    // No frame is stepped before the check, so the camera must be moved within the call, unlike
    // the flight to the driver's seat.
    ui->InitTrunkOrganizer();
    ExpectNear(CameraPosition(), car.trunkView->GetTransform().Position(), "the camera is at the trunk at once");
    EXPECT_FALSE(topButtons->ActiveSelf()) << "the lateral buttons give way to the organiser";
    ui->CloseOrganizer();
    EXPECT_TRUE(topButtons->ActiveSelf());

    ui->ChangeMode(Mode::RelayMR, false);
    // The switch to the relay dropped the first car, so another is handed over to make sure that a
    // trunk view is available and the mode alone decides.
    auto& mirrored = HandCar("Vordi_Aster_2025");
    ui->InitCar(&mirrored);
    // Set by hand so that the starting state is known: if the organiser opened on the tablet, it
    // would hide these buttons.
    topButtons->SetActive(true);
    ui->InitTrunkOrganizer();
    EXPECT_TRUE(topButtons->ActiveSelf()) << "the headset runs the organiser in the relay";
}

TEST_F(CarDisplayFixture, LeavingTheRelayRestartsTheScenesOnlyAfterTheRelayGaveUpAR)
{
    bool reloaded = false;
    d.world.Scenes().Register(0, "Splash", [&](engine::Scene&) { reloaded = true; });
    std::vector<Mode> seen;
    ui->onAppModeChanged.Add([&](Mode m) { seen.push_back(m); });

    ui->QuitRelayMode();
    // Longer than the 2 s delay of a real restart, so one started by mistake would have happened
    // by now.
    d.StepSeconds(2.5f);
    EXPECT_FALSE(reloaded) << "without a relay before, the scenes stay";

    ui->ChangeMode(Mode::RelayMR, false);
    // Entering the relay was itself a mode switch and was recorded. Clearing the list leaves it to
    // show just what quitting does.
    seen.clear();
    auto& usp = d.world.CreateObject("UspUI").AddComponent<UspUI>();
    auto& marker = d.world.CreateObject("Marker").AddComponent<USPMarker>();
    usp.usps.push_back(&marker);
    auto& sync = d.world.CreateObject("NetworkSync").AddComponent<NetworkSync>();
    // The panel starts active, so finding it hidden right after the call shows that the relay's
    // interface was closed before the delayed reload and not by it.
    sync.mainUI = &d.world.CreateObject("RelayPanel");
    ui->QuitRelayMode();
    EXPECT_TRUE(usp.usps.empty()) << "the selling-point markers are removed";
    EXPECT_FALSE(sync.mainUI->ActiveSelf()) << "the facade's relay mode is off before the reload";
    EXPECT_EQ(ui->mode, Mode::CarDisplay3D);
    EXPECT_TRUE(seen.empty()) << "the relay is left without a mode switch";
    EXPECT_FALSE(app->isMRLinkActive);
    EXPECT_FALSE(headsetIcon->IsOn()) << "the headset icon shows no link";
    EXPECT_FALSE(resetPos->Owner().ActiveSelf()) << "the reset-position button goes with the relay";
    d.StepSeconds(1.5f);
    EXPECT_FALSE(reloaded) << "the restart waits 2 s";
    // 1.5 s and 1.0 s make 2.5 s, past the 2 s delay, and the check between them falls before it.
    d.StepSeconds(1.0f);
    EXPECT_TRUE(reloaded) << "then the first scene is loaded again";
}

TEST_F(CarDisplayFixture, ACarFromTheLinkedDeviceIsShownWhenItsBundleIsHere)
{
    if (!fs::exists(SampleCars() / Aster)) {
        GTEST_SKIP() << "no sample cars in this build (target vordi-sample-cars)";
    }
    UseCatalogue({ Country("FRANCE", { Car(Aster, "Vordi Aster") }) }, "FRANCE");
    InstallSample(Aster);

    ui->LoadCarFromExterior(Aster);
    EXPECT_TRUE(ui->isLoadCarFromExterior);
    ASSERT_TRUE(RunLoad(1));
    ASSERT_NE(ui->currentCar.Get(), nullptr);
    EXPECT_FALSE(ui->isLoadCarFromExterior) << "the flag ends with the load";
    EXPECT_TRUE(ui->currentCar->Owner().ActiveSelf()) << "the car is shown";

    // The window has already shown an unspecified number of times, so the next check looks for an
    // increase and not for a fixed count.
    int before = shows;
    ui->LoadCarFromExterior(Aster);
    d.Step();
    EXPECT_EQ(spawned.size(), 1u) << "the car already shown is not loaded again";
    EXPECT_GT(shows, before) << "its view is shown again";

    // Joined to the cars folder, this id would name a file one level above it. The id is refused
    // before any load starts, so the flag for outside loads stays down.
    ui->LoadCarFromExterior("../Vordi_Pico_2025");
    EXPECT_TRUE(Logged("[AppUIManager] Refused car id")) << "a peer's id that would leave the bundles folder is refused";
    EXPECT_FALSE(ui->isLoadCarFromExterior);
    EXPECT_EQ(ui->currentCar.Get()->carId, Aster) << "the shown car stays";

    // A failed download from the linked device changes nothing.
    ui->CarReceived("Vordi_Pico_2025", true);
    // A load started by mistake gets a few frames to begin before the number of answers is
    // checked.
    d.Step(3);
    EXPECT_EQ(spawned.size(), 1u);
}

TEST_F(CarDisplayFixture, TheCardIsToldOnceItsCarIsSetUp)
{
    auto& card = d.world.CreateObject("Card").AddComponent<CarIconUI>();
    card.AddDescription(Car("Vordi_Pico_2025"));
    int told = 0;
    card.carHasBeenLoaded.Add([&] { ++told; });

    // This overload remembers the card as currentIconUI before the load. The card is kept after a
    // failure, which is why the later InitCar can still notify it.
    ui->LoadCar(&card); // no bundle on the device: the spawn fails
    ASSERT_TRUE(RunLoad(1));
    EXPECT_EQ(told, 0) << "a failed spawn does not tell the card";
    EXPECT_EQ(ui->currentIconUI.Get(), &card) << "the card stays the one being loaded";

    // InitCar is called by hand with the card's own id, in place of a successful answer. The
    // notification comes from the end of the set-up, not from the spawner.
    ui->InitCar(&HandCar(card.carId)); // as the spawner hands over a car
    EXPECT_EQ(told, 1) << "the card hears of its car once it is set up";

    int displayed = displayedEvents;
    // The car is already current, so nothing is spawned. The card must still be told, or its
    // action would stay unfinished.
    ui->LoadCar(&card);
    EXPECT_EQ(told, 2) << "opening the shown car again ends the card's action too";
    EXPECT_EQ(displayedEvents, displayed + 1) << "the car view is displayed again";
    d.Step(2);
    EXPECT_EQ(spawned.size(), 1u) << "without a new spawn";

    // Loading by id clears the remembered card, so the count stays at 2 although the same car is
    // displayed again.
    ui->LoadCar(std::string("Vordi_Pico_2025"));
    EXPECT_EQ(ui->currentIconUI.Get(), nullptr) << "a load by id has no card";
    EXPECT_EQ(told, 2);
}

// A configurable car opened from its card whose model cannot be spawned:
// the card's action ends, so every card takes presses again. A list rebuilt
// meanwhile has already released it, and the counter stays at 0.
TEST_F(CarDisplayFixture, AConfigurableCarThatFailsToLoadReleasesTheCardLock)
{
    struct Case {
        const char* label;
        bool listRebuiltDuringTheLoad;
    };
    // This card takes no part in the load. Its button shows whether the lock really reaches the
    // other cards.
    auto& other = d.world.CreateObject("OtherCard").AddComponent<CarIconUI>();
    auto& otherButton = other.Owner().AddComponent<engine::ui::Button>();
    other.mainButton = &otherButton;
    for (auto c : { Case { "plain failure", false }, Case { "list rebuilt during the load", true } }) {
        auto& card = d.world.CreateObject("Card").AddComponent<CarIconUI>();
        auto entry = Car("Vordi_Missing_2025"); // no bundle on the device: the spawn fails
        entry.configurable = true;
        card.configurable = true;
        card.AddDescription(entry);
        // The counter is shared by the cards and returned by reference, so it outlives a pass. It
        // is reset here to keep an earlier pass from influencing this one.
        CarIconUI::isActionInProgress() = 0;

        card.ShowCar();
        d.Step();
        ASSERT_EQ(CarIconUI::isActionInProgress(), 1) << c.label << ": opening the car holds the card lock";
        EXPECT_FALSE(otherButton.interactable) << c.label << ": while it opens, the other cards refuse presses";
        if (c.listRebuiltDuringTheLoad) {
            // A rebuilt list has given the lock back while the load still runs. The failure then
            // releases a second time, and a plain decrement would take the counter to -1.
            CarIconUI::isActionInProgress() = 0;
        }
        // Answers add up over the two passes, so the first waits for a total of one and the second
        // for a total of two.
        const size_t loads = spawned.size() + 1;
        ASSERT_TRUE(RunLoad(loads)) << c.label << ": the spawner answers";
        ASSERT_EQ(spawned.back(), nullptr) << c.label << ": the spawn fails";
        // The other card's button is read after a frame, which lets the cards pick up the new
        // counter value.
        d.Step();
        EXPECT_EQ(CarIconUI::isActionInProgress(), 0) << c.label << ": the failed load releases the card lock, never below 0";
        EXPECT_FALSE(card.isDisplaying) << c.label << ": the card no longer shows its loading caption";
        EXPECT_TRUE(otherButton.interactable) << c.label << ": the other cards take presses again";
    }
}

// A configurable car's model and offer agree on a number of versions: with
// one the car is shown at once, with several it waits hidden for the
// version chooser, with none it is not shown and its card is released.
TEST_F(CarDisplayFixture, AConfigurableCarIsShownByItsNumberOfVersions)
{
    auto& manager = d.world.CreateObject("Configurator").AddComponent<CarConfiguratorManager>();
    ui->carConfiguratorMgr = &manager;
    struct Case {
        const char* label;
        std::vector<std::string> modelVersions;
        bool shown;
    };
    for (const auto& c : { Case { "one version", { "hyline 145" }, true }, Case { "two versions", { "hyline 145", "edition+" }, false } }) {
        manager.importerData = {};
        for (const char* label : { "Hy-Line 145", "Édition+" }) {
            ConfiguratorImporter::Version version;
            version.label = label;
            manager.importerData.versions.push_back(version);
        }
        auto& car = HandCar("Vordi_Terran_2025");
        auto& configurator = car.Owner().AddComponent<CarConfigurator>();
        configurator.versionIDs = c.modelVersions;
        car.configurator = &configurator;
        // Earlier passes have already raised the counter, so the check uses the difference.
        const int displayed = displayedEvents;

        ui->InitCar(&car);
        d.Step();
        EXPECT_EQ(manager.car.Get(), &car) << c.label << ": the configurator takes the car";
        // With two versions in common the first one is applied provisionally, so the definition is
        // the same in both passes although the second car stays hidden.
        EXPECT_EQ(car.carDefinition, "Hy-Line 145") << c.label << ": the definition is the applied version's label";
        EXPECT_EQ(car.Owner().ActiveSelf(), c.shown) << c.label << ": the car shows only when no version is left to choose";
        EXPECT_EQ(displayedEvents - displayed, c.shown ? 1 : 0) << c.label << ": and only then is it displayed";
    }

    // The car already current, opened again from a configurable card, while the offer lists none of its versions.
    auto* car = ui->currentCar.Get();
    ASSERT_NE(car, nullptr);
    // Emptying the offer leaves no version in common with the model, whatever the model itself
    // lists.
    manager.importerData = {};
    auto& card = d.world.CreateObject("Card").AddComponent<CarIconUI>();
    auto entry = Car(car->carId);
    entry.configurable = true;
    card.configurable = true;
    card.AddDescription(entry);
    int told = 0;
    card.carHasBeenLoaded.Add([&] { ++told; });
    const int displayed = displayedEvents;
    ui->LoadCar(&card);
    EXPECT_TRUE(Logged("[AppUIManager] Load car with no versions available! ")) << "the load is refused with its error";
    EXPECT_EQ(app->currentCar.Get(), nullptr) << "the application state forgets the car";
    // The card must be told even though the load was refused, because that notification is what
    // ends its action.
    EXPECT_EQ(told, 1) << "the card hears that its load ended";
    EXPECT_EQ(displayedEvents, displayed) << "nothing is displayed";
}
