/*
 * Fetches the app's content over HTTP, keeps local copies and reports outcomes through events. The
 * start-up chain goes from OnEnable through translations, colours and the countries catalogue:
 * each step sets a request against a timer, and its Set method hands on the fresh or the local
 * data. The chain shares steps_, stepRequest_, timeoutRoutine and the fresh results, so the losing
 * routine must be stopped before the Set method runs. Cars, textures, configurations, images and
 * other files have their own routines, which download to a temporary file and rename it over the
 * local copy.
 */
#include "Vehicles/Content/WebServer.h"

#include "AppManagement/AppManager.h"
#include "AppManagement/CarId.h"
#include "AppManagement/TranslationManager.h"
#include "Vehicles/Content/ContentServerSettings.h"
#include "Vehicles/Content/CountryArray.h"
#include "UI/DownloaderInfo.h"
#include "Vehicles/ColorsDictionnary.h"
#include "Vehicles/BundleLoadMark.h"

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/World.h"
#include "engine/assets/WorkerJob.h"
#include "engine/net/HttpClient.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

#include <nlohmann/json.hpp> // offer check

#include <cctype>
#include <cmath>
#include <fstream>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

using engine::Log;

// The values index steps_ and the name table in TimeoutRoutine, and follow the order of the chain:
// DocumentRoutine begins the next step with step + 1.
enum StepId { TranslationsStep = 0, ColorsStep = 1, CountriesStep = 2 };

// An empty path, a folder or a file system error all count as no file.
bool Exists(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

// The error is dropped on purpose: a file that is already gone is the result wanted.
void Remove(const fs::path& path)
{
    std::error_code ec;
    fs::remove(path, ec);
}

// Binary mode keeps the bytes as they are, which the comparison in Settle relies on. A file that
// can't be opened reads as empty text.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces `local` with `temp` in one step, so a reader sees the old copy or the new one, never a
// part; the reason when it could not (the temporary file is then removed), else the empty text.
// Any thread.
std::string RenameOver(const fs::path& temp, const fs::path& local)
{
    std::error_code ec;
    fs::rename(temp, local, ec);
    if (ec) {
        Remove(temp);
        return ec.message();
    }
    return "";
}

// Any thread: a fresh copy that its check accepted replaces the local one (the reason when it
// could not, else the empty text); one it refused is removed. A fresh copy that reads as the
// local one already does is removed too, leaving the local one as it is: renaming over a file
// makes the file system write the new one out first, which costs the start milliseconds on a
// busy disk, and a warm start mostly fetches what it has.
std::string Settle(bool accepted, const fs::path& temp, const std::string& text, const fs::path& local)
{
    // A refused copy is dropped without reading the local file, since the first test decides
    // alone.
    if (!accepted || ReadAll(local.string()) == text) {
        Remove(temp);
        return "";
    }
    return RenameOver(temp, local);
}

// What a request finds of its local copy before it decides, looked at off the main thread.
struct LocalLook {
    std::optional<Freshness::TimePoint> date; // empty: no local file
    bool folderCreated { false };
    bool folderReady { false };
};

// Any thread: makes the copy's folder when missing, clears a temporary file an earlier
// request left, and reads the copy's date.
LocalLook LookAtLocal(const fs::path& local, const fs::path& temp)
{
    LocalLook look;
    std::error_code ec;
    if (!fs::is_directory(local.parent_path(), ec)) {
        fs::create_directories(local.parent_path(), ec);
        look.folderCreated = true;
    }
    // ec holds the result of the last call made: the check when the folder was there, the creation
    // when it was not. It must be read before other file work.
    look.folderReady = !ec;
    Remove(temp);
    look.date = Freshness::LocalDate(local.string());
    return look;
}

// Main thread: the log line of a folder the look made; whether the folder is there.
bool LocalFolderReady(const LocalLook& look, const fs::path& folder)
{
    if (look.folderCreated) {
        Log::Info("[WebServer] Create directory : " + folder.string());
    }
    return look.folderReady;
}

// The same on the main thread, logged.
bool Install(const fs::path& temp, const fs::path& local)
{
    const std::string error = RenameOver(temp, local);
    if (!error.empty()) {
        Log::Error("[WebServer] Can't replace " + local.string() + " : " + error);
        return false;
    }
    return true;
}

// True when the folder is there at the end, whether found or just made. Parent folders are made
// too.
bool MakeFolder(const fs::path& folder)
{
    std::error_code ec;
    if (fs::is_directory(folder, ec)) {
        return true;
    }
    Log::Info("[WebServer] Create directory : " + folder.string());
    fs::create_directories(folder, ec);
    return !ec;
}

std::string Backslashed(std::string path)
{
    for (auto& c : path) {
        if (c == '/') {
            c = '\\';
        }
    }
    return path;
}

// Puts the mark before the extension: countries.json gives countries_temp.json. The folder is not
// part of the result, so callers join it again; staying in the same folder lets the rename replace
// the file in one step.
std::string TempNameOf(const fs::path& local)
{
    return local.stem().string() + "_temp" + local.extension().string();
}

// The date is written as whole seconds since the epoch of its clock, for the log.
std::string DateText(std::optional<Freshness::TimePoint> date)
{
    if (!date) {
        return "none";
    }
    return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(date->time_since_epoch()).count());
}

// A fresh document may replace the last good copy only once the reader that
// imports it accepts it: valid JSON of the wrong shape would otherwise leave
// the next offline start with nothing.
bool Importable(bool colors, const std::string& text, std::string& why)
{
    // Both readers pass the outside-JSON gate themselves.
    return colors ? ColorsDictionnary::ReadDocument(text, why).has_value() : TranslationManager::ReadDocument(text, why).has_value();
}

// A null request, which Head and GetToFile return when there is no HTTP client, counts as a
// failure.
bool Ok(const std::shared_ptr<engine::HttpRequest>& r) { return r && r->Succeeded(); }
std::string ErrorOf(const std::shared_ptr<engine::HttpRequest>& r) { return r ? r->GetError() : "no HTTP client"; }

}

// Start-up chain.

void WebServer::OnEnable()
{
    // The chain starts once, even if the object is disabled and enabled again; later runs go
    // through RetryStartup.
    if (willBeDestroyed || started_) {
        return;
    }
    started_ = true;
    auto* app = AppManager::instance();
    url = app && app->isDevBuild ? developmentUrl : productionUrl;
    // An address given by the settings service wins over the development and production ones.
    if (auto* settings = GetWorld().GetService<ContentServerSettings>(); settings && !settings->url.empty()) {
        url = settings->url;
    }
    // Request paths are appended with a leading slash, so slashes at the end of the base would be
    // doubled.
    while (!url.empty() && url.back() == '/') {
        url.pop_back();
    }
    Log::Info("[WebServer] url : " + url);
    translationsFilePath = (Root() / translationFileName).string();
    tmpTranslationsFilePath = (Root() / TempNameOf(translationFileName)).string();
    colorsFilePath = (Root() / colorsFileName).string();
    tmpColorsFilePath = (Root() / TempNameOf(colorsFileName)).string();
    countriesFilePath = (Root() / "countries.json").string();
    tmpCountriesFilePath = (Root() / "countries_temp.json").string();
    GetTranslations();
}

// Works only after SetCountries has found no catalogue. The chain then starts again from the
// translations.
void WebServer::RetryStartup()
{
    if (!startupFailed_) {
        return;
    }
    Log::Info("[WebServer] Retry the start-up chain");
    startupFailed_ = false;
    // Tells SetColors that the dictionary needs the new colours handed to it directly.
    retrying_ = true;
    for (auto& step : steps_) {
        // An emptied step lets BeginStep send its request and read its local copy again; otherwise
        // the old results would be reused.
        step = {};
    }
    GetTranslations();
}

// Starts a step's request and the reading of its local copy side by side. It may be called twice
// for one step: DocumentRoutine calls it early for the next step, and that step's own start then
// finds the work under way.
void WebServer::BeginStep(int step)
{
    auto& begun = steps_[step];
    // The local job is the mark that the step has begun. The request can't serve for this, as it
    // is null when there is no HTTP client.
    if (begun.local) {
        return;
    }
    if (step == CountriesStep) {
        auto* app = AppManager::instance();
        const std::string name = app && app->isDevBuild ? catalogFileNameDev : catalogFileName;
        // The catalogue is fetched outright, while the two documents first ask for the server's
        // date with a HEAD.
        begun.request = GetToFile(url + "/" + engine::HttpClient::EscapeUrl(name), tmpCountriesFilePath, engine::HttpBodyKind::Document);
    } else {
        begun.request = Head(url + "/" + engine::HttpClient::EscapeUrl(step == ColorsStep ? colorsFileName : translationFileName));
    }
    const std::string local = step == CountriesStep ? countriesFilePath : step == ColorsStep ? colorsFilePath : translationsFilePath;
    // A temporary file of an earlier run is no download of this one: the first step clears
    // them all. NOTE: worker jobs run in the order they were asked for, and every GET into
    // one of these files goes out after a later job has ended, so none is removed under a download.
    std::vector<std::string> stale;
    if (step == TranslationsStep) {
        stale = { tmpTranslationsFilePath, tmpColorsFilePath, tmpCountriesFilePath };
    }
    // The paths are captured by value because the job runs on another thread and outlives this
    // call.
    begun.local = engine::StartWorkerJob(GetWorld(), [local, stale] {
        for (const auto& temp : stale) {
            Remove(temp);
        }
        LocalCopy copy;
        copy.date = Freshness::LocalDate(local);
        // The text is read when there is a date, so an empty date is the sign of a missing copy
        // throughout the chain.
        if (copy.date) {
            copy.text = ReadAll(local);
        }
        return copy;
    });
}

void WebServer::GetTranslations() { StartDocumentStep(false); }
void WebServer::GetColors() { StartDocumentStep(true); }

// BeginStep must come first, since both routines started below take their request and local copy
// from steps_.
void WebServer::StartDocumentStep(bool colors)
{
    const int step = colors ? ColorsStep : TranslationsStep;
    BeginStep(step);
    freshDocument_.reset();
    Log::Info(colors ? "[WebServer] Search colors" : "[WebServer] Search translations");
    // The time-out ends at once when there is no local copy to fall back on.
    timeoutRoutine = StartRoutine(TimeoutRoutine(step));
    (colors ? colorsRoutine : translationsRoutine) = StartRoutine(DocumentRoutine(colors));
}

// Compares the server's date with that of the local copy, downloads if needed, and passes control
// to SetTranslations or SetColors. Those find the new text in freshDocument_, or nothing there and
// use the local copy.
engine::Routine WebServer::DocumentRoutine(bool colors)
{
    const int step = colors ? ColorsStep : TranslationsStep;
    const std::string what = colors ? "colors" : "translations";
    const std::string name = colors ? colorsFileName : translationFileName;
    const std::string local = colors ? colorsFilePath : translationsFilePath;
    const std::string temp = colors ? tmpColorsFilePath : tmpTranslationsFilePath;

    auto head = steps_[step].request;
    auto localCopy = steps_[step].local;
    // stepRequest_ names the request in flight, so that the timer can abort it. It is moved on to
    // the GET when one is sent.
    stepRequest_ = head;
    co_await head;
    // Both answers are needed before the dates can be compared; the local copy was being read
    // while the HEAD was out.
    co_await localCopy;
    bool downloaded = false;
    if (!Freshness::NeedsDownload(Freshness::Kind::Document, HeadOf(head), localCopy->result.date, GetWorld().GetClock().Now())) {
        Log::Info("[WebServer] " + what + " is up to date ! " + local);
        StopRoutine(timeoutRoutine);
    } else {
        Log::Info("[WebServer] " + what + (localCopy->result.date ? " is too old : " : " doesn't exist : ") + local);
        Log::Info("[WebServer] Search " + what + " over Internet : " + name);
        auto get = GetToFile(url + "/" + engine::HttpClient::EscapeUrl(name), temp, engine::HttpBodyKind::Document);
        stepRequest_ = get;
        co_await get;
        // The timer is stopped as soon as the reply is in. If it fired during the reading below,
        // it would call the Set method as well and the next step would start twice.
        StopRoutine(timeoutRoutine);
        if (Ok(get)) {
            Log::Info("[WebServer] Download saved to: " + Backslashed(temp) + "\r\n" + get->GetError());
        } else {
            Log::Info("[WebServer] Download " + what + " error  : " + ErrorOf(get));
        }
        downloaded = Ok(get);
    }
    stepRequest_.reset();
    // The next step's request goes out in this frame; this one's text is handed on meanwhile.
    BeginStep(step + 1);
    // After a failed download freshDocument_ stays empty, which makes TakeDocument fall back on
    // the local copy.
    if (downloaded) {
        freshDocument_ = co_await ReadFresh(temp);
    }
    colors ? SetColors(false) : SetTranslations(false);
}

// Gives a step a limited time, but only when a local copy can take the place of the answer. With
// none it ends at once and the step waits for its request, however long that takes.
engine::Routine WebServer::TimeoutRoutine(int step)
{
    static const char* const names[] = { "Translations", "Colors", "Countries" };
    // The time is taken before the wait for the local copy, so that wait counts towards the limit.
    const float startTime = GetWorld().GetTime().realtimeSinceStartup();
    auto localCopy = steps_[step].local;
    co_await localCopy;
    if (!localCopy->result.date) {
        co_return;
    }
    Log::Info("[WebServer] Timeout launched");
    // Checked about once a second, so the timeout can come up to a second or so after the limit.
    while (GetWorld().GetTime().realtimeSinceStartup() - startTime < startupTimeoutSeconds) {
        co_await engine::RealSeconds { 1.0f };
    }
    Log::Info(std::string("[WebServer] Timeout on get ") + names[step]);
    // The step's routine is stopped before its Set method is called below; left running, it would
    // wake on the aborted request and hand on the step a second time.
    StopRoutine(step == TranslationsStep ? translationsRoutine : step == ColorsStep ? colorsRoutine : getCountriesRoutine);
    // The late reply must not leave a temporary file behind: aborting removes it.
    if (auto request = std::exchange(stepRequest_, nullptr)) {
        request->Abort();
    }
    // The handle is cleared before the Set call, which may start the next step and store that
    // step's timer here. Clearing it afterwards would lose the new handle.
    timeoutRoutine = {};
    if (step == TranslationsStep) {
        SetTranslations(true);
    } else if (step == ColorsStep) {
        SetColors(true);
    } else {
        SetCountries(true);
    }
}

// Reads the file on a worker so that the main thread does not wait for the disk. The path is taken
// by value because the routine lives on after the call.
engine::RoutineOf<std::string> WebServer::ReadFresh(fs::path path)
{
    auto read = engine::StartWorkerJob(GetWorld(), [path] { return ReadAll(path.string()); });
    co_await read;
    co_return std::move(read->result);
}

// The rename runs on a worker; its failure is logged here once the routine has resumed. The result
// tells whether the local copy was replaced.
engine::RoutineOf<bool> WebServer::InstallCopy(fs::path temp, fs::path local)
{
    auto install = engine::StartWorkerJob(GetWorld(), [temp, local] { return RenameOver(temp, local); });
    co_await install;
    if (!install->result.empty()) {
        Log::Error("[WebServer] Can't replace " + local.string() + " : " + install->result);
        co_return false;
    }
    co_return true;
}

// Chooses the text a step hands on: the fresh document if it came in time and its reader accepts
// it, else the local copy, else empty text, which the Set methods report as an error.
std::string WebServer::TakeDocument(bool colors, bool timeout)
{
    const std::string local = colors ? colorsFilePath : translationsFilePath;
    const std::string temp = colors ? tmpColorsFilePath : tmpTranslationsFilePath;
    // Taking the document empties the member, so one step's text can't be mistaken for the next
    // one's.
    auto fresh = std::exchange(freshDocument_, std::nullopt);
    if (!timeout && fresh) {
        std::string why;
        if (Importable(colors, *fresh, why)) {
            Log::Info(colors ? "[WebServer] Use new colors file" : "[WebServer] Use new translation file");
            // The text is handed on without waiting for the file to be put in place. If the rename
            // fails, this run still uses the new text and the old file stays.
            StartRoutine(InstallCopy(temp, local));
            return std::move(*fresh);
        }
        Log::Error(std::string("[WebServer] Downloaded ") + (colors ? "colors" : "translations") + " file does not parse (" + why
            + "), the local copy stays : " + temp);
        (void)engine::StartWorkerJob(GetWorld(), [temp] { Remove(temp); return true; });
    }
    // The job must have ended before its result is read. Both ways here see to that:
    // DocumentRoutine and TimeoutRoutine each wait for it first.
    const auto& localCopy = steps_[colors ? ColorsStep : TranslationsStep].local->result;
    if (localCopy.date) {
        Log::Info(colors ? "[WebServer] Read from exisiting color file" : "[WebServer] Read from exisiting translation file");
        return localCopy.text;
    }
    Log::Info(colors ? "[WebServer] No color file available" : "[WebServer] No translations file available");
    return "";
}

// The event's argument is true when there is no text. The chain goes on to the colours in either
// case, since missing translations do not stop the start.
void WebServer::SetTranslations(bool timeout)
{
    std::string text = TakeDocument(false, timeout);
    if (auto* app = AppManager::instance()) {
        app->SetTranslations(text);
    }
    translationsReceived(text.empty());
    GetColors();
}

// As with the translations, an empty text is reported as an error and the chain still goes on.
void WebServer::SetColors(bool timeout)
{
    std::string text = TakeDocument(true, timeout);
    if (auto* app = AppManager::instance()) {
        app->SetColors(text);
    }
    // The dictionary imported the first run's answer when it came; a retry's is new to it.
    if (auto* dictionary = ColorsDictionnary::instance(); retrying_ && dictionary && !text.empty()) {
        dictionary->UpdateColors(text);
    }
    colorsReceived(text.empty());
    GetCountries();
}

// After a normal colours step the catalogue request is already out. After a colours timeout it may
// not be, and BeginStep sends it here.
void WebServer::GetCountries()
{
    BeginStep(CountriesStep);
    freshCatalogue_.reset();
    Log::Info("[WebServer] Search countries description");
    timeoutRoutine = StartRoutine(TimeoutRoutine(CountriesStep));
    getCountriesRoutine = StartRoutine(CountriesRoutine());
}

// Waits for the catalogue, then has a worker read, parse and store it. There is no date check: the
// fetched text is compared with the local one in Settle, which leaves an identical file alone.
engine::Routine WebServer::CountriesRoutine()
{
    auto* app = AppManager::instance();
    const std::string name = app && app->isDevBuild ? catalogFileNameDev : catalogFileName;
    Log::Info("[WebServer] Search countries description over Internet : " + name);
    auto get = steps_[CountriesStep].request;
    auto localCopy = steps_[CountriesStep].local;
    stepRequest_ = get;
    co_await get;
    // From here on the timer can't interrupt, so the parsing below always runs to its end and
    // SetCountries is called once.
    StopRoutine(timeoutRoutine);
    stepRequest_.reset();
    if (Ok(get)) {
        Log::Info("[WebServer] Download saved to: " + Backslashed(tmpCountriesFilePath) + "\r\n" + get->GetError());
        // Read, parsed and put in place in one trip to the worker: the reader is a pure
        // function, and a copy it refuses never replaces the local one.
        struct Fresh {
            // The raw text comes back with the result because the refusal is logged from it after
            // the job.
            std::string text;
            std::optional<CountryArray> catalogue;
            std::string parseError;
            std::string installError;
        };
        auto fresh = engine::StartWorkerJob(GetWorld(), [temp = fs::path(tmpCountriesFilePath), local = fs::path(countriesFilePath)] {
            Fresh f;
            f.text = ReadAll(temp.string());
            f.catalogue = CountryArray::FromJson(f.text, f.parseError);
            // FromJson must run first: whether it gave a catalogue decides if the temporary file
            // may replace the local one.
            f.installError = Settle(f.catalogue.has_value(), temp, f.text, local);
            return f;
        });
        co_await fresh;
        freshCatalogue_ = std::move(fresh->result.catalogue);
        if (!freshCatalogue_) {
            CountryArray::LogRefusal(fresh->result.text, fresh->result.parseError);
            // The last good copy stays in force rather than leaving the run without a catalogue.
            Log::Error("[WebServer] Downloaded catalogue does not parse, the local copy stays : " + tmpCountriesFilePath);
        } else if (!fresh->result.installError.empty()) {
            Log::Error("[WebServer] Can't replace " + countriesFilePath + " : " + fresh->result.installError);
            // A catalogue that could not be stored is not used either; SetCountries then reads the
            // local text, so the run matches what is on disk.
            freshCatalogue_.reset();
        }
    } else {
        Log::Info("[WebServer] Download countries error  : " + ErrorOf(get));
    }
    // The fetch may end before the local copy has been read, and SetCountries reads that job's
    // result whenever there is no fresh catalogue.
    co_await localCopy;
    SetCountries(false);
}

// Ends the chain. A fresh catalogue is used unless the step timed out, then the local copy is
// parsed; with neither, the failure is recorded and reported.
void WebServer::SetCountries(bool timeout)
{
    auto catalogue = std::exchange(freshCatalogue_, std::nullopt);
    if (timeout) {
        catalogue.reset();
    }
    if (!catalogue) {
        const auto& localCopy = steps_[CountriesStep].local->result;
        // The local text is parsed only when it is needed, so a good download saves that work.
        catalogue = localCopy.date ? CountryArray::Read(localCopy.text) : std::nullopt;
        if (!catalogue) {
            Log::Error("[WebServer] No catalogue, fresh or local: the start-up chain failed");
            // This flag is what lets RetryStartup run.
            startupFailed_ = true;
            countriesDescriptionReceived(true);
            return;
        }
    }
    if (auto* app = AppManager::instance()) {
        app->SetCountries(std::move(catalogue->countries));
    }
    countriesDescriptionReceived(false);
}

// Per-request routines.

void WebServer::DownloadCar(const std::string& carId, bool /*configurable*/, engine::Ref<DownloaderInfo> downloadInfoUI, bool force)
{
    Log::Info("[CarSpawner] Download car : " + CarId::Printable(carId));
    StartRoutine(CarRoutine(carId, downloadInfoUI, force));
}

// The handle is returned so that the caller can stop or follow the routine.
engine::RoutineHandle WebServer::DownloadCarTextures(const std::string& carId, engine::Ref<DownloaderInfo> downloaderInfo)
{
    Log::Info("[CarSpawner] Download car textures : " + CarId::Printable(carId));
    return StartRoutine(CarTexturesRoutine(carId, downloaderInfo));
}

void WebServer::DownloadCarConfiguration(const std::string& carId) { StartRoutine(CarConfigurationRoutine(carId)); }

// Fetches one car bundle unless a local one exists. No dates are compared: an existing bundle is
// kept until force is set or its load mark shows a cut load. The outcome goes out through
// carReceived.
engine::Routine WebServer::CarRoutine(std::string carId, engine::Ref<DownloaderInfo> downloadInfoUI, bool force)
{
    // A refused id gives no path, so it ends as an error before a folder is made or a request
    // sent.
    auto path = CarId::Check(carId, "WebServer") ? engine::Paths::Join(Bundles(), { "cars", carId }) : std::nullopt;
    if (!path || !MakeFolder(path->parent_path())) {
        carReceived(carId, true);
        co_return;
    }
    // A bundle whose last load never ended is fetched again, whatever `force` says.
    if (BundleLoadMark::LoadWasCut(*path)) {
        BundleLoadMark::Discard(*path, "WebServer");
    }
    if (Exists(path->string()) && !force) {
        carReceived(carId, false);
        co_return;
    }
    const std::string requestUrl = url + "/" + bundlesFolderName + "/" + Platform() + "/cars/" + engine::HttpClient::EscapeUrl(carId);
    const fs::path temp = path->parent_path() / (path->filename().string() + "_temp");
    // Clears what an interrupted download may have left under the same name.
    Remove(temp);
    Log::Info("[WebServer] try to download it : " + requestUrl);
    auto get = GetToFile(requestUrl, temp, engine::HttpBodyKind::Bundle);
    // The progress display runs beside the download and ends with the request, so it needs one
    // that exists.
    if (get) {
        StartRoutine(ShowProgress(get, downloadInfoUI));
    }
    co_await get;
    // The rename is tried only after a good download, and a failed rename counts as a failed car.
    if (!Ok(get) || !Install(temp, *path)) {
        Log::Info("[WebServer] Download car error : " + ErrorOf(get));
        carReceived(carId, true);
        co_return;
    }
    Log::Info("[WebServer] Download saved to: " + Backslashed(path->string()) + "\r\n" + get->GetError());
    if (auto* info = downloadInfoUI.Get()) {
        info->Owner().SetActive(true);
        if (auto* text = info->textUI.Get()) {
            text->text = TranslationManager::Translate("[CAR_EXTRACTING]");
        }
        if (auto* slider = info->slider.Get()) {
            // The bar goes back to the start for the extraction, without telling the slider's
            // listeners.
            slider->SetValueWithoutNotify(0.0f);
        }
    }
    carReceived(carId, false);
}

// Unlike the car bundle, the textures are checked against the server's date each time. Folder and
// file work is done on a worker, and the four ways out all go through finish.
engine::Routine WebServer::CarTexturesRoutine(std::string carId, engine::Ref<DownloaderInfo> downloaderInfo)
{
    if (auto* info = downloaderInfo.Get()) {
        info->Owner().SetActive(true);
    }
    // Raises the event first and hides the panel after it. The panel is looked up again because it
    // may have gone during the waits.
    auto finish = [this, carId, downloaderInfo](bool error) {
        carTexturesReceived(carId, error);
        if (auto* info = downloaderInfo.Get()) {
            info->Owner().SetActive(false);
        }
    };
    auto path = CarId::Check(carId, "WebServer") ? engine::Paths::Join(Bundles(), { "cars", carId + "_textures" }) : std::nullopt;
    if (!path) {
        finish(true);
        co_return;
    }
    const std::string requestUrl = url + "/" + bundlesFolderName + "/" + Platform() + "/cars/" + engine::HttpClient::EscapeUrl(carId) + "_textures";
    const fs::path temp = path->parent_path() / (path->filename().string() + "_temp");
    // The HEAD goes out while the worker looks at the local copy.
    auto head = Head(requestUrl);
    auto local = engine::StartWorkerJob(GetWorld(), [path = *path, temp] { return LookAtLocal(path, temp); });
    co_await local;
    if (!LocalFolderReady(local->result, path->parent_path())) {
        finish(true);
        co_return;
    }
    co_await head;
    // This date is for the log; NeedsDownload below works from the HEAD reply itself.
    auto server = Freshness::ServerDate(Freshness::Kind::TextureBundle, HeadOf(head), GetWorld().GetClock().Now());
    if (Ok(head)) {
        Log::Info("[WebServer] Last modification of car textures bundle " + requestUrl + " :" + head->GetResponseHeader("Last-Modified").value_or(""));
        Log::Info("[WebServer] server time : " + DateText(server));
    }
    const auto localDate = local->result.date;
    Log::Info("[WebServer] local time : " + DateText(localDate));
    bool error = false;
    if (Freshness::NeedsDownload(Freshness::Kind::TextureBundle, HeadOf(head), localDate, GetWorld().GetClock().Now())) {
        Log::Info("[WebServer] try to download it : " + requestUrl);
        auto get = GetToFile(requestUrl, temp, engine::HttpBodyKind::Bundle);
        if (get) {
            StartRoutine(ShowProgress(get, downloaderInfo));
        }
        co_await get;
        // InstallCopy is awaited only when the download succeeded, so a failed one never touches
        // the local bundle.
        error = !Ok(get) || !co_await InstallCopy(temp, *path);
        if (error) {
            Log::Info("[WebServer] Download car textures error : " + ErrorOf(get));
        } else {
            Log::Info("[WebServer] Download saved to: " + Backslashed(path->string()) + "\r\n" + get->GetError());
        }
    }
    // When no download was needed error is still false, and the copy on disk is reported as
    // received.
    finish(error);
}

// Refreshes one car's configuration. With a local copy a HEAD decides whether it is out of date;
// without one the GET goes out directly, since there is nothing to compare.
engine::Routine WebServer::CarConfigurationRoutine(std::string carId)
{
    auto* app = AppManager::instance();
    const std::string shortPath = app ? app->GetConfigFileShortPath(carId) : "";
    const fs::path path = app ? app->GetConfigFilePath(carId) : fs::path();
    // Without an AppManager both paths are empty, so past this test app is not null.
    if (shortPath.empty() || path.empty()) {
        carConfigurationReceived(carId, true);
        co_return;
    }
    std::string escaped;
    // Escapes the parts between slashes one by one and puts the slashes back as they are. For "a/b
    // c" the parts are "a" from 0 and "b c" from 2; start then becomes 6, past the length of 5,
    // and the loop ends. The <= lets a final slash add its empty last part.
    for (size_t start = 0; start <= shortPath.size();) {
        size_t slash = std::min(shortPath.find('/', start), shortPath.size());
        escaped += (start ? "/" : "") + engine::HttpClient::EscapeUrl(std::string_view(shortPath).substr(start, slash - start));
        start = slash + 1;
    }
    // The stage folder is used only when the build is a development one and stage configurations
    // are switched on.
    const std::string requestUrl = url + (app->isDevBuild && app->UseStageConfigs() ? "/cars_configs_stg/" : "/cars_configs/") + escaped;
    auto localDate = Freshness::LocalDate(path.string());
    if (localDate) {
        auto head = Head(requestUrl);
        co_await head;
        auto server = Freshness::ServerDate(Freshness::Kind::ConfigOffer, HeadOf(head), GetWorld().GetClock().Now());
        if (Ok(head)) {
            Log::Info("[CarIconUI] Last modification of car config " + requestUrl + " :" + head->GetResponseHeader("Last-Modified").value_or(""));
            Log::Info("[CarIconUI] server time : " + DateText(server));
        }
        Log::Info("[CarIconUI] local time : " + DateText(localDate));
        // NeedsDownload also decides what a failed HEAD means for an existing copy.
        if (!Freshness::NeedsDownload(Freshness::Kind::ConfigOffer, HeadOf(head), localDate, GetWorld().GetClock().Now())) {
            carConfigurationReceived(carId, false);
            co_return;
        }
        Log::Info("[CarIconUI] CarConfig is too old : " + carId);
    }
    if (!MakeFolder(path.parent_path())) {
        carConfigurationReceived(carId, true);
        co_return;
    }
    const fs::path temp = path.parent_path() / TempNameOf(path);
    Remove(temp);
    Log::Info("[WebServer] try to download car config : " + requestUrl);
    auto get = GetToFile(requestUrl, temp, engine::HttpBodyKind::Document);
    co_await get;
    // accept checks that the text is well-formed JSON without building it or throwing, so an error
    // page sent as a success does not replace a good configuration.
    bool ok = Ok(get) && nlohmann::json::accept(ReadAll(temp.string()));
    if (ok) {
        ok = Install(temp, path);
    } else {
        Remove(temp);
    }
    if (ok) {
        Log::Info("[WebServer] Download saved to: " + Backslashed(path.string()) + "\r\n" + get->GetError());
    } else {
        Log::Info("[WebServer] Can't download config : " + (Ok(get) ? std::string("not a JSON document") : ErrorOf(get)));
    }
    carConfigurationReceived(carId, !ok);
}

// Refreshes one picture in the images folder. While the service lives, each way out raises
// imageDownloaded, which SpriteManager's queue waits for; a new early return must do so too, or
// the queue stands still until its timeout.
engine::Routine WebServer::DownloadImage(std::string carId)
{
    // The caller runs this routine, so the service may go while it waits.
    engine::Ref<WebServer> self(this);
    const std::string& id = carId;
    auto local = engine::Paths::Join(Images(), { id + ".png" });
    auto temp = engine::Paths::Join(Images(), { id + "_temp.png" });
    if (!local || !temp) {
        Log::Error("[WebServer] Error while loading image : " + CarId::Printable(id) + " refused id");
        imageDownloaded(id, true);
        co_return;
    }
    const std::string requestUrl = url + "/images/" + engine::HttpClient::EscapeUrl(id) + ".png";
    auto head = Head(requestUrl);
    co_await head;
    // After a wait the service may be gone, so self is tested before a member is used. The same
    // holds after the GET.
    if (!self) {
        co_return;
    }
    auto localDate = Freshness::LocalDate(local->string());
    if (!Freshness::NeedsDownload(Freshness::Kind::Image, HeadOf(head), localDate, GetWorld().GetClock().Now())) {
        // An up-to-date file is reported like a fresh download: the listener reads it from disk
        // either way.
        imageDownloaded(id, false);
        co_return;
    }
    Log::Info("[WebServer] image " + std::string(localDate ? "is too old : " : "doesn't exist : ") + local->string());
    MakeFolder(Images());
    Log::Info("[WebServer] Download image : " + local->string());
    Remove(*temp);
    auto get = GetToFile(requestUrl, *temp, engine::HttpBodyKind::Picture);
    co_await get;
    if (!self) {
        co_return;
    }
    bool ok = Ok(get) && Install(*temp, *local);
    if (!ok) {
        Log::Error("[WebServer] Error while loading image : " + id + " " + ErrorOf(get));
    }
    imageDownloaded(id, !ok);
}

// Fetches a file by its full address into the root folder, named after the last part of the
// address. The caller may run this routine too, hence the test of self after each wait.
engine::Routine WebServer::DownloadFile(std::string fileUrl, engine::Ref<DownloaderInfo> downloadInfoUI)
{
    engine::Ref<WebServer> self(this);
    if (auto* info = downloadInfoUI.Get()) {
        info->Owner().SetActive(true);
    }
    const std::string name = FileNameOfUrl(fileUrl);
    auto local = name.empty() ? std::nullopt : engine::Paths::Join(Root(), { name });
    // The temporary name drops the extension: guide.pdf is downloaded as guide_temp.
    auto temp = name.empty() ? std::nullopt : engine::Paths::Join(Root(), { fs::path(name).stem().string() + "_temp" });
    if (!local || !temp) {
        Log::Error("[WebServer] Error while loading file : " + fileUrl);
        fileDownloaded("", true);
        co_return;
    }
    auto localDate = Freshness::LocalDate(local->string());
    // The HEAD is worth its round trip only when there is a local copy whose date can be compared.
    if (localDate) {
        auto head = Head(fileUrl);
        co_await head;
        if (!self) {
            co_return;
        }
        if (!Freshness::NeedsDownload(Freshness::Kind::AnyFile, HeadOf(head), localDate, GetWorld().GetClock().Now())) {
            fileDownloaded(local->string(), false);
            co_return;
        }
        Log::Info("[WebServer] file is too old : " + local->string());
    } else {
        Log::Info("[WebServer] file doesn't exist : " + local->string());
    }
    MakeFolder(Root());
    Log::Info("[WebServer] Download file : " + local->string());
    Remove(*temp);
    auto get = GetToFile(fileUrl, *temp);
    if (get) {
        StartRoutine(ShowProgress(get, downloadInfoUI));
    }
    co_await get;
    if (!self) {
        co_return;
    }
    bool ok = Ok(get) && Install(*temp, *local);
    if (!ok) {
        Log::Info("[WebServer] Error while loading file : " + fileUrl);
    }
    // The local path is passed on failure as well, so listeners must look at the flag before they
    // use the file.
    fileDownloaded(local->string(), !ok);
}

// Shows the panel for as long as the request runs. The refreshing is a routine of its own, because
// this one is suspended until the request ends.
engine::Routine WebServer::ShowProgress(std::shared_ptr<engine::HttpRequest> request, engine::Ref<DownloaderInfo> downloadInfoUI)
{
    if (auto* info = downloadInfoUI.Get()) {
        info->Owner().SetActive(true);
    }
    auto refresh = StartRoutine(RefreshProgress(request, downloadInfoUI));
    co_await request;
    // RefreshProgress has no end of its own and would go on updating the panel if it were not
    // stopped here.
    StopRoutine(refresh);
    // NOTE: woken routines resume in the order they started, so this runs after
    // the download's own routine reacted to the delivery: the bar ends hidden.
    if (auto* info = downloadInfoUI.Get()) {
        info->Owner().SetActive(false);
    }
}

engine::Routine WebServer::RefreshProgress(std::shared_ptr<engine::HttpRequest> request, engine::Ref<DownloaderInfo> downloadInfoUI)
{
    for (;;) {
        co_await engine::Seconds { 0.1f };
        // The panel is looked up at each tick because it may be destroyed between two of them. The
        // loop then idles until ShowProgress stops it.
        auto* info = downloadInfoUI.Get();
        if (!info) {
            continue;
        }
        float progress = request->GetDownloadProgress();
        info->SetValue(progress);
        info->Owner().SetActive(true);
        if (auto* text = info->textUI.Get()) {
            text->text = ProgressText(progress);
        }
    }
}

// Turns a fraction into a rounded percentage after the translated label: 0.456 becomes 45.6 and is
// shown as 46%.
std::string WebServer::ProgressText(float progress)
{
    return TranslationManager::Translate("[CAR_DOWNLOADING]") + " " + std::to_string(static_cast<int>(std::nearbyint(progress * 100.0f))) + "%";
}

// Gives the decoded last part of an address's path, without query or fragment:
// /files/My%20File.zip?v=2 gives "My File.zip". The result is empty when the address has no path
// or ends in a slash, and DownloadFile refuses that.
std::string WebServer::FileNameOfUrl(const std::string& fileUrl)
{
    std::string_view rest(fileUrl);
    // Cuts at whichever of the two marks comes first. If neither is found both positions are npos,
    // and the whole text is kept.
    rest = rest.substr(0, std::min(rest.find('?'), rest.find('#')));
    if (auto scheme = rest.find("://"); scheme != std::string_view::npos) {
        rest.remove_prefix(scheme + 3);
        auto pathStart = rest.find('/');
        // With a host and no slash after it, the host name must not be taken for a file name.
        if (pathStart == std::string_view::npos) {
            return "";
        }
        rest.remove_prefix(pathStart);
    }
    auto segment = rest.substr(rest.rfind('/') == std::string_view::npos ? 0 : rest.rfind('/') + 1);
    std::string decoded;
    for (size_t i = 0; i < segment.size(); ++i) {
        auto hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
        // Needs two hex digits after the percent sign, so %41 becomes A, while a cut or malformed
        // escape such as %4 at the end is copied as it stands.
        if (segment[i] == '%' && i + 2 < segment.size() && hex(segment[i + 1]) && hex(segment[i + 2])) {
            decoded += static_cast<char>(std::stoi(std::string(segment.substr(i + 1, 2)), nullptr, 16));
            // Skips the two digits; the loop itself steps over the percent sign.
            i += 2;
        } else {
            decoded += segment[i];
        }
    }
    return decoded;
}

// Helpers.

std::shared_ptr<engine::HttpRequest> WebServer::Head(const std::string& requestUrl)
{
    auto* client = GetWorld().GetService<engine::HttpClient>();
    // Callers go on with a null request: Ok and HeadOf treat it as a failed one.
    if (!client) {
        Log::Error("[WebServer] No HTTP client");
        return nullptr;
    }
    return client->Head(requestUrl);
}

std::shared_ptr<engine::HttpRequest> WebServer::GetToFile(const std::string& requestUrl, const fs::path& path, engine::HttpBodyKind kind)
{
    auto* client = GetWorld().GetService<engine::HttpClient>();
    if (!client) {
        Log::Error("[WebServer] No HTTP client");
        return nullptr;
    }
    // The folder has to exist before the client writes the body into it.
    MakeFolder(path.parent_path());
    // Each kind of body has its own size cap: a document or a picture never gets a bundle's.
    engine::HttpRequestOptions options;
    options.kind = kind;
    return client->GetToFile(requestUrl, path, std::move(options));
}

// Reduces a reply to what Freshness needs. A failed or null request leaves the result at its
// defaults, so an error reply's date is never used.
Freshness::Head WebServer::HeadOf(const std::shared_ptr<engine::HttpRequest>& head)
{
    Freshness::Head result;
    if (head && head->Succeeded()) {
        result.succeeded = true;
        result.lastModified = head->GetResponseHeader("Last-Modified");
    }
    return result;
}

// This is the phone and tablet build.
std::string WebServer::Platform() const { return "Android"; }

// Without an AppManager the world's data folder takes its place, here and in the two methods
// below.
fs::path WebServer::Root() const
{
    auto* app = AppManager::instance();
    return app ? app->RootFolder() : GetWorld().DataFolder();
}

fs::path WebServer::Bundles() const
{
    auto* app = AppManager::instance();
    return app ? app->BundlesFolder() : GetWorld().DataFolder() / "bundles";
}

// SpriteManager::Decode builds the same folder by the same rule. The two must stay alike, or
// pictures would be stored where the loader does not look.
fs::path WebServer::Images() const
{
    auto* app = AppManager::instance();
    return app ? app->ImagesFolder() : GetWorld().DataFolder() / "images";
}
