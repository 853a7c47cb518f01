/*
 * Prepares a world to run: ConfigurePlatform turns the launch options into desktop services, and
 * RegisterAll makes the assets, model components and two scenes known by name and index. The
 * splash scene is built from here as well; it creates the managers, the input and the translations
 * before the SplashManager that leads on to the showroom. Services are looked up through the
 * world, so they have to be set before a scene that needs them is built. Launch answers that
 * cannot be parsed are logged and replaced with the unfavourable result, so a mistyped option does
 * not stop the start.
 */
#include "Scenes/Scenes.h"

#include "Network/SyncSettings.h"

#include "Scenes/BuiltInAssets.h"
#include "Scenes/ShowroomScene.h"
#include "Scenes/UiKit.h"

#include "AppManagement/Analytics.h"
#include "AppManagement/AppManager.h"
#include "AppManagement/Outliner.h"
#include "AppManagement/ProcessDeepLink.h"
#include "AppManagement/SplashManager.h"
#include "AppManagement/TranslationManager.h"
#include "BootOrganizer/BakedLuggage.h"
#include "BootOrganizer/Packing.h"
#include "BootOrganizer/TrunkAccesoryGO.h"
#include "BootOrganizer/TrunkData.h"
#include "BootOrganizer/TrunkManager.h"
#include "BootOrganizer/TrunkObject.h"
#include "BootOrganizer/TrunkVolume.h"
#include "Vehicles/CarAnimated.h"
#include "Vehicles/SetCarColor.h"
#include "Vehicles/Content/ContentServerSettings.h"

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/AppQuit.h"
#include "engine/platform/AppSettingsPage.h"
#include "engine/platform/Battery.h"
#include "engine/platform/DeepLinks.h"
#include "engine/platform/DeviceInfo.h"
#include "engine/platform/DeviceLocale.h"
#include "engine/platform/Gyroscope.h"
#include "engine/platform/Permissions.h"
#include "engine/platform/ShareSheet.h"
#include "engine/platform/UrlOpener.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <memory>

namespace Scenes {

namespace {

using engine::ui::RectTransform;
using UiKit::Label;
using UiKit::Stretched;

// The splash animation: an intro of one second, then "Wait", where the
// showroom may take over.
std::shared_ptr<engine::AnimatorController> SplashAnimation()
{
    // States are numbered in the order they are added, so the default state 0 is "Intro". Adding
    // another state in front of it would change where the animation starts. The transition names
    // its states, so both must exist before it is added.
    auto controller = std::make_shared<engine::AnimatorController>();
    auto& layer = controller->AddLayer("Base Layer");
    layer.AddState("Intro");
    layer.AddState("Wait", nullptr, true);
    layer.defaultState = 0;
    layer.AddTransition("Intro", "Wait");
    return controller;
}

// The help panel shown when the camera permission is refused: a message and
// the button that opens the app's settings page.
engine::SceneObject& BuildHelpPanel(engine::SceneObject& canvas, SplashManager& splash)
{
    // The panel covers the whole canvas with a nearly opaque backdrop, so its message stays
    // readable over whatever is behind it.
    auto& panel = Stretched(canvas, "HelpAuthorization", { 0.0f, 0.0f }, { 1.0f, 1.0f });
    panel.Owner().AddComponent<engine::ui::Image>().color = engine::ui::Color { 0.05f, 0.05f, 0.08f, 0.92f };
    Label(panel.Owner(), "Message", "[CAMERA_PERMISSION_HELP]", { 0.1f, 0.5f }, { 0.9f, 0.8f }).color = engine::ui::White;

    auto& button = Stretched(panel.Owner(), "SettingsButton", { 0.2f, 0.3f }, { 0.8f, 0.4f });
    button.Owner().AddComponent<engine::ui::Image>().color = engine::ui::Color { 1.0f, 1.0f, 1.0f, 1.0f };
    // The button sits on the same object as its white image, which gives it an area to press. Its
    // press goes to the SplashManager passed in, so that component must exist before the panel is
    // built.
    auto& press = button.Owner().AddComponent<engine::ui::Button>();
    Label(button.Owner(), "Label", "[CAMERA_PERMISSION_SETTINGS]", { 0.0f, 0.0f }, { 1.0f, 1.0f }).color = engine::ui::Color { 0.0f, 0.0f, 0.0f, 1.0f };
    UiKit::Bind(press, splash, &SplashManager::GoToMobileSettings);
    return panel.Owner();
}

void BuildSplash(engine::Scene& scene)
{
    // The persistent managers first: the deep-link receiver stores ids in AppManager at once.
    scene.Create("AppManager").AddComponent<AppManager>().isDevBuild = false;
    scene.Create("Analytics").AddComponent<Analytics>();
    BakedLuggage::FillCatalogue(scene.Create("TrunkData").AddComponent<TrunkData>());
    // The packer the boot organiser's trunk managers share, on every car.
    auto& packer = scene.Create("Packing");
    packer.AddComponent<Packing::Packing>();
    // Marked persistent so that it outlives the splash scene; the showroom's trunk managers would
    // otherwise lose the packer at the scene change.
    packer.MarkPersistent();
    scene.Create("Outliner").AddComponent<Outliner>();
    scene.Create("DeepLink").AddComponent<ProcessDeepLink>();
    Scenes::UiKit::PointerInput(scene);

    // The help panel reads in the user's language before any document arrives:
    // the stored choice, or the system's language on a first run.
    scene.Create("TranslationManager").AddComponent<TranslationManager>().SetLanguage(AppManager::LanguageAtStart(scene.GetWorld()));

    // The animator and the SplashManager share one object, and the controller is set before the
    // manager is given the animator, so the manager gets one that already has its states.
    auto& splashObject = scene.Create("Splash");
    auto& animator = splashObject.AddComponent<engine::Animator>();
    animator.SetController(SplashAnimation());
    auto& splash = splashObject.AddComponent<SplashManager>();
    splash.animator = &animator;

    auto& canvas = scene.Create("SplashCanvas");
    canvas.AddComponent<engine::ui::Canvas>();
    // The panel is built last because it needs both the canvas and the splash manager; the manager
    // keeps a pointer to it so that it can show the panel when the permission is refused.
    splash.helpAuthorization = &BuildHelpPanel(canvas, splash);
}

}

// Sets one service after another on the world, each under its general type, so that callers ask
// for engine::Permissions and do not depend on the desktop class behind it. Only the stall timeout
// and the content server are conditional; the other services are set on every call.
void ConfigurePlatform(engine::World& world, const LaunchOptions& options)
{
    // ParseAnswer gives an empty result for an unknown text. An option such as "maybe" is
    // therefore logged here and becomes Denied through value_or below.
    auto answer = engine::DesktopPermissions::ParseAnswer(options.cameraPermission);
    if (!answer) {
        engine::Log::Error("[Platform] Unknown camera permission answer \"" + options.cameraPermission + "\", taken as denied");
    }
    world.SetService<engine::Permissions>(std::make_shared<engine::DesktopPermissions>(world, answer.value_or(engine::DesktopPermissions::Answer::Denied)));
    // The scripted opener stands in for headless runs, where no browser should start; code that
    // opens links calls the same service either way.
    if (options.openLinksInBrowser) {
        world.SetService<engine::UrlOpener>(std::make_shared<engine::DesktopUrlOpener>());
    } else {
        world.SetService<engine::UrlOpener>(std::make_shared<engine::ScriptedUrlOpener>());
    }
    world.SetService<engine::AppSettingsPage>(std::make_shared<engine::DesktopAppSettingsPage>());
    world.SetService<engine::AppQuit>(std::make_shared<engine::DesktopAppQuit>(world));
    world.SetService<engine::DeviceInfo>(std::make_shared<engine::DesktopDeviceInfo>());
    world.SetService<engine::Battery>(std::make_shared<engine::DesktopBattery>());
    world.SetService<engine::Gyroscope>(std::make_shared<engine::DesktopGyroscope>());
    // The region and language from the options are passed along with the environment's locale, so
    // a launch can try another locale without changing the system's.
    world.SetService<engine::DeviceLocale>(std::make_shared<engine::DesktopDeviceLocale>(
        engine::DesktopDeviceLocale::LocaleFromEnvironment(), options.region, options.language));
    world.SetService<engine::DeepLinks>(std::make_shared<engine::DeepLinks>(options.deeplink));
    // Handled like the camera answer: an unknown text is logged and counts as Failed, so a typing
    // error cannot pass for a successful share.
    auto shareResult = engine::ShareSheet::ParseResult(options.shareResult);
    if (!shareResult) {
        engine::Log::Error("[Platform] Unknown share result \"" + options.shareResult + "\", taken as failed");
    }
    world.SetService<engine::ShareSheet>(std::make_shared<engine::DesktopShareSheet>(world, shareResult.value_or(engine::ShareSheet::Result::Failed)));
    engine::HttpClientSettings network;
    // Zero or a negative number leaves lowSpeedTime at the client's default; 30 would set it to
    // thirty seconds.
    if (options.stallTimeoutSeconds > 0) {
        network.lowSpeedTime = std::chrono::seconds(options.stallTimeoutSeconds);
    }
    // The client hands its callbacks to the world's queue instead of running them where the
    // transfer ends. The lambda holds the world by reference, so the world must still exist
    // whenever the client posts.
    world.SetService<engine::HttpClient>(std::make_shared<engine::HttpClient>([&world](auto f) { world.Queue().Post(std::move(f)); }, network));
    // With no server given the service is not set at all, so code that looks it up must cope with
    // its absence. The sync settings below are set in either case, with an empty forms address
    // when there is no server.
    if (!options.server.empty()) {
        world.SetService<ContentServerSettings>(std::make_shared<ContentServerSettings>(ContentServerSettings { options.server }));
    }
    // The content server answers the headset registry's forms under "/bo/".
    world.SetService<SyncSettings>(std::make_shared<SyncSettings>(SyncSettings {
        options.productName, options.server.empty() ? "" : options.server + "/bo/", options.relayAddress, static_cast<uint16_t>(options.relayPort) }));
}

void RegisterAll(engine::World& world)
{
    // Assets and component types are registered before the scenes, so a scene that loads a car
    // model finds the types its node extras name. A new component used in model extras needs its
    // own Register call here.
    RegisterBuiltInAssets(world);
    // The components that car models bring in their node extras.
    CarAnimated::Register(world);
    SetCarColor::Register(world);
    TrunkVolume::Register(world);
    TrunkManager::Register(world);
    TrunkAccesoryGO::Register(world);
    TrunkObject::Register(world);
    // Scenes are known by index and by name. The showroom's name comes from
    // SplashManager::MainScene, so the name registered and the name the splash manager holds
    // cannot drift apart.
    world.Scenes().Register(0, "Splash", BuildSplash);
    world.Scenes().Register(1, SplashManager::MainScene, BuildShowroom);
}

}
