/*
 * Exchanges car configurations with a proxy through JSON POST requests, as coroutines that report
 * through events. A link, code, PDF or price request begins in StartRequest, which runs
 * LinkRoutine; the link then comes back through onConfigurationLinkReady to OnLinkReady, which
 * picks the next step from generationType. The steps of this chain share the handle
 * generateLinkRoutine, so one stop ends whichever is current. Looking up a configuration from a
 * code is a separate path with its own handle. Both paths use RequestBody, Send and ReadReply.
 */
#include "Vehicles/CarConfiguratorApi.h"

#include "AppManagement/Analytics.h"
#include "AppManagement/AppManager.h"
#include "AppManagement/TranslationManager.h"
#include "Vehicles/CarAXSManager.h"
#include "Vehicles/CarAnimated.h"
#include "Vehicles/CarConfigurator.h"
#include "Vehicles/CarConfiguratorManager.h"
#include "Vehicles/Content/ContentServerSettings.h"

#include "engine/core/JsonLimits.h"
#include "engine/core/Log.h"
#include "engine/core/StringUtil.h"
#include "engine/core/World.h"
#include "engine/net/HttpClient.h"

#include <nlohmann/json.hpp>


using engine::Log;
using Json = nlohmann::ordered_json;

namespace {

// An absent member and an empty one give the same result, so callers need only test for empty.
std::string Member(const CarConfiguratorApi::ProxyReply& reply, const char* name)
{
    auto it = reply.find(name);
    return it == reply.end() ? std::string {} : it->second;
}

// One entry per accessory of the current car whose object exists, in list
// order: its offer reference and whether its object is active by its own flag.
Json AccessoryList()
{
    Json list = Json::array();
    auto* app = AppManager::instance();
    auto* car = app ? app->currentCar.Get() : nullptr;
    auto* accessories = car ? car->carAXSManager.Get() : nullptr;
    // With no app, car or accessory manager the result is an empty array, not null, so "axsList"
    // in the request is an array in every case.
    if (!accessories) {
        return list;
    }
    for (const auto& axs : accessories->axsList) {
        if (axs.obj) {
            // The nested braces make a JSON object, since each inner pair starts with a string.
            // ReadCodeConfiguration reads the same two names back, so they must change together.
            list.push_back(Json { { "reference", axs.reference }, { "active", axs.obj->ActiveSelf() } });
        }
    }
    return list;
}

// Gives an empty string when the member is missing or not text. A `doc` that is not an object is
// accepted too, since find then returns end().
std::string TextOf(const Json& doc, const char* name)
{
    auto it = doc.find(name);
    return it != doc.end() && it->is_string() ? it->get<std::string>() : std::string {};
}

}

std::optional<CarConfiguratorManager::LinkedConfiguration> CarConfiguratorApi::ReadCodeConfiguration(std::string_view body)
{
    std::string error;
    bool parseFailed = false;
    // ReadReply checks the size limits, the syntax and the success flag first, so the second parse
    // further down only sees text that has already been accepted.
    auto reply = ReadReply(body, error, parseFailed);
    // A configuration needs at least an admin id and a version. Colour and engine may be missing
    // and are then left empty.
    if (!reply || Member(*reply, "adminId").empty() || Member(*reply, "versionLabel").empty()) {
        return std::nullopt;
    }
    CarConfiguratorManager::LinkedConfiguration configuration;
    configuration.adminCode = Member(*reply, "adminId");
    configuration.versionID = Member(*reply, "versionLabel");
    configuration.colorCode = Member(*reply, "colorCode");
    configuration.engineID = Member(*reply, "engineCode");
    // The rest of the configuration, when the proxy keeps it whole; a part of
    // the wrong shape is left out, as a missing one.
    const Json doc = Json::parse(body, nullptr, false);
    // "configuration" is an object, so it is not in `reply`, which holds string members only; that
    // is why the body is parsed again here.
    auto whole = doc.find("configuration");
    if (whole == doc.end() || !whole->is_object()) {
        return configuration;
    }
    configuration.wheelsEquipmentCode = TextOf(*whole, "wheelsEquipmentCode");
    configuration.upholsteryID = TextOf(*whole, "upholsteryID");
    if (auto packs = whole->find("packsIDs"); packs != whole->end() && packs->is_array()) {
        for (const auto& pack : *packs) {
            if (pack.is_string()) {
                configuration.packsIDs.push_back(pack.get<std::string>());
            }
        }
    }
    if (auto axs = whole->find("axsList"); axs != whole->end() && axs->is_array()) {
        for (const auto& entry : *axs) {
            // For an entry that is not an object `active` is just a filler, and the is_object test
            // that comes first below keeps it from being used.
            auto active = entry.is_object() ? entry.find("active") : entry.end();
            // Both members must have the right type: {"reference": "A1", "active": true} is kept
            // as ("A1", true), while "active": 1 or an empty reference drops the entry.
            if (entry.is_object() && active != entry.end() && active->is_boolean() && !TextOf(entry, "reference").empty()) {
                configuration.accessories.emplace_back(TextOf(entry, "reference"), active->get<bool>());
            }
        }
    }
    return configuration;
}

void CarConfiguratorApi::Awake()
{
    // This subscription is what continues the chain after LinkRoutine. The event fires for all
    // four generation types, whereas onConfigurationLinkAvailable passes on a link only when the
    // link itself was asked for.
    linkConnection_ = onConfigurationLinkReady.Add(this, [this](const std::string& url) { OnLinkReady(url); });
}

// A non-empty address from the ContentServerSettings service takes precedence over the component's
// own proxyBaseURL. It is read again for each request, so a changed setting applies from the next
// one.
std::string CarConfiguratorApi::GetProxyBaseUrl() const
{
    if (auto* settings = GetWorld().GetService<ContentServerSettings>(); settings && !settings->url.empty()) {
        return settings->url;
    }
    return proxyBaseURL;
}

std::string CarConfiguratorApi::CarId() const
{
    auto* app = AppManager::instance();
    return app && app->currentCar ? app->currentCar->carId : std::string {};
}

bool CarConfiguratorApi::IsOpenableUrl(std::string_view url)
{
    const std::string head = engine::StringUtil::ToLowerAscii(url.substr(0, 8));
    return (head.rfind("http://", 0) == 0 && url.size() > 7) || (head == "https://" && url.size() > 8);
}

// Builds the JSON text for one action. "generateLink" describes the whole current configuration,
// "getCarFromCode" sends only the code and language, and the other actions refer to a link made
// earlier, with "getPDF" adding the code.
std::string CarConfiguratorApi::RequestBody(std::string_view action, const std::string& link, const std::string& code)
{
    auto* app = AppManager::instance();
    const std::string language = app ? app->GetLanguageCode() : std::string {};
    Json body;
    body["action"] = action;
    if (action == "generateLink") {
        auto* manager = carConfigurationManager.Get();
        // The empty string is the failure signal: Send refuses an empty body, and Ask then reports
        // the failure to the listeners.
        if (!manager) {
            return {};
        }
        std::string country = app ? app->GetCountryIsoCode() : std::string {};
        // The ISO code of the United Kingdom is GB, so "uk" in any letter case is replaced. Other
        // countries go out as the app gives them.
        if (engine::StringUtil::ToLowerAscii(country) == "uk") {
            country = "GB";
        }
        body["adminCode"] = manager->importerData.adminCode;
        body["versionID"] = manager->currentVersionID;
        body["engineID"] = manager->currentEngineID;
        body["colorCode"] = manager->currentDicoColor;
        // The wheels are sent as the code that WheelEquipmentCode returns for the current id, not
        // as the id. This name and "upholsteryID", "packsIDs" and "axsList" are also the ones
        // ReadCodeConfiguration looks for.
        body["wheelsEquipmentCode"] = manager->WheelEquipmentCode(manager->currentWheelsID);
        body["upholsteryID"] = manager->currentUpholsteryID;
        body["packsIDs"] = manager->currentPacksIDs;
        body["axsList"] = AccessoryList();
        body["language"] = language;
        body["country"] = country;
        body["brand"] = brand;
        body["carId"] = CarId();
    } else if (action == "getCarFromCode") {
        body["code"] = code;
        body["language"] = language;
    } else {
        body["configUrl"] = link;
        if (action == "getPDF") {
            body["code"] = code;
        }
        body["language"] = language;
    }
    return body.dump();
}

// Accepts a reply only if it is an object whose "success" is the boolean true; the text "true" is
// refused. On failure `error` holds the reason, which may be empty if the proxy gave none, and
// `parseFailed` tells unreadable text from a refusal.
std::optional<CarConfiguratorApi::ProxyReply> CarConfiguratorApi::ReadReply(std::string_view body, std::string& error, bool& parseFailed)
{
    error.clear();
    parseFailed = false;
    // The limits are checked before the parser runs, so text that exceeds them is never turned
    // into a document.
    if (std::string why; !engine::JsonLimits::Check(body, why)) {
        error = why;
        parseFailed = true;
        return std::nullopt;
    }
    Json doc;
    try {
        doc = Json::parse(body);
    } catch (const Json::exception& e) {
        error = e.what();
        parseFailed = true;
        return std::nullopt;
    }
    if (!doc.is_object()) {
        error = "the reply is not an object";
        return std::nullopt;
    }
    auto success = doc.find("success");
    if (success == doc.end() || !success->is_boolean() || !success->get<bool>()) {
        auto it = doc.find("error");
        error = it != doc.end() && it->is_string() ? it->get<std::string>() : std::string {};
        return std::nullopt;
    }
    ProxyReply reply;
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        // Members that are not strings are left out. A reply with "price": 100 therefore has no
        // price for Ask, while "price": "100" has one.
        if (it.value().is_string()) {
            reply.emplace(it.key(), it.value().get<std::string>());
        }
    }
    return reply;
}

// Strings are taken by value because the coroutine outlives the call expression. `replyBody` must
// stay valid until the routine ends and is written only on success. Failures are logged here but
// not sent to listeners; that is left to the caller.
engine::RoutineOf<std::optional<CarConfiguratorApi::ProxyReply>> CarConfiguratorApi::Send(std::string action, std::string body, std::string* replyBody)
{
    auto* http = GetWorld().GetService<engine::HttpClient>();
    // Cleared before the first check, so that a failed request does not leave the previous reply
    // in place. Link steps and code lookups share this field.
    _proxyResult.reset();
    if (!http || body.empty()) {
        Log::Error("[CarConfigApi] Proxy error (" + std::string(ScriptName) + "): " + (http ? "nothing to send for " + action : "no HTTP client"));
        co_return std::nullopt;
    }
    engine::HttpRequestOptions options;
    options.headers = { { "Content-Type", "application/json" }, { "accept", "application/json" } };
    options.timeoutSeconds = ReplyTimeoutSeconds;
    options.kind = engine::HttpBodyKind::Document;
    auto request = http->Post(GetProxyBaseUrl() + "/" + ScriptName, std::move(body), "application/json", std::move(options));
    co_await request;
    if (!request->Succeeded()) {
        Log::Error("[CarConfigApi] Proxy error (" + std::string(ScriptName) + "): " + request->GetError());
        Log::Error("[CarConfigApi] Proxy response: " + request->GetText());
        co_return std::nullopt;
    }
    std::string error;
    bool parseFailed = false;
    auto reply = ReadReply(request->GetText(), error, parseFailed);
    if (!reply) {
        Log::Error(parseFailed ? "[CarConfigApi] Cannot parse proxy response: " + error
                               : "[CarConfigApi] Proxy error (" + std::string(ScriptName) + "): " + error);
        co_return std::nullopt;
    }
    // Only the routine that sent the transfer gets here: a stopped routine never resumes.
    _proxyResult = reply;
    if (replyBody) {
        *replyBody = request->GetText();
    }
    co_return reply;
}

// Send for the steps of the link chain: the reply must also have a non-empty `member`, and any
// failure goes to the listeners through ReportFailure. A caller that gets nullopt only has to
// return. `member` and `missing` are kept as pointers across the wait, so they should be string
// literals.
engine::RoutineOf<std::optional<CarConfiguratorApi::ProxyReply>> CarConfiguratorApi::Ask(std::string action, std::string body, const char* member, const char* missing)
{
    auto reply = co_await Send(std::move(action), std::move(body));
    if (reply && !Member(*reply, member).empty()) {
        co_return reply;
    }
    // Send has already logged its own failures; only a good reply that lacks the member still
    // needs a message.
    if (reply) {
        Log::Error(missing);
    }
    ReportFailure();
    co_return std::nullopt;
}

// Starts a new chain in place of the running one. The old routine is stopped before generationType
// changes, because OnLinkReady and ReportFailure read the type when they run and would otherwise
// answer for the wrong request.
void CarConfiguratorApi::StartRequest(GenerationType type)
{
    onStatusUpdate.Invoke(0.0f, std::string {});
    StopRoutine(generateLinkRoutine);
    generationType = type;
    generateLinkRoutine = StartRoutine(LinkRoutine());
}

void CarConfiguratorApi::GetConfiguratorLink() { StartRequest(GenerationType::ConfiguratorLink); }
void CarConfiguratorApi::GetConfigurationCode() { StartRequest(GenerationType::ConfiguratorCode); }
void CarConfiguratorApi::GetPDF() { StartRequest(GenerationType::PDF); }
void CarConfiguratorApi::GetPrice() { StartRequest(GenerationType::Price); }

// Ends the link chain at whatever step it has reached, without sending a failure event. A code
// lookup goes on, since it has its own handle.
void CarConfiguratorApi::Cancel()
{
    StopRoutine(timeoutRoutine);
    StopRoutine(generateLinkRoutine);
}

// A new lookup replaces a pending one, so only the latest code is answered. It can run beside a
// link chain without stopping it.
void CarConfiguratorApi::GetCarConfigFromCode(const std::string& code)
{
    StopRoutine(lookupRoutine_);
    lookupRoutine_ = StartRoutine(CodeLookupRoutine(code));
}

// Failure uses the same event as success, with empty strings, so listeners must test for empty. A
// failed price request sends no event and shows only in the log.
void CarConfiguratorApi::ReportFailure()
{
    switch (generationType) {
    case GenerationType::ConfiguratorLink:
        onConfigurationLinkAvailable.Invoke(std::string {});
        break;
    case GenerationType::ConfiguratorCode:
        onConfigurationCodeReceived.Invoke(std::string {});
        break;
    case GenerationType::PDF:
        onPDFReady.Invoke(std::string {}, std::string {});
        break;
    case GenerationType::Price:
        break;
    }
}

// First step of all four request types, because the code, PDF and price are each asked for with a
// configuration link.
engine::Routine CarConfiguratorApi::LinkRoutine()
{
    Log::Info("[CarConfigApi] Generate link via proxy");
    onStatusUpdate.Invoke(0.1f, TranslationManager::Translate("[CONFIGURATOR_LINK_CAR]"));
    auto reply = co_await Ask("generateLink", RequestBody("generateLink"), "url", "[CarConfigApi] Proxy returned empty URL");
    if (!reply) {
        co_return;
    }
    const std::string url = Member(*reply, "url");
    onStatusUpdate.Invoke(1.0f, TranslationManager::Translate("[CONFIGURATOR_LINK_DONE]"));
    Log::Info("[CarConfigApi] Configuration link generated via proxy: " + url);
    onConfigurationLinkReady.Invoke(url);
    StopRoutine(timeoutRoutine);
}

void CarConfiguratorApi::OnLinkReady(const std::string& url)
{
    switch (generationType) {
    case GenerationType::ConfiguratorLink:
        onStatusUpdate.Invoke(1.0f, TranslationManager::Translate("[CONFIGURATOR_LINK_DONE]"));
        Log::Info("[CarConfigApi] Configuration Link generated");
        onConfigurationLinkAvailable.Invoke(url);
        break;
    case GenerationType::ConfiguratorCode:
        // The next step takes over generateLinkRoutine, so Cancel and StartRequest stop it and not
        // the finishing LinkRoutine.
        generateLinkRoutine = StartRoutine(CodeRoutine(url, false));
        break;
    case GenerationType::PDF:
        generateLinkRoutine = StartRoutine(CodeRoutine(url, true));
        break;
    case GenerationType::Price:
        generateLinkRoutine = StartRoutine(PriceRoutine(url));
        break;
    }
}

// Gets the code for a link, either as the final result or, with `withPdf`, as an input to
// PdfRoutine. In the second case neither the analytics event nor onConfigurationCodeReceived is
// sent.
engine::Routine CarConfiguratorApi::CodeRoutine(std::string link, bool withPdf)
{
    Log::Info("[CarConfigApi] Generate configuration code");
    onStatusUpdate.Invoke(0.9f, TranslationManager::Translate("[CONFIGURATOR_CODE]"));
    auto reply = co_await Ask("getConfigCode", RequestBody("getConfigCode", link), "code", "[CarConfigApi] No configuration code in proxy response");
    if (!reply) {
        co_return;
    }
    const std::string code = Member(*reply, "code");
    Log::Info("[CarConfigApi] Configuration code : " + code);
    if (withPdf) {
        // `link` and `code` are copied into the new routine, which goes on after this one has
        // ended.
        generateLinkRoutine = StartRoutine(PdfRoutine(link, code));
        co_return;
    }
    onStatusUpdate.Invoke(1.0f, TranslationManager::Translate("[CONFIGURATOR_LINK_DONE]"));
    if (auto* analytics = Analytics::instance()) {
        analytics->AddConfigurationCodeEvent(CarId(), code);
    }
    onConfigurationCodeReceived.Invoke(code);
}

engine::Routine CarConfiguratorApi::PdfRoutine(std::string link, std::string code)
{
    auto* app = AppManager::instance();
    Log::Info("[CarConfigApi] Generate PDF in this language : " + (app ? app->GetLanguageCode() : std::string {}));
    onStatusUpdate.Invoke(0.9f, TranslationManager::Translate("[CONFIGURATOR_PDF]"));
    auto reply = co_await Ask("getPDF", RequestBody("getPDF", link, code), "pdfUrl", "[CarConfigApi] No pdfUrl in proxy response");
    if (!reply) {
        co_return;
    }
    const std::string pdfUrl = Member(*reply, "pdfUrl");
    // The address is handed to the browser: nothing but a web address may be.
    if (!IsOpenableUrl(pdfUrl)) {
        Log::Error("[CarConfigApi] PDF address is not http or https: " + pdfUrl);
        // Ask has accepted the reply by now, so this later refusal has to be reported here.
        ReportFailure();
        co_return;
    }
    Log::Info("[CarConfigApi] PDF URL : " + pdfUrl);
    onStatusUpdate.Invoke(1.0f, TranslationManager::Translate("[CONFIGURATOR_LINK_DONE]"));
    const std::string replyCode = Member(*reply, "code");
    // The code in the PDF reply wins; if it is missing or empty, the one that was sent is passed
    // on.
    onPDFReady.Invoke(replyCode.empty() ? code : replyCode, pdfUrl);
}

engine::Routine CarConfiguratorApi::PriceRoutine(std::string link)
{
    Log::Info("[CarConfigApi] Generate price");
    onStatusUpdate.Invoke(0.9f, TranslationManager::Translate("[CONFIGURATOR_PRICE]"));
    auto reply = co_await Ask("getPrice", RequestBody("getPrice", link), "price", "[CarConfigApi] No price in proxy response");
    if (!reply) {
        co_return;
    }
    const std::string price = Member(*reply, "price");
    Log::Info("[CarConfigApi] Total price : " + price);
    onStatusUpdate.Invoke(1.0f, TranslationManager::Translate("[CONFIGURATOR_LINK_DONE]"));
    if (auto* analytics = Analytics::instance()) {
        analytics->AddConfigurationPriceEvent(CarId(), price);
    }
    onPriceReady.Invoke(price);
}

// Calls Send and not Ask, because ReportFailure answers according to generationType, which belongs
// to the link chain and says nothing about a lookup.
engine::Routine CarConfiguratorApi::CodeLookupRoutine(std::string code)
{
    Log::Info("[CarConfigApi] Get car config from code : " + code);
    onStatusUpdate.Invoke(0.1f, TranslationManager::Translate("[CONFIGURATOR_CODE_URI]"));
    // Receives the raw reply, since ReadCodeConfiguration needs the nested parts that the string
    // map drops. It lives in this routine's frame, so the pointer stays valid while Send waits.
    std::string text;
    auto reply = co_await Send("getCarFromCode", RequestBody("getCarFromCode", {}, code), &text);
    auto configuration = reply ? ReadCodeConfiguration(text) : std::nullopt;
    if (!configuration) {
        Log::Error("[CarConfigApi] Failed to get car config from code");
        // A default-made configuration stands for failure. A successful one has a non-empty
        // adminCode and versionID, which ReadCodeConfiguration requires.
        onCarConfigurationFromCode.Invoke(CarConfiguratorManager::LinkedConfiguration {});
        co_return;
    }
    Log::Info("[CarConfigApi] Admin ID : " + Member(*reply, "adminId"));
    Log::Info("[CarConfigApi] Version  : " + Member(*reply, "versionLabel"));
    Log::Info("[CarConfigApi] Color    : " + Member(*reply, "colorCode"));
    Log::Info("[CarConfigApi] Engine   : " + Member(*reply, "engineCode"));
    onStatusUpdate.Invoke(1.0f, TranslationManager::Translate("[CONFIGURATOR_LINK_DONE]"));
    onCarConfigurationFromCode.Invoke(*configuration);
}
