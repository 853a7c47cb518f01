// The configuration link popup as the car view builds it: its states after
// each kind of result, what it opens, and the retry in the last mode.
#include "AppManagement/Analytics.h"
#include "AppManagement/AnalyticsRecorder.h"
#include "AppManagement/AppManager.h"
#include "Scenes/ConfiguratorLinkPopup.h"
#include "UI/ConfiguratorLinkUI.h"
#include "Vehicles/CarAnimated.h"
#include "Vehicles/CarConfigurator.h"
#include "Vehicles/CarConfiguratorApi.h"

#include "engine/core/SceneObject.h"
#include "engine/platform/UrlOpener.h"
#include "engine/testing/TestDriver.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A configurable current car with the given product address, the proxy
// client without any transport (so every request fails at once, as a lost
// connection does), the popup, and a recording link opener and analytics.
struct LinkPopup {
    // Declared first and so destroyed last: the raw pointers below point at components of this
    // world, which must not be used once it is gone.
    engine::TestDriver d;
    // Handed to the world as its analytics sink while the scene keeps a share, so a test reads the
    // very events that the popup's code sends.
    std::shared_ptr<AnalyticsRecorder> recorder { std::make_shared<AnalyticsRecorder>() };
    std::shared_ptr<engine::ScriptedUrlOpener> opener { std::make_shared<engine::ScriptedUrlOpener>() };
    CarConfiguratorApi* api { nullptr };
    ConfiguratorLinkUI* popup { nullptr };

    // Both services are registered before any component is created, so that no component starts
    // without the recorder and the link opener. The API component and the popup come last, when
    // the current car they may ask about is already in place.
    explicit LinkPopup(const std::string& productUri)
    {
        d.world.GetLog().SetEchoToStderr(false);
        d.world.SetService<AnalyticsSink>(recorder);
        d.world.SetService<engine::UrlOpener>(opener);
        d.world.CreateObject("Analytics").AddComponent<Analytics>();
        auto* app = &d.world.CreateObject("AppManager").AddComponent<AppManager>();
        CarBundleDescription entry;
        // The same id is given to the car below. It ties the current car to this entry and so to
        // the product address under test.
        entry.carId = "c1";
        entry.productUri = productUri;
        app->SetCountries({ { "France", { entry } } });
        // The id is looked up by name, so the countries must be set before this line.
        app->currentCountry = app->GetCountryId("France");
        auto& car = d.world.CreateObject("Car").AddComponent<CarAnimated>();
        car.carId = "c1";
        car.configurator = &car.Owner().AddComponent<CarConfigurator>();
        app->currentCar = &car;
        api = &d.world.CreateObject("CarConfiguratorApi").AddComponent<CarConfiguratorApi>();
        popup = &Scenes::BuildConfiguratorLinkPopup(d.world.CreateObject("View"));
        // One frame passes before a test touches the popup, so what the components do on their
        // first frame is behind it.
        d.Step();
    }

    // A null object counts as not shown. The whole parent chain is checked, so an active button
    // under a hidden parent is not shown either.
    bool Shown(const engine::SceneObject* object) const { return object && object->ActiveInHierarchy(); }
    bool OpenShown() const { return Shown(&popup->goToConfiguratorButton->Owner()); }
    // Stricter than OpenShown: a button that is visible but greyed out does not count.
    bool OpenTakesTaps() const { return OpenShown() && popup->goToConfiguratorButton->interactable; }
    bool RetryShown() const { return Shown(&popup->retryConfiguratorButton->Owner()); }
    bool ErrorShown() const { return Shown(popup->errorUI.Get()); }

    // The events of that name, in order.
    std::vector<AnalyticsEvent> Events(const std::string& name) const
    {
        // Copies are returned, so a list taken earlier does not change when more events are
        // recorded. The retry test asks again to see a new count.
        std::vector<AnalyticsEvent> found;
        for (const auto& e : recorder->events) {
            if (e.name == name) {
                found.push_back(e);
            }
        }
        return found;
    }
};

// Gives the value of the first parameter with that name. A parameter that is absent gives
// "<missing>", which keeps it apart from one that is present but empty. A value that is not a
// string makes std::get throw, which fails the test.
std::string Text(const AnalyticsEvent& event, const std::string& name)
{
    for (const auto& p : event.params) {
        if (p.name == name) {
            return std::get<std::string>(p.value);
        }
    }
    return "<missing>";
}

// Lets the popup's own request fail, then raises the API's event by hand as if the answer had
// come, and compares what the popup shows, logs and opens with the row of the table.
TEST(ConfiguratorLinkUI, ALinkIsOpenedOnTheProductPageOnlyAsAWebAddress)
{
    // In the first row the link is only a query, so the address to open is the product address
    // followed by the link. In the second the product address is empty and the link must be a full
    // address by itself. An empty link plays a failed request.
    const struct {
        const char* name;
        const char* productUri;
        const char* link;
        const char* opened; // empty: the popup fails and opens nothing
    } cases[] = {
        { "link after the product address", "https://www.vordi.example/en/terran", "?configuration=AB12",
            "https://www.vordi.example/en/terran?configuration=AB12" },
        { "no product address: the link alone", "", "https://cfg.example/c/1", "https://cfg.example/c/1" },
        { "not a web address", "", "javascript:alert(1)", "" },
        { "a failed request", "https://www.vordi.example/en/terran", "", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scene for each row, so the event counts and the list of opened addresses start
        // from zero.
        LinkPopup p(c.productUri);
        p.popup->ShowConfig();
        // The error is up before the answer arrives, so in the rows that succeed its absence below
        // shows that the answer took it down.
        ASSERT_TRUE(p.ErrorShown()) << "without a transport the request fails at once";
        p.api->onConfigurationLinkAvailable.Invoke(c.link);
        const bool ready = *c.opened != '\0';
        EXPECT_EQ(p.OpenTakesTaps(), ready) << "the open button takes taps exactly when there is an address";
        EXPECT_EQ(p.ErrorShown(), !ready) << "the error shows exactly when there is none";
        EXPECT_EQ(p.RetryShown(), !ready) << "so does the retry button";
        EXPECT_EQ(p.popup->configURL, c.opened) << "the address to open";
        // This depends on the link and not on whether it can be opened: the javascript row is
        // logged once although its address is refused, and only the empty link logs nothing.
        EXPECT_EQ(p.Events("ConfiguratorLinkReady").size(), *c.link ? 1u : 0u) << "a received link is logged";
        // Called directly and not through the button, so in the failing rows the method itself
        // must refuse to open anything, whatever state the button is in.
        p.popup->GoToConfiguratorWebsite();
        EXPECT_EQ(p.opener->opened, ready ? std::vector<std::string> { c.opened } : std::vector<std::string> {}) << "what the platform opens";
        EXPECT_EQ(p.Events("OpenConfigurator").size(), ready ? 1u : 0u) << "opening the link is logged";
        EXPECT_FALSE(p.Shown(p.popup->mainUI.Get())) << "the popup closes in every case";
    }
}

// Opens the popup twice without closing it in between, first for a link and then for a PDF, so
// what is left of the first mode would show up in the texts or in the retry.
TEST(ConfiguratorLinkUI, AFailedPdfLogsAnEmptyAddressAndRetriesInTheLastMode)
{
    LinkPopup p("https://www.vordi.example/en/terran");
    p.popup->ShowConfig();
    p.popup->ShowPDF();
    EXPECT_EQ(p.popup->currentLinkType, ConfiguratorLinkUI::EnumLinkType::PDF) << "the second opening sets the mode";
    EXPECT_EQ(p.popup->titleUI->text, "[CONFIGLINK_TITLEPDF]") << "and overwrites the texts";
    EXPECT_EQ(p.popup->letsGoTextUI->text, "[CONFIGLINK_VALIDATEPDF]") << "the open button names the PDF";
    auto ready = p.Events("ConfigurationPDFReady");
    // An assertion that stops the test, because the next check reads the first element.
    ASSERT_EQ(ready.size(), 1u) << "a failed PDF request still logs the PDF-ready event";
    EXPECT_EQ(Text(ready[0], "ConfigurationPDFCode"), "") << "with an empty address";
    EXPECT_TRUE(p.ErrorShown() && p.RetryShown() && !p.OpenShown()) << "the error and the retry show, the open button does not";

    // Retry repeats the request of the current mode without going through the opening: the ready
    // event goes from one to two while the asking event stays at one.
    p.popup->Retry();
    EXPECT_EQ(p.Events("ConfigurationPDFReady").size(), 2u) << "the retry asks for a PDF again";
    EXPECT_EQ(p.Events("AskConfiguratorPDF").size(), 1u) << "a retry is not a new opening";
}

// Raises the PDF answer by hand, once with a web address and once with a file address, on the same
// popup.
TEST(ConfiguratorLinkUI, APdfShowsItsCodeAndOpensAsAPdf)
{
    LinkPopup p("https://www.vordi.example/en/terran");
    p.popup->ShowPDF();
    // The first argument is the configuration code to show, the second the address to open.
    p.api->onPDFReady.Invoke("C0DE42", "http://127.0.0.1:8080/configurator-pdf/C0DE42.pdf");
    EXPECT_TRUE(p.OpenTakesTaps() && !p.ErrorShown()) << "a PDF address is ready to open";
    EXPECT_EQ(p.popup->codeUI->text, "[CONFIGLINK_CODE] C0DE42") << "the configuration code shows with the PDF";
    p.popup->GoToConfiguratorWebsite();
    EXPECT_EQ(p.opener->opened, std::vector<std::string> { "http://127.0.0.1:8080/configurator-pdf/C0DE42.pdf" })
        << "the PDF address is opened as given, without the product address";
    EXPECT_EQ(p.Events("OpenConfigurationPDF").size(), 1u) << "opening a PDF is logged as such";
    EXPECT_TRUE(p.Events("OpenConfigurator").empty()) << "and not as a link";

    // Opening again after a success must not leave the earlier address ready, so the open button
    // has to be gone after the refused one.
    p.popup->ShowPDF();
    p.api->onPDFReady.Invoke("C0DE42", "file:///etc/passwd");
    EXPECT_TRUE(p.ErrorShown() && !p.OpenShown()) << "a PDF address that is not a web address is a failure";
}

// In code mode the result is only a text, so success shows neither the error nor the open button.
TEST(ConfiguratorLinkUI, ACodeShowsWithoutAnythingToOpen)
{
    LinkPopup p("https://www.vordi.example/en/terran");
    p.popup->ShowCode();
    p.api->onConfigurationCodeReceived.Invoke("C0DE42");
    EXPECT_EQ(p.popup->codeUI->text, "[CONFIGLINK_CODE] C0DE42") << "the code shows";
    EXPECT_FALSE(p.ErrorShown() || p.RetryShown()) << "a code is a result";
    EXPECT_FALSE(p.OpenShown()) << "a code alone is not an address to open";

    // An empty configuration is the answer for an unknown code. It is reported in the restore
    // status text, apart from the code shown above.
    p.api->onCarConfigurationFromCode.Invoke(CarConfiguratorManager::LinkedConfiguration {});
    EXPECT_EQ(p.popup->restoreStatusUI->text, "[CONFIGLINK_UNKNOWNCODE]") << "a code the proxy does not know restores nothing";
}

}
