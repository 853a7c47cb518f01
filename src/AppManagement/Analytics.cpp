/*
 * Turns steps of the user's session into named events and hands them to the analytics sink of the
 * world. The public methods that report a step fix the event name and the parameter names, wrap
 * the arguments they send with Text or Integer, and pass the result to Send, which looks up the
 * sink and logs the event at once. Times go through WholeSeconds first. Nothing is stored or
 * queued here, so events reach the sink in the order of the calls. Start sends the app-open event
 * on its own, without a caller in this class.
 */
#include "AppManagement/Analytics.h"

#include "engine/core/Log.h"

#include <cmath>

using engine::Log;

namespace {
// Fills the text alternative of the parameter's variant. The value is copied, so the event does
// not depend on the caller's string.
AnalyticsParameter Text(std::string name, const std::string& value) { return { std::move(name), value }; }
// Fills the integer alternative. An int argument, such as the luggage count, widens to 64 bits
// without loss.
AnalyticsParameter Integer(std::string name, int64_t value) { return { std::move(name), value }; }
}

// Static, so the conversion can be used without a manager or a world; the load and download time
// events share it.
int64_t Analytics::WholeSeconds(float seconds)
{
    // nearbyint follows the current rounding mode, by default to nearest with halves to even: 2.5
    // gives 2 and 3.5 gives 4. Rounding comes before the range test, so the value tested is the
    // one converted; NaN and infinity pass through unchanged and are caught there.
    const float rounded = std::nearbyint(seconds);
    // Converting a NaN or an out-of-range float to an integer is undefined.
    if (!std::isfinite(rounded) || std::fabs(rounded) >= 9.2e18f) {
        Log::Warning("[Analytics] Time value out of range, sent as 0");
        return 0;
    }
    // The size is below 9.2e18 here, just under the int64_t limit of about 9.223e18, so the cast
    // is defined. Negative times are converted too: -1.5 gives -2.
    return static_cast<int64_t>(rounded);
}

// The one way out to the sink. Both arguments are taken by value and moved into the event, so
// callers can pass temporaries without a further copy.
void Analytics::Send(std::string name, std::vector<AnalyticsParameter> params)
{
    // The sink is looked up for each event, not cached, so the one registered in the world at that
    // moment receives it. The event is a temporary that ends with this statement: a sink that
    // keeps events must copy them, as AnalyticsRecorder does.
    AnalyticsSink::Of(GetWorld()).LogEvent(AnalyticsEvent { std::move(name), std::move(params) });
}

void Analytics::Start()
{
    // A copy brought by a reloaded first scene is on its way out: the run's
    // app-open event was sent by the first one.
    if (willBeDestroyed) {
        return;
    }
    Send("app_open");
}

void Analytics::AddStartScreen()
{
    Send("StartScreen");
    Log::Info("Analytics: Start screen event");
}

void Analytics::AddSettingsEvent()
{
    Send("Settings");
    Log::Info("Analytics: Settings event");
}

void Analytics::AddCameraPermissionGrantedEvent()
{
    Send("CameraPermissionGranted");
    Log::Info("Analytics: CameraPermissionGranted event");
}

void Analytics::AddCameraPermissionRefusedEvent()
{
    Send("CameraPermissionRefused");
    Log::Info("Analytics: CameraPermissionRefused event");
}

void Analytics::AddCameraPermissionGoToSettingsEvent()
{
    Send("CameraPermissionGoToSettings");
    Log::Info("Analytics: CameraPermissionGoToSettings event");
}

// The event is named after the launch of the scene, not after the method; the name sent is the one
// to look for in the reports.
void Analytics::AddMainSceneEvent()
{
    Send("LaunchMainScene");
    Log::Info("Analytics: LaunchMainScene event");
}

// The load time goes out as an integer of whole seconds, so a load of 0.4 s is reported as 0 and
// one of 1.5 s as 2.
void Analytics::AddTranslationsLoaded(float time)
{
    Send("TranslationsLoaded", { Integer("TranslationsLoadTime", WholeSeconds(time)) });
    Log::Info("Analytics: TranslationsLoaded event logged ");
}

void Analytics::AddColorsLoaded(float time)
{
    Send("ColorsLoaded", { Integer("ColorsLoadTime", WholeSeconds(time)) });
    Log::Info("Analytics: ColorsLoaded event logged ");
}

void Analytics::AddCatalogLoaded(float time)
{
    Send("CatalogLoaded", { Integer("CatalogLoadTime", WholeSeconds(time)) });
    Log::Info("Analytics: Catalog loaded event logged ");
}

// Uses its own event and parameter names, all with an Init suffix, so the regional settings found
// at start stay apart from the ones chosen later, which go through AddRegionalsEvent.
void Analytics::AddInitRegionalsEvent(const std::string& country, const std::string& language)
{
    Send("RegionalsEventInit", { Text("RegionalCountryInit", country), Text("RegionalLanguageInit", language) });
    Log::Info("Analytics: Regional selected at start event" + country + "/" + language);
}

// AppManager::UpdateLanguagesSettings calls this after a change of settings, with the ISO code and
// the language's name. The country text is empty when the current country has no entry in the
// country table.
void Analytics::AddRegionalsEvent(const std::string& country, const std::string& language)
{
    Send("RegionalsEvent", { Text("RegionalCountry", country), Text("RegionalLanguage", language) });
    Log::Info("Analytics: Regional selected event" + country + "/" + language);
}

void Analytics::AddValidLegals()
{
    Send("ValidLegals");
    Log::Info("Analytics: Valid legals event");
}

void Analytics::AddFirstDisplayCarList()
{
    Send("FirstDisplayCarList");
    Log::Info("Analytics: First Display car list event");
}

void Analytics::AddCarEvent(const std::string& carId, const std::string& definition)
{
    Send("Car", { Text("CarId", carId), Text("CarDefinition", definition) });
    Log::Info("Analytics: Car event logged for (" + carId + ") - " + definition);
}

void Analytics::AddCarCustomizeMenuEvent(const std::string& carId)
{
    Send("CustomizeMenu", { Text("CarCustomizeMenuId", carId) });
    Log::Info("Analytics: Car CustomizeMenu event logged for (" + carId + ")");
}

void Analytics::AddCarChangeVersionEvent(const std::string& carId, const std::string& definition)
{
    Send("CarChangeVersion", { Text("CarChangeVersionId", carId), Text("CarChangeVersionDefinition", definition) });
    Log::Info("Analytics: Car ChangeVersion event logged for (" + carId + ") - " + definition);
}

// The colour is in the event but not in the log line; the engine, option, upholstery and wheels
// methods below do the same.
void Analytics::AddCarChangeColorEvent(const std::string& carId, const std::string& color)
{
    Send("CarChangeColorEvent", { Text("CarChangeColorId", carId), Text("CarChangeColor", color) });
    Log::Info("Analytics: Car Changecolor event logged for (" + carId + ")");
}

void Analytics::AddCarChangeEngineEvent(const std::string& carId, const std::string& engine)
{
    Send("CarChangeEngineEvent", { Text("CarChangeEngineId", carId), Text("CarChangeEngine", engine) });
    Log::Info("Analytics: Car Change Engine event logged for (" + carId + ")");
}

void Analytics::AddCarChangeOptionEvent(const std::string& carId, const std::string& option)
{
    Send("CarChangeOptionEvent", { Text("CarChangeOptionId", carId), Text("CarChangeOption", option) });
    Log::Info("Analytics: Car Change Option event logged for (" + carId + ")");
}

// The same text names both the event and its second parameter; the wheels event follows this
// pattern too. They are separate names, so a change to one must not be carried over to the other.
void Analytics::AddCarChangeUpholsteryEvent(const std::string& carId, const std::string& upholstery)
{
    Send("CarChangeUpholstery", { Text("CarChangeUpholsteryId", carId), Text("CarChangeUpholstery", upholstery) });
    Log::Info("Analytics: Car ChangeUpholstery event logged for (" + carId + ")");
}

void Analytics::AddCarChangeWheelsEvent(const std::string& carId, const std::string& wheels)
{
    Send("CarChangeWheels", { Text("CarChangeWheelsId", carId), Text("CarChangeWheels", wheels) });
    Log::Info("Analytics: Car wheels event logged for (" + carId + ")");
}

// From here on the methods send their event without an info log line. AppManager::OpenURL passes
// an empty car name when no car is shown.
void Analytics::AddOpenUrlEvent(const std::string& car, const std::string& url) { Send("OpenUrl", { Text("CarName", car), Text("URL", url) }); }

void Analytics::AddSnapshotEvent(const std::string& carId) { Send("Snapshot", { Text("SnapshotCarId", carId) }); }

// The car id travels under the plain parameter name "Name", unlike the other car events, whose
// parameter names tell which event they belong to.
void Analytics::AddDownloadEvent(const std::string& carId) { Send("CarDownload", { Text("Name", carId) }); }

// Carries the duration alone, so this event cannot be matched to a car or to a given CarDownload
// event by id.
void Analytics::AddDownloadedEvent(const std::string& /*carId: not sent*/, float time)
{
    Send("CarDownloaded", { Integer("CarDownloadedTime", WholeSeconds(time)) });
}

void Analytics::AddUSPMenuEvent(const std::string& carId) { Send("USPMenu", { Text("USPMenuCarName", carId) }); }

void Analytics::AddUSPEvent(const std::string& carId, const std::string& uspName)
{
    Send("CarDisplayUSP", { Text("USPCarName", carId), Text("USPItemName", uspName) });
}

void Analytics::AddShareMenuEvent(const std::string& carId) { Send("ShareMenu", { Text("ShareMenuCarName", carId) }); }

void Analytics::AddAXSMenuEvent(const std::string& carId) { Send("AXSMenu", { Text("AXSMenuCarName", carId) }); }

void Analytics::AddAXSEvent(const std::string& carId, const std::string& axsName)
{
    Send("CarDisplayAXS", { Text("AXSCarName", carId), Text("AXSItemName", axsName) });
}

void Analytics::AddAnimationEvent(const std::string& carId, const std::string& animationName)
{
    Send("CarAnimation", { Text("AnimationCarName", carId), Text("AnimationName", animationName) });
}

void Analytics::AddBootOrganizerMenuEvent(const std::string& carId) { Send("BootOrganizerMenu", { Text("BootMenuCar", carId) }); }

void Analytics::AddBootOrganizerDemoEvent(const std::string& carId, const std::string& demo)
{
    Send("BootOrganizerDemo", { Text("BootDemoCar", carId), Text("BootDemoName", demo) });
}

// The count is sent as a number, not as text, and is not checked: zero or a negative value goes
// out as it came.
void Analytics::AddBootOrganizerEvent(const std::string& carId, int nbObjects)
{
    Send("BootOrganizer", { Text("BootCar", carId), Integer("BootCarNbLuggages", nbObjects) });
}

void Analytics::AddAskConfiguratorEvent(const std::string& carName) { Send("AskConfigurator", { Text("AskConfiguratorCarName", carName) }); }

// Shares its parameter name with AddAskConfiguratorEvent; the event name alone tells the two
// requests apart.
void Analytics::AddAskConfiguratorPDFEvent(const std::string& carName)
{
    Send("AskConfiguratorPDF", { Text("AskConfiguratorCarName", carName) });
}

void Analytics::AddOpenConfiguratorEvent() { Send("OpenConfigurator"); }

// The parameter names start with OpenConfigurator although the event is ConfiguratorLinkReady.
void Analytics::AddConfiguratorLinkReadyEvent(const std::string& carName, const std::string& url)
{
    Send("ConfiguratorLinkReady", { Text("OpenConfiguratorCarName", carName), Text("OpenConfiguratorCarURL", url) });
}

void Analytics::AddConfigurationCodeEvent(const std::string& carName, const std::string& code)
{
    Send("ConfigurationCode", { Text("ConfigurationCodeCar", carName), Text("ConfigurationCodeValue", code) });
}

// The price is text and is sent untouched, with whatever currency sign or separators the caller
// put in it.
void Analytics::AddConfigurationPriceEvent(const std::string& carName, const std::string& price)
{
    Send("ConfigurationPrice", { Text("ConfigurationPriceCar", carName), Text("ConfigurationPriceValue", price) });
}

void Analytics::AddConfigurationPDFReadyEvent(const std::string& carName, const std::string& code)
{
    Send("ConfigurationPDFReady", { Text("ConfigurationPDFCar", carName), Text("ConfigurationPDFCode", code) });
}

// The event name says Configuration where the method says Configurator.
void Analytics::AddOpenConfiguratorPDFEvent() { Send("OpenConfigurationPDF"); }

void Analytics::AddRealScaleEvent() { Send("RealScaleButton"); }

void Analytics::AddDriverViewEvent() { Send("DriverViewButton"); }

void Analytics::AddNormalViewEvent() { Send("NormalViewButton"); }

void Analytics::CarPlacedOnPlane() { Send("CarPlacedOnPlane"); }

void Analytics::AddMRLinkEvent(const std::string& headsetCode, const std::string& /*headsetName: not sent*/)
{
    Send("MRLinkConnection", { Text("MRLinkHeadsetCode", headsetCode) });
}

void Analytics::AddBackTo3DEvent() { Send("BackTo3D"); }

void Analytics::AddActivateAREvent() { Send("ActivateAR"); }
