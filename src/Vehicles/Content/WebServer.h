#pragma once

#include "AppManagement/Singleton.h"
#include "Vehicles/Content/CountryArray.h"
#include "Vehicles/Content/Freshness.h"

#include "engine/assets/WorkerJob.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/net/HttpRequest.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class DownloaderInfo;

namespace engine {
class HttpRequest;
}

// The one component that talks to the content server. It keeps a local copy
// of every document and file it fetches under the data folder, fetches a copy
// again only when the server holds a newer one ("Last-Modified"), and falls
// back to the local copy when the server is slow or unreachable.
//
// At start it fetches, in turn, the translations, the paints and the
// catalogue and hands each to AppManager; afterwards it serves the screens
// and the car loader: a car's model bundle, its texture bundle, its offer, an
// image, or any file by URL. Every request ends with a completion event.
//
// Every download goes to a "_temp" file first, which replaces the local copy
// by an atomic rename only once its own GET succeeded (and, for documents,
// once the reader that imports it accepted it), so a cut, failed or
// ill-shaped download never replaces a good copy. A car bundle whose last
// load never ended (BundleLoadMark) is fetched again.
//
// Each start-up step begins in the frame where the step before it has its
// answer: its first request goes out and its local copy is read on the worker
// thread while the step before hands its text on. No stored file is read,
// written or checked on the main thread.
//
// Listeners may not destroy the service from a completion event.
class WebServer : public Singleton<WebServer> {
public:
    using CountriesDescriptionReceived = engine::Event<bool>;
    using TranslationsReceived = engine::Event<bool>;
    using ColorsReceived = engine::Event<bool>;
    // The image id comes with the result, so that a late reply is never taken for another image's.
    using ImageDownloaded = engine::Event<std::string, bool>;
    using FileDownloaded = engine::Event<std::string, bool>;
    using CarReceived = engine::Event<std::string, bool>;
    using CarConfigurationReceived = engine::Event<std::string, bool>;
    using CarTexturesReceived = engine::Event<std::string, bool>;

    // Requests. Each ends with exactly one raise of its event.
    // `configurable` has no effect.
    void DownloadCar(const std::string& carId, bool configurable, engine::Ref<DownloaderInfo> downloadInfoUI, bool force);
    // Gives the request's routine, which ends right after its event: the car loader awaits it.
    engine::RoutineHandle DownloadCarTextures(const std::string& carId, engine::Ref<DownloaderInfo> downloaderInfo);
    void DownloadCarConfiguration(const std::string& carId);
    // The routine refreshing images / id + ".png"; the caller runs it. Result: `imageDownloaded`.
    engine::Routine DownloadImage(std::string carId);
    // The routine refreshing root / the URL's file name; the caller runs it. Result: `fileDownloaded`.
    engine::Routine DownloadFile(std::string fileUrl, engine::Ref<DownloaderInfo> downloadInfoUI);

    // Start-up chain. It has failed when it ended with no catalogue, fresh or local:
    // the showroom cannot open without one. A retry runs the whole chain again,
    // translations and paints included, since they came from the same server.
    bool StartupFailed() const { return startupFailed_; }
    // Nothing unless the chain has failed.
    void RetryStartup();

    // The decoded last path segment of a URL (query and fragment dropped); empty when there is none.
    static std::string FileNameOfUrl(const std::string& fileUrl);
    // "[CAR_DOWNLOADING]" translated, a blank, and the percentage rounded half to even.
    static std::string ProgressText(float progress);

    // Events.
    CountriesDescriptionReceived countriesDescriptionReceived;
    TranslationsReceived translationsReceived;
    ColorsReceived colorsReceived;
    ImageDownloaded imageDownloaded;
    FileDownloaded fileDownloaded;
    CarReceived carReceived;
    CarConfigurationReceived carConfigurationReceived;
    CarTexturesReceived carTexturesReceived;

    // State.
    std::string url;
    std::string countriesFilePath, tmpCountriesFilePath;
    std::string translationsFilePath, tmpTranslationsFilePath;
    std::string colorsFilePath, tmpColorsFilePath;
    engine::RoutineHandle timeoutRoutine;
    engine::RoutineHandle getCountriesRoutine, translationsRoutine, colorsRoutine;

    // Settings (scene data). The launch's server address, when given, replaces both hosts.
    std::string productionUrl;
    std::string developmentUrl;
    std::string translationFileName { "translations.json" };
    std::string colorsFileName { "colors.json" };
    std::string catalogFileName { "countriesv4.json" };
    std::string catalogFileNameDev { "countriesdev.json" };
    std::string bundlesFolderName { "bundlesv8" };
    // Seconds a start-up step waits for the server before taking its local copy.
    float startupTimeoutSeconds { 3.0f };

protected:
    void OnEnable() override;

private:
    // Start-up chain: translations, paints, catalogue; each step ends in its Set operation.
    void GetTranslations();
    void GetColors();
    void GetCountries();
    void SetTranslations(bool timeout);
    void SetColors(bool timeout);
    void SetCountries(bool timeout);

    // What a start-up step found of its local copy.
    struct LocalCopy {
        std::optional<Freshness::TimePoint> date; // empty: no local file
        std::string text;
    };
    using LocalCopyJob = engine::WorkerJob<LocalCopy>;
    // The first request of a step and the reading of its local copy, started together.
    struct StepStart {
        std::shared_ptr<engine::HttpRequest> request;
        std::shared_ptr<LocalCopyJob> local;
    };
    // Sends the step's first request and reads its local copy, once per run.
    void BeginStep(int step);

    // The two document steps (translations, paints) differ only by their names.
    void StartDocumentStep(bool colors);
    engine::Routine DocumentRoutine(bool colors);
    engine::Routine CountriesRoutine();
    engine::Routine TimeoutRoutine(int step);
    // The text a document step hands on: the fresh copy when it came and parses (then
    // installed), else the local copy, else the empty text.
    std::string TakeDocument(bool colors, bool timeout);
    // Moves a fresh copy over the local one on the worker thread; true when it took its place.
    engine::RoutineOf<bool> InstallCopy(std::filesystem::path temp, std::filesystem::path local);
    // The text of a file that a GET just wrote, read on the worker thread.
    engine::RoutineOf<std::string> ReadFresh(std::filesystem::path path);

    // Per-request routines.
    engine::Routine CarRoutine(std::string carId, engine::Ref<DownloaderInfo> downloadInfoUI, bool force);
    engine::Routine CarTexturesRoutine(std::string carId, engine::Ref<DownloaderInfo> downloaderInfo);
    engine::Routine CarConfigurationRoutine(std::string carId);
    // The progress routine of a download: shows the bar, refreshes it every 0.1 s
    // (RefreshProgress) and hides it once the request is delivered.
    engine::Routine ShowProgress(std::shared_ptr<engine::HttpRequest> request, engine::Ref<DownloaderInfo> downloadInfoUI);
    engine::Routine RefreshProgress(std::shared_ptr<engine::HttpRequest> request, engine::Ref<DownloaderInfo> downloadInfoUI);

    // HTTP helpers: a request, or null (logged) without an HTTP client.
    std::shared_ptr<engine::HttpRequest> Head(const std::string& requestUrl);
    std::shared_ptr<engine::HttpRequest> GetToFile(const std::string& requestUrl, const std::filesystem::path& path, engine::HttpBodyKind kind = engine::HttpBodyKind::Unspecified);
    // The HEAD outcome for the freshness rule.
    static Freshness::Head HeadOf(const std::shared_ptr<engine::HttpRequest>& head);
    std::string Platform() const;
    std::filesystem::path Root() const;
    std::filesystem::path Bundles() const;
    std::filesystem::path Images() const;

    bool started_ { false };
    bool startupFailed_ { false };
    bool retrying_ { false };
    StepStart steps_[3];
    // The fresh copy of the step now handing on, read back from its temporary file.
    std::optional<std::string> freshDocument_;
    std::optional<CountryArray> freshCatalogue_;
    // The GET of the start-up step now running, aborted when its time-out wins.
    std::shared_ptr<engine::HttpRequest> stepRequest_;
};
