#pragma once

#include "Vehicles/CarConfiguratorManager.h"

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

// Asks the brand's online configurator, through the proxy script of the
// configurator proxy server, for a link that reopens the current
// configuration, and from that link for a configuration code, a PDF address
// or the online price. Every request is one JSON POST; results reach the
// listeners through the events below, with empty strings when a link, code or
// PDF request failed (a failed price raises nothing).
//
// One request at a time: a new request or Cancel stops the previous one, and
// each routine reads the reply of its own transfer only, so a late reply of a
// stopped request can never be taken for the answer of a later one.
class CarConfiguratorApi : public engine::Component {
public:
    using OnConfigurationLinkReady = engine::Event<std::string>;
    using OnConfigurationLinkAvailable = engine::Event<std::string>;
    using OnConfigurationCodeReceived = engine::Event<std::string>;
    using OnPDFReady = engine::Event<std::string, std::string>;
    using OnPriceReady = engine::Event<std::string>;
    using OnStatusUpdate = engine::Event<float, std::string>;
    // The configuration a code stands for; an empty admin code on failure.
    using OnCarConfigurationFromCode = engine::Event<CarConfiguratorManager::LinkedConfiguration>;

    enum class GenerationType { ConfiguratorLink = 0, ConfiguratorCode = 1, PDF = 2, Price = 3 };

    // The text members of a successful reply; a member that is not text is left out.
    using ProxyReply = std::map<std::string, std::string, std::less<>>;

    static constexpr const char* ScriptName = "quorvel_api_proxy.php";
    // A request whose reply has not come by then fails like a lost connection.
    static constexpr int ReplyTimeoutSeconds = 60;

    void GetConfiguratorLink();
    void GetConfigurationCode();
    void GetPDF();
    void GetPrice();
    void Cancel();
    void Stop() { Cancel(); }
    // Asks the configuration the proxy keeps for a code and hands it to
    // `onCarConfigurationFromCode`; the current configuration is not changed.
    void GetCarConfigFromCode(const std::string& code);
    // The content server given at launch, else `proxyBaseURL`.
    std::string GetProxyBaseUrl() const;

    // The compact JSON body of `action` for the current configuration; `link` and `code`
    // are the members the follow-up actions carry ("code" is the code itself for
    // "getCarFromCode"). Empty when "generateLink" has no configurator or offer to read.
    std::string RequestBody(std::string_view action, const std::string& link = {}, const std::string& code = {});

    // Reads a reply body: the text members when it is a JSON object whose "success" is
    // true. Otherwise nothing, and `error` says why: the proxy's "error" text, or the
    // parser's message with `parseFailed` set.
    static std::optional<ProxyReply> ReadReply(std::string_view body, std::string& error, bool& parseFailed);
    // The configuration of a "getCarFromCode" reply body: its four text members and,
    // when the proxy keeps the configuration whole under "configuration", the
    // rest of the link request's members. Nothing without an admin code or a version.
    static std::optional<CarConfiguratorManager::LinkedConfiguration> ReadCodeConfiguration(std::string_view body);
    // Whether an address from the proxy may be handed to the browser: http or https only.
    static bool IsOpenableUrl(std::string_view url);

    OnConfigurationLinkReady onConfigurationLinkReady;
    OnConfigurationLinkAvailable onConfigurationLinkAvailable;
    OnConfigurationCodeReceived onConfigurationCodeReceived;
    OnPDFReady onPDFReady;
    OnPriceReady onPriceReady;
    OnStatusUpdate onStatusUpdate;
    OnCarConfigurationFromCode onCarConfigurationFromCode;
    engine::Ref<CarConfiguratorManager> carConfigurationManager;
    std::string brand { "VORDI" };
    // The configurator proxy server when no content server was given at launch.
    std::string proxyBaseURL;
    engine::RoutineHandle timeoutRoutine;
    engine::RoutineHandle generateLinkRoutine;
    GenerationType generationType { GenerationType::ConfiguratorLink };
    // The last successful reply of a current request.
    std::optional<ProxyReply> _proxyResult;

protected:
    void Awake() override;

private:
    void StartRequest(GenerationType type);
    void OnLinkReady(const std::string& url);
    void ReportFailure();
    std::string CarId() const;

    // `replyBody`, when given, receives the text of a successful reply.
    engine::RoutineOf<std::optional<ProxyReply>> Send(std::string action, std::string body, std::string* replyBody = nullptr);
    // Send, then the reply when its `member` is not empty; otherwise `missing` is logged
    // (for a reply without it) and the failure reported.
    engine::RoutineOf<std::optional<ProxyReply>> Ask(std::string action, std::string body, const char* member, const char* missing);
    engine::Routine LinkRoutine();
    engine::Routine CodeRoutine(std::string link, bool withPdf);
    engine::Routine PdfRoutine(std::string link, std::string code);
    engine::Routine PriceRoutine(std::string link);
    engine::Routine CodeLookupRoutine(std::string code);

    engine::RoutineHandle lookupRoutine_;
    engine::ScopedConnection linkConnection_;
};
