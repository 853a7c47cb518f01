/*
 * Runs the version chooser inside a small hand-built scene and reads its effects from the embedded
 * card, the canvas group, the arrows and the captured log. The base fixture builds that scene and
 * a one-country catalogue; suites derived from it cover opening, stepping and selecting by name.
 * For catalogue cars Show fills versions and the parallel oldCarsDescriptions, and versionID
 * indexes both. Another fixture adds a loaded configurable car, whose versions come from an offer
 * rather than from the catalogue. Opening ends with a delayed version update after half a second,
 * which tests wait out before they count or step.
 */
#include "UI/ChooseVersionUI.h"
#include "UI/CarIconUI.h"
#include "UI/ChooseCarUI.h"
#include "UI/NotificationPopup.h"
#include "CarCardBuilder.h"
#include "../Vehicles/ConfiguratorFixture.h"

#include "AppManagement/Analytics.h"
#include "AppManagement/AnalyticsRecorder.h"
#include "AppManagement/AppManager.h"
#include "AppManagement/AppUIManager.h"
#include "Vehicles/Content/WebServer.h"

#include "engine/core/Input.h"
#include "engine/platform/DeviceLocale.h"
#include "engine/testing/TestDriver.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/core/ScreenSize.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace engine;
using namespace uitest;
namespace fs = std::filesystem;

namespace {

// The stored multilingual name the three "Aster" entries share.
const std::string asterName = "fr|Aster§en|Aster";

// The announced version is fixed at 1. PutBundle records the same number, so such a car counts as
// current, while a stored 0 counts as outdated.
CarBundleDescription Entry(const std::string& id, const std::string& name, const std::string& definition)
{
    CarBundleDescription car;
    car.carId = id;
    car.name = name;
    car.definition = definition;
    car.version = 1;
    return car;
}

// The chooser as the showroom scene wires it, next to the catalogue screen
// and the showroom controller (which has no car spawner, so a load request
// shows as its log line). The current country's catalogue holds three
// versions of "Aster" split by another car, a car whose name differs from
// them only in its stored form, and a single-version car.
class ChooseVersionUITest : public testing::Test {
protected:
    // The services and the screen size are set before the first object is created, so components
    // can rely on them from their creation step on. The catalogue data comes last, when the
    // screens already exist.
    ChooseVersionUITest()
    {
        // LoadRequested and the error checks read the log back, so capture has to be on before
        // anything runs.
        d.world.GetLog().SetCapture(true);
        d.world.GetLog().SetEchoToStderr(false);
        d.world.SetService<DeviceLocale>(std::make_shared<ScriptedDeviceLocale>());
        d.world.SetService<AnalyticsSink>(analytics);
        ScreenSize::Of(d.world).size = { 1000.0f, 800.0f };
        app = &d.world.CreateObject("AppManager").AddComponent<AppManager>();
        d.world.CreateObject("Analytics").AddComponent<Analytics>();
        auto& webObject = d.world.CreateObject("WebServer");
        // The object stays inactive while the component is added, so the short timeout is in place
        // before the server component starts. Its 0.05 s lies well inside the 0.5 s stepped at the
        // end of this constructor.
        webObject.SetActive(false);
        webObject.AddComponent<WebServer>().startupTimeoutSeconds = 0.05f;
        webObject.SetActive(true);
        showroom = &d.world.CreateObject("Showroom").AddComponent<AppUIManager>();
        auto& canvas = d.world.CreateObject("Canvas");
        canvas.AddComponent<ui::Canvas>();
        d.world.CreateObject("EventSystem").AddComponent<ui::EventSystem>();

        auto& catalogueRect = ui::RectTransform::Create(canvas, "Catalogue");
        catalogueRect.StretchToParent();
        catalogue = &catalogueRect.Owner().AddComponent<ChooseCarUI>();
        catalogue->mainUI = &ui::RectTransform::Create(catalogueRect.Owner(), "Main").Owner();

        auto& chooserRect = ui::RectTransform::Create(canvas, "Versions");
        chooserRect.StretchToParent();
        auto& chooserObject = chooserRect.Owner();
        // Built inactive so its references are set before its creation step.
        chooserObject.SetActive(false);
        group = &chooserObject.AddComponent<ui::CanvasGroup>();
        chooser = &chooserObject.AddComponent<ChooseVersionUI>();
        auto& main = ui::RectTransform::Create(chooserObject, "Main");
        main.StretchToParent();
        auto label = [&](const std::string& name) {
            return &ui::RectTransform::Create(main.Owner(), name).Owner().AddComponent<ui::Text>();
        };
        chooser->mainUI = &main.Owner();
        chooser->chooseCarUI = catalogue;
        chooser->carNameUI = label("CarName");
        chooser->versionNameUI = label("VersionName");
        chooser->canvasGroup = group;
        validate = &ui::RectTransform::Create(main.Owner(), "Validate").Owner().AddComponent<ui::Button>();
        // The chooser gets the button only as a reference for its state. A Press reaches Validate
        // through this listener alone, so the tests that press need it.
        validate->onClick.Add(chooser, [this] { chooser->Validate(); });
        chooser->validateButton = validate;
        previous = &ui::RectTransform::Create(main.Owner(), "Previous").Owner();
        next = &ui::RectTransform::Create(main.Owner(), "Next").Owner();
        chooser->previousButton = previous;
        chooser->nextButton = next;
        card = BuildCarCard(main.Owner()).GetComponent<CarIconUI>();
        // The user downloads a missing version from the embedded card.
        card->canDownloadNotConfigurableCar = true;
        // Counts how often the card is given a description, which is how the tests see that a
        // version was applied even when the shown car stays the same.
        card->onCarIconChanged.Add(chooser, [this](const CarBundleDescription&) { ++cardDescriptions; });
        chooser->carIcon = card;
        image = &ui::RectTransform::Create(main.Owner(), "CarImage").Owner().AddComponent<ui::Image>();
        chooser->carImage = image;
        chooserObject.SetActive(true);

        // The "Aster" entries sit at catalogue positions 0, 2 and 3 on purpose, so a version index
        // differs from a catalogue index: version 1 is "Aster_2", while catalogue position 1 is
        // "Brio".
        app->SetCountries({ { "FRANCE",
            {
                Entry("Aster_1", asterName, "Base"),
                Entry("Brio", "fr|Brio§en|Brio", "Brio"),
                Entry("Aster_2", asterName, "Sport"),
                Entry("Aster_3", asterName, "Ultra"),
                Entry("AsterBare", "Aster", "Bare"),
            } } });
        app->currentCountry = 0;
        // The offline start-up chain ends before anything is shown.
        d.StepSeconds(0.5f);
    }

    // Makes a car count as downloaded and current. It takes both halves, the file in the bundles
    // folder and the recorded version 1 that equals the announced one. The folder is created first
    // because an ofstream does not create missing directories.
    void PutBundle(const std::string& id)
    {
        const fs::path path = app->BundlesFolder() / "cars" / id;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "bundle";
        app->SetCarVersionStored(id, 1);
    }

    std::string ShownCar() const { return card->carDescriptionOnline.carId; }
    // The text has to match the controller's log line word for word, because the tests that expect
    // no load would hold for any other wording.
    bool LoadRequested(const std::string& id)
    {
        return d.world.GetLog().Contains("[AppUIManager] No car spawner to load " + id);
    }

    // Declared first and therefore destroyed last among these members. The raw pointers below
    // refer to objects in its world and own nothing.
    TestDriver d;
    // The initialiser runs before the constructor body, which registers this recorder as the
    // analytics sink.
    std::shared_ptr<AnalyticsRecorder> analytics { std::make_shared<AnalyticsRecorder>() };
    AppManager* app { nullptr };
    AppUIManager* showroom { nullptr };
    ChooseCarUI* catalogue { nullptr };
    ChooseVersionUI* chooser { nullptr };
    ui::CanvasGroup* group { nullptr };
    ui::Button* validate { nullptr };
    SceneObject* previous { nullptr };
    SceneObject* next { nullptr };
    CarIconUI* card { nullptr };
    ui::Image* image { nullptr };
    // Grows over the whole life of the fixture, set-up and Show included, so tests compare two
    // readings instead of expecting an absolute value.
    int cardDescriptions { 0 };
};

// No Show is called, so the checks see what the chooser's own creation step left behind after the
// fixture activated it.
TEST_F(ChooseVersionUITest, HiddenFromCreation)
{
    EXPECT_FALSE(chooser->mainUI->ActiveSelf()) << "the chooser's content is hidden until a Show";
    EXPECT_EQ(group->alpha, 0.0f) << "a hidden chooser is transparent";
    EXPECT_FALSE(group->blocksRaycasts) << "a hidden chooser takes no pointer hits";
}

// The id and the name are separate inputs to Show. The name selects the versions and the id names
// the car whose card is opened, so a case may let them disagree.
struct ShowCase {
    // Also becomes the generated test's name, so it must be unique in the suite and hold only
    // letters and digits.
    const char* label;
    std::string carId;
    std::string carName;
    std::vector<std::string> versions;
    std::vector<std::string> entryIds;
    // Expected from the card's car, not from carName: "fr|Nope" opened with "Aster_1" still shows
    // "Aster".
    std::string shownName;
};

class ChooseVersionShowTest : public ChooseVersionUITest, public testing::WithParamInterface<ShowCase> { };

// One frame is enough here, because the lists, the selection and the visibility are expected right
// after opening, without waiting for the fade or the delayed update.
TEST_P(ChooseVersionShowTest, ListsTheEntriesSharingTheStoredNameAndShowsTheLast)
{
    const auto& c = GetParam();
    chooser->Show(c.carId, c.carName);
    d.Step();

    EXPECT_EQ(chooser->versions, c.versions) << "versions are the definitions of the entries sharing the exact stored name, in catalogue order";
    std::vector<std::string> ids;
    for (const auto& entry : chooser->oldCarsDescriptions) {
        ids.push_back(entry.carId);
    }
    EXPECT_EQ(ids, c.entryIds) << "each version keeps its own catalogue entry";
    // The size is cast to int before the subtraction, so an empty list gives -1 instead of a
    // wrapped unsigned number. Three versions give 2.
    EXPECT_EQ(chooser->versionID, static_cast<int>(c.versions.size()) - 1) << "the last version is selected on opening";
    EXPECT_FALSE(chooser->configurable) << "this opening is for a car without offer";
    EXPECT_EQ(chooser->carNameUI->GetText(), c.shownName) << "the car name label shows the display name of the card's car";
    EXPECT_TRUE(chooser->mainUI->ActiveSelf()) << "the chooser's content is shown";
    EXPECT_FALSE(catalogue->mainUI->ActiveSelf()) << "the catalogue hides behind the chooser";
    EXPECT_TRUE(card->Owner().ActiveSelf()) << "a car without offer shows its version as a card";
    EXPECT_FALSE(image->Owner().ActiveSelf()) << "the version picture is for configurable cars only";
    // A single version and an empty list both hide the arrows, since stepping would lead nowhere.
    const bool several = c.versions.size() > 1;
    EXPECT_EQ(previous->ActiveSelf(), several) << "the previous arrow shows only when there is another version";
    EXPECT_EQ(next->ActiveSelf(), several) << "the next arrow shows only when there is another version";
    // Calling back() on an empty vector is undefined, so the case without versions skips the name
    // and card checks.
    if (!c.versions.empty()) {
        EXPECT_EQ(chooser->versionNameUI->GetText(), "<font=VordiBlock-Bold SDF><mark=#B3CC23>" + c.versions.back() + "</mark></font>")
            << "the version name shows in the bold brand font on the highlight";
        EXPECT_EQ(ShownCar(), c.entryIds.back()) << "the embedded card holds the last version's entry";
    }
}

// Names are compared in their stored form. "Aster" and "fr|Aster§en|Aster" display alike, yet the
// bare one finds only "AsterBare" and the multilingual one only the three numbered entries. The
// last case matches no entry, which gives empty lists, a selection of -1 and hidden arrows.
INSTANTIATE_TEST_SUITE_P(Cars, ChooseVersionShowTest,
    testing::Values(
        ShowCase { "ThreeVersions", "Aster_1", asterName, { "Base", "Sport", "Ultra" }, { "Aster_1", "Aster_2", "Aster_3" }, "Aster" },
        ShowCase { "OneVersion", "Brio", "fr|Brio§en|Brio", { "Brio" }, { "Brio" }, "Brio" },
        ShowCase { "BareStoredName", "AsterBare", "Aster", { "Bare" }, { "AsterBare" }, "Aster" },
        ShowCase { "NoEntryWithThatName", "Aster_1", "fr|Nope", {}, {}, "Aster" }),
    [](const auto& info) { return std::string(info.param.label); });

// Each case starts from the last version, the one selected on opening, and applies its steps from
// left to right.
struct StepCase {
    const char* label;
    std::string carName;
    std::string steps; // 'n' next, 'p' previous
    // An index into the versions sharing the name, not into the whole catalogue.
    int expected;
    std::string expectedCar;
};

class ChooseVersionStepTest : public ChooseVersionUITest, public testing::WithParamInterface<StepCase> { };

// The checks follow the loop without a frame in between, so a step must update the selection and
// the card within the call itself.
TEST_P(ChooseVersionStepTest, PreviousAndNextWrapAroundAndApplyTheVersion)
{
    const auto& c = GetParam();
    // The id stays "Aster_1" even for the "Brio" cases. The stored name alone decides the list,
    // and the card moves on to that list's entry.
    chooser->Show("Aster_1", c.carName);
    // Waits out the update due 0.5 s after opening. Were it still pending, it could add one more
    // description to those counted for the steps.
    d.StepSeconds(1.0f);
    const int before = cardDescriptions;
    for (char step : c.steps) {
        step == 'n' ? chooser->NextVersion() : chooser->PreviousVersion();
    }
    EXPECT_EQ(chooser->versionID, c.expected) << "steps " << c.steps << " wrap around the version list";
    EXPECT_EQ(ShownCar(), c.expectedCar) << "the embedded card follows the shown version";
    // The comparison is with the number of key letters, not with the distance moved: "nnn" ends
    // where it began and still has to give three descriptions.
    EXPECT_EQ(cardDescriptions - before, static_cast<int>(c.steps.size())) << "every step applies the version again, even when it stays";
}

// With three versions the start is index 2, so "n" goes 2 to 0, "np" goes 2, 0, 2 and "ppp" goes
// 2, 1, 0, 2. With one version each step leads from 0 back to 0.
INSTANTIATE_TEST_SUITE_P(Steps, ChooseVersionStepTest,
    testing::Values(
        StepCase { "NextFromLastGivesFirst", asterName, "n", 0, "Aster_1" },
        StepCase { "PreviousFromFirstGivesLast", asterName, "np", 2, "Aster_3" },
        StepCase { "PreviousFromLast", asterName, "p", 1, "Aster_2" },
        StepCase { "PreviousTwiceThenWrap", asterName, "ppp", 2, "Aster_3" },
        StepCase { "FullTurnForward", asterName, "nnn", 2, "Aster_3" },
        StepCase { "OneVersionNextStays", "fr|Brio§en|Brio", "n", 0, "Brio" },
        StepCase { "OneVersionPreviousStays", "fr|Brio§en|Brio", "pp", 0, "Brio" }),
    [](const auto& info) { return std::string(info.param.label); });

// Two timers run from the same Show: the fade, done after about a third of a second, and the
// version update at 0.5 s. The readings at 0.4 s and 0.6 s fall on either side of the second one.
TEST_F(ChooseVersionUITest, OpeningFadesInThenAppliesTheVersionHalfASecondLater)
{
    chooser->Show("Aster_1", asterName);
    EXPECT_LT(group->alpha, 0.1f) << "the fade starts from transparent";
    EXPECT_FALSE(group->blocksRaycasts) << "no pointer hits during the fade";
    // Read after Show, so descriptions given while opening are left out and only the delayed
    // update can raise it.
    const int afterShow = cardDescriptions;
    d.StepSeconds(0.4f);
    EXPECT_EQ(group->alpha, 1.0f) << "the fade-in ends within about a third of a second";
    EXPECT_TRUE(group->blocksRaycasts) << "pointer hits are taken once the fade ends";
    EXPECT_EQ(cardDescriptions, afterShow) << "the version is not applied again before 0.5 s";
    d.StepSeconds(0.2f);
    EXPECT_EQ(cardDescriptions, afterShow + 1) << "the delayed UpdateVersion applies the shown version";
}

// The chooser is opened with "Aster_1" but validated on "Aster_2", so the log tells the opening id
// apart from the shown entry.
TEST_F(ChooseVersionUITest, ValidatingTheSecondVersionLoadsThatEntrysCar)
{
    PutBundle("Aster_2");
    chooser->Show("Aster_1", asterName);
    d.StepSeconds(1.0f);
    // Opening selects index 2, so one step back reaches index 1, "Aster_2", the only car put on
    // disk. The frame after it lets the validate button take its new state before it is read.
    chooser->PreviousVersion();
    d.Step();
    ASSERT_TRUE(validate->interactable) << "the second version is on disk and current";
    validate->Press();
    d.Step();

    EXPECT_TRUE(LoadRequested("Aster_2")) << "the controller is asked to load the car of the shown entry";
    EXPECT_FALSE(LoadRequested("Aster_1")) << "the card's car id is not what gets loaded";
    EXPECT_FALSE(chooser->mainUI->ActiveSelf()) << "validating hides the chooser";
    EXPECT_EQ(group->alpha, 0.0f) << "a hidden chooser is transparent";
    EXPECT_FALSE(group->blocksRaycasts) << "a hidden chooser takes no pointer hits";
}

// One bundle among three versions makes the button change both ways in a single walk: off, on and
// off again.
TEST_F(ChooseVersionUITest, ValidateTakesPressesOnlyForAVersionOnDisk)
{
    PutBundle("Aster_2");
    chooser->Show("Aster_1", asterName);
    d.StepSeconds(1.0f);
    const std::vector<std::pair<std::string, bool>> expected { { "Aster_1", false }, { "Aster_2", true }, { "Aster_3", false } };
    for (const auto& [id, pressable] : expected) {
        // Opening shows "Aster_3", so each expected id is one NextVersion away: 2 to 0, then 1,
        // then 2. An id outside the shown list would keep this loop from ending.
        while (ShownCar() != id) {
            chooser->NextVersion();
        }
        d.Step();
        EXPECT_EQ(validate->interactable, pressable) << id << ": validate is pressable exactly when the card can open its car";
    }
}

// The stored car opens only once its announced update is in; a press on
// validate says so instead of doing nothing.
TEST_F(ChooseVersionUITest, AnAnnouncedUpdateComesBeforeOpeningAndAPressOnValidateSaysWhy)
{
    auto& popupObject = d.world.CreateObject("Notification");
    // Starts hidden, so finding it active at the end proves that the press brought it up.
    popupObject.SetActive(false);
    auto& popup = popupObject.AddComponent<NotificationPopup>();
    popup.messageUI = &d.world.CreateObject("Message").AddComponent<ui::Text>();
    showroom->notificationPopup = &popup;
    PutBundle("Aster_3");
    // Overrides the version 1 that PutBundle recorded. The file is still there, but 0 is below the
    // announced 1, which puts the card in its UPDATE state rather than making the car missing.
    app->SetCarVersionStored("Aster_3", 0);
    chooser->Show("Aster_1", asterName);
    d.StepSeconds(1.0f);
    // Opening selects the last version, so the outdated car is on the card without any step. The
    // asserts stop the test here if that no longer holds, as the press would then prove nothing.
    ASSERT_EQ(ShownCar(), "Aster_3");
    ASSERT_EQ(card->currentState, CarIconUI::UPDATE) << "the catalogue announces a newer version than the stored one";

    EXPECT_TRUE(validate->interactable) << "validate takes the press, to answer it";
    validate->Press();
    d.Step();
    EXPECT_FALSE(LoadRequested("Aster_3")) << "the stored car does not open before its update";
    EXPECT_TRUE(popupObject.ActiveSelf()) << "the refusal is shown";
    EXPECT_EQ(popup.messageUI->GetText(), "[UPDATE_BEFORE_OPENING]") << "and says that the update comes first";
    EXPECT_TRUE(chooser->mainUI->ActiveSelf()) << "the chooser stays, with the card's update";
}

struct ExteriorCase {
    const char* label;
    // Compared with the version names, that is the definitions, not with car ids or stored names.
    std::string version;
    int expected;
};

class ChooseVersionExteriorTest : public ChooseVersionUITest, public testing::WithParamInterface<ExteriorCase> { };

// The selection and the card are read without a frame in between, so SetVersionFromExterior must
// update both before it returns.
TEST_P(ChooseVersionExteriorTest, SelectsTheNamedVersionWithoutRegardToCase)
{
    const auto& c = GetParam();
    chooser->Show("Aster_1", asterName);
    d.StepSeconds(1.0f);
    chooser->SetVersionFromExterior(c.version);
    EXPECT_EQ(chooser->versionID, c.expected) << "the peer's version '" << c.version << "' selects by lower-cased name";
    // Reads the entry at the same index, which holds because versions and oldCarsDescriptions are
    // filled in the same order.
    EXPECT_EQ(ShownCar(), chooser->oldCarsDescriptions[chooser->versionID].carId) << "the card shows the selected version";
}

// "bASE" and "Base" both become "base", which selects index 0. "Turbo" matches nothing, so index 2
// from the opening stays.
INSTANTIATE_TEST_SUITE_P(Names, ChooseVersionExteriorTest,
    testing::Values(
        ExteriorCase { "SameCase", "Sport", 1 },
        ExteriorCase { "OtherCase", "bASE", 0 },
        ExteriorCase { "NoMatchKeepsVersion", "Turbo", 2 }),
    [](const auto& info) { return std::string(info.param.label); });

// "Base" does exist in the catalogue, but not in this chooser's empty list. The full second also
// lets the delayed update run with a selection of -1, which must not be used as an index.
TEST_F(ChooseVersionUITest, ExteriorVersionWithoutVersionsDoesNothing)
{
    chooser->Show("Aster_1", "fr|Nope");
    d.StepSeconds(1.0f);
    chooser->SetVersionFromExterior("Base");
    EXPECT_EQ(chooser->versionID, -1) << "a chooser without versions keeps its empty selection";
}

// The check for a load names "Aster_3" because that is the version shown when the key is pressed,
// the one a mistaken validation would ask for.
TEST_F(ChooseVersionUITest, BackKeyReturnsToTheCatalogue)
{
    chooser->Show("Aster_1", asterName);
    d.StepSeconds(1.0f);
    d.PressKey(Key::Escape);
    d.Step();
    EXPECT_TRUE(catalogue->mainUI->ActiveSelf()) << "the back key shows the catalogue again";
    EXPECT_FALSE(chooser->mainUI->ActiveSelf()) << "the back key hides the chooser";
    EXPECT_FALSE(LoadRequested("Aster_3")) << "backing out loads no car";
}

// A configurable car already loaded and hidden, as the showroom controller
// leaves it before the chooser opens: the small configurable test car of
// the configurator's tests, its offer of "Hy-Line 145" and "Édition+", and
// the configurator manager the chooser finds in the scene.
class ChooseConfigurableVersionTest : public ChooseVersionUITest {
protected:
    // The base constructor has already built the chooser and finished its start-up steps. Paints
    // and offer are in place before SetCar, so the manager has its data when it receives the car.
    ChooseConfigurableVersionTest()
    {
        using namespace configurator_test;
        paints = &d.world.CreateObject("ColorsDictionnary").AddComponent<ColorsDictionnary>();
        paints->colors.Set("qnc_grey", Paint(Grey));
        paints->colors.Set("red_r1", Paint(Red));
        CarAnimated::Register(d.world);
        manager = &d.world.CreateObject("Configurator").AddComponent<CarConfiguratorManager>();
        std::string error;
        auto offer = ConfiguratorImporter::ReadOffer(OfferJson, error);
        // An ASSERT cannot be used in a constructor, since it returns a value-less return from the
        // function. The failure is only recorded, and the test on offer below keeps an empty
        // result from being dereferenced.
        EXPECT_TRUE(offer.has_value()) << "the test offer reads: " << error;
        if (offer) {
            manager->importerData = std::move(*offer);
        }
        auto& root = model->Instantiate(nullptr);
        car = root.GetComponent<CarAnimated>();
        d.Step();
        // The chooser needs this car to tell which of the offer's versions are allowed; without it
        // none are found.
        app->currentCar = car;
        manager->SetCar(car);
        d.Step();
    }

    // Compares red, green and blue exactly and leaves alpha out, so it fits colours that are
    // copied to the material, not blended ones.
    bool BodyIs(Color c) const
    {
        const Color body = car->OwnMaterial("Paint")->GetColor("_BaseColor");
        return body.r == c.r && body.g == c.g && body.b == c.b;
    }

    // Initialised before the constructor body, which instantiates it, and held until the fixture
    // ends.
    std::shared_ptr<ModelAsset> model { configurator_test::MakeModel() };
    ColorsDictionnary* paints { nullptr };
    CarConfiguratorManager* manager { nullptr };
    CarAnimated* car { nullptr };
};

// Show gets no stored name here. The list comes from the offer, and the card and the picture swap
// the roles they have for catalogue cars.
TEST_F(ChooseConfigurableVersionTest, OpensOnTheLastAllowedVersionWithItsPicture)
{
    chooser->Show("vordi_test");
    d.Step();
    EXPECT_EQ(chooser->versions, (std::vector<std::string> { "Hy-Line 145", "Édition+" })) << "the offer's labels the model can show, as stored";
    EXPECT_EQ(chooser->versionID, 1) << "the last version is selected on opening";
    EXPECT_TRUE(chooser->configurable);
    EXPECT_TRUE(chooser->mainUI->ActiveSelf()) << "the chooser shows";
    EXPECT_FALSE(catalogue->mainUI->ActiveSelf()) << "the catalogue hides behind it";
    EXPECT_FALSE(card->Owner().ActiveSelf()) << "a configurable car shows no card";
    EXPECT_TRUE(image->Owner().ActiveSelf()) << "but its version's picture";
    // The id part is the label in lower case without its accent, with the plus sign kept, joined
    // to the car id by an underscore.
    EXPECT_EQ(ChooseVersionUI::VersionPictureId("vordi_test", "Édition+"), "vordi_test_edition+") << "the picture is named by the version id";
    EXPECT_EQ(chooser->versionNameUI->GetText(), ChooseVersionUI::FormatVersionName("Édition+"));
}

// Each step applies the version to the loaded car; a version with default
// paints in the model brings them, one without keeps the configurator's.
TEST_F(ChooseConfigurableVersionTest, EachStepAppliesTheVersionAndItsDefaultPaints)
{
    chooser->Show("vordi_test");
    d.StepSeconds(0.4f);
    EXPECT_EQ(manager->currentVersionID, "hyline 145") << "the version is applied only half a second after opening";
    d.StepSeconds(0.2f);
    EXPECT_EQ(manager->currentVersionID, "edition+") << "then the shown version applies, found by its id";
    EXPECT_EQ(manager->currentDicoColor, "red_r1") << "with the model's default paint of that version";
    EXPECT_TRUE(BodyIs(configurator_test::Red)) << "painted on the car";
    EXPECT_TRUE(car->Owner().Find("Spoiler")->ActiveSelf()) << "the version's own part shows";

    // The list has two versions and index 1 is shown, so next wraps to 0. The paint stays red
    // because the model has no default for this version yet.
    chooser->NextVersion();
    d.Step();
    EXPECT_EQ(manager->currentVersionID, "hyline 145") << "next wraps to the first version and applies it";
    EXPECT_FALSE(car->Owner().Find("Spoiler")->ActiveSelf()) << "the other version's part hides";
    EXPECT_TRUE(car->Owner().Find("Badge")->ActiveSelf()) << "and this version's part shows";
    EXPECT_EQ(manager->currentDicoColor, "red_r1") << "without default paints for the version the configurator's paint stays";

    // Defaults are read when a version is applied, so the new entry needs another application.
    // Previous wraps from 0 to 1 and next returns to 0. The stop on "edition+" brings its red
    // default again, so a grey body can only come from this entry.
    car->configurator->defaultColors.Set("hyline 145", { "qnc_grey", "" });
    chooser->PreviousVersion();
    chooser->NextVersion();
    d.Step();
    EXPECT_EQ(manager->currentDicoColor, "qnc_grey") << "the version's default paint replaces a paint the version allows too";
    EXPECT_TRUE(BodyIs(configurator_test::Grey)) << "and is painted on the car";
}

TEST_F(ChooseConfigurableVersionTest, ACarWithoutAnAllowedVersionGoesBackToTheCatalogue)
{
    // The manager still holds the offer. Only the car is taken away, which leaves no version
    // allowed.
    app->currentCar = nullptr;
    chooser->Show("vordi_test");
    d.Step();
    EXPECT_TRUE(d.world.GetLog().Contains("[ChooseVersionUI]No compatible version found for car vordi_test")) << "the error names the car";
    EXPECT_TRUE(catalogue->mainUI->ActiveSelf()) << "the catalogue shows again";
    EXPECT_FALSE(chooser->mainUI->ActiveSelf()) << "the chooser stays hidden";
}

TEST_F(ChooseConfigurableVersionTest, ValidatingShowsThePreparedCar)
{
    // Hidden first, so the check after the press shows that validating activated it.
    car->Owner().SetActive(false);
    // The showroom controller has its own currentCar, separate from the one the fixture set on the
    // app.
    showroom->currentCar = car;
    chooser->Show("vordi_test");
    d.StepSeconds(1.0f);
    // No bundle was put on disk, so unlike a catalogue version this one does not depend on a
    // download.
    ASSERT_TRUE(validate->interactable) << "a configurable car's version can always be validated";
    validate->Press();
    d.Step();
    EXPECT_TRUE(car->Owner().ActiveSelf()) << "the chosen version's car shows";
    EXPECT_FALSE(chooser->mainUI->ActiveSelf()) << "validating hides the chooser";
}

}
