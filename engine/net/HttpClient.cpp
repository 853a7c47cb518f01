/*
 * Runs HTTP transfers on one worker thread with libcurl's multi interface and settles their
 * requests on the main thread. The request methods fill in a transfer and pass it to Send, which
 * queues it and wakes the worker. RunWorker prepares and drives it, turns its end into an outcome
 * and posts that through poster_. Both threads share the queue, the stop flag and the multi handle
 * in link_, under its mutex, while MainState belongs to the main thread alone. The destructor
 * joins the worker before it settles what is still in flight.
 */
#include "engine/net/HttpClient.h"

#include "engine/net/HttpWorkerLink.h"

#include <curl/curl.h> // transfers, curl_getdate, curl_easy_escape

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <limits>
#include <cstdio>
#include <new>
#include <system_error>
#include <unordered_set>

namespace engine {

// Only what the worker and the delivery need of a request's private side.
struct detail::HttpRequestAccess {
    using Outcome = HttpRequest::Outcome;

    static void SetProgress(HttpRequest& request, float progress)
    {
        // Relaxed order is enough: the number stands alone and publishes no other data.
        request.downloadProgress_.store(progress, std::memory_order_relaxed);
    }
    static void AddDownloaded(HttpRequest& request, std::uint64_t bytes)
    {
        request.downloadedBytes_.fetch_add(bytes, std::memory_order_relaxed);
    }
    static void Deliver(HttpRequest& request, Outcome outcome, bool runCompletion)
    {
        request.Deliver(std::move(outcome), runCompletion);
    }
};

using Access = detail::HttpRequestAccess;

// One request on its way through the worker. The main thread fills in the
// description and hands it over; from then on only the worker touches it.
struct detail::HttpTransfer {
    // The easy handle must have left the multi handle by now. The header list is freed last
    // because the easy handle refers to it.
    ~HttpTransfer()
    {
        CloseFile();
        if (easy) {
            curl_easy_cleanup(easy);
        }
        curl_slist_free_all(headerList);
    }

    void CloseFile()
    {
        if (file) {
            // Closing flushes buffered bytes, so a full disk may show only here. An earlier error
            // is kept, being the likelier cause.
            if (std::fclose(file) != 0 && localError.empty()) {
                localError = "Cannot write file: " + filePath.string();
            }
            file = nullptr;
        }
    }

    // The sink's contract: no file is left behind by a request that did not succeed.
    void DiscardFile()
    {
        CloseFile();
        // Set only after a successful open, so a path that could not be opened is never deleted.
        if (fileCreated) {
            std::error_code ignored;
            std::filesystem::remove(filePath, ignored);
            fileCreated = false;
        }
    }

    // Description, set on the main thread before hand-over.
    std::shared_ptr<HttpRequest> request;
    HttpMethod method { HttpMethod::Get };
    std::string url;
    HttpRequestOptions options;
    // libcurl reads this in place, so it must stay unchanged until the transfer ends.
    std::string postBody;
    std::string contentType;
    std::filesystem::path filePath;
    HttpClientSettings settings;
    // Settled by Send from the options, the kind and the settings.
    std::uint64_t maxBodyBytes { 0 };

    // Worker state.
    CURL* easy { nullptr };
    curl_slist* headerList { nullptr };
    std::FILE* file { nullptr };
    bool fileCreated { false };
    std::string body;
    std::string statusLine;
    // Body bytes accepted so far; never more than maxBodyBytes.
    std::uint64_t received { 0 };
    // A failure of our own side, which libcurl only sees as a refused write.
    std::string localError;
    // Read only when localError is not empty.
    HttpResult localResult { HttpResult::ConnectionError };
    char errorBuffer[CURL_ERROR_SIZE] {};
};

using detail::HttpTransfer;

// Main-thread side of the client, reached by posted deliveries through a weak
// handle so that a delivery still queued after the client is gone does nothing.
struct HttpClient::MainState {
    bool alive { true };
    // Holds each request from Send until its delivery, or until the destructor settles it.
    std::unordered_set<std::shared_ptr<HttpRequest>> inFlight;
};

// Defined here because the link owns queued transfers, whose type is complete only in this file.
detail::HttpWorkerLink::HttpWorkerLink() = default;
detail::HttpWorkerLink::~HttpWorkerLink() = default;

// The worker clears multi under this lock before destroying it, so the handle cannot vanish
// between the test and the call. With no handle yet there is nothing to wake: the worker reads the
// queue after it has published one.
void detail::HttpWorkerLink::Wake()
{
    std::lock_guard lock(mutex);
    if (multi) {
        curl_multi_wakeup(multi);
    }
}

namespace {

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// A header that would split the request (a line break in it) or that is not a
// header name at all is refused rather than sent.
bool IsSendableHeader(const HttpHeader& header)
{
    if (header.name.empty()) {
        return false;
    }
    for (unsigned char c : header.name) {
        // Refuses control characters, spaces, non-ASCII bytes and the colon. The semicolon goes
        // too, as libcurl gives it a meaning of its own at the end of a name.
        if (c <= ' ' || c >= 0x7f || c == ':' || c == ';') {
            return false;
        }
    }
    // The length of 3 is given so that the NUL counts as one of the characters searched for.
    return header.value.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos;
}

// "HTTP/1.1 404 Not Found\r\n" becomes "HTTP/1.1 404 Not Found"; the space left by an empty reason
// phrase goes as well.
std::string TrimLineEnd(std::string_view line)
{
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' ')) {
        line.remove_suffix(1);
    }
    return std::string(line);
}

// libcurl passes one header line at a time, without a terminating NUL. Returning anything but its
// length would end the transfer.
size_t OnHeaderLine(char* data, size_t size, size_t count, void* user)
{
    auto& transfer = *static_cast<HttpTransfer*>(user);
    const size_t length = size * count;
    std::string_view line(data, length);
    // Each reply of a redirect chain starts with its status line; the last one wins.
    if (line.starts_with("HTTP/")) {
        transfer.statusLine = TrimLineEnd(line);
    }
    return length;
}

const char* const OverCap = "Reply body over its size cap: ";

// Returning less than the length makes libcurl stop with a write error. localError then tells
// Conclude the real reason; for an abort it stays empty, because the request itself carries that
// flag.
size_t OnBodyData(char* data, size_t size, size_t count, void* user)
{
    auto& transfer = *static_cast<HttpTransfer*>(user);
    const size_t length = size * count;
    if (transfer.request->IsAbortRequested()) {
        return 0;
    }
    // A reply that announced no length, or lied about it, is stopped at the chunk that
    // would pass the cap; nothing of that chunk is kept.
    if (length > transfer.maxBodyBytes - transfer.received) {
        transfer.localError = OverCap + std::string("more than ") + std::to_string(transfer.maxBodyBytes) + " bytes arrived";
        transfer.localResult = HttpResult::ProtocolError;
        return 0;
    }
    // As the check comes first, received never passes the cap and the subtraction above cannot
    // wrap. With a cap of 100 and 90 received, 10 more bytes fit and 11 are refused.
    transfer.received += length;
    if (transfer.file) {
        if (std::fwrite(data, 1, length, transfer.file) != length) {
            transfer.localError = "Cannot write file: " + transfer.filePath.string();
            return 0;
        }
    } else {
        // An exception must not travel through libcurl's C frames, so it becomes a refused write.
        try {
            transfer.body.append(data, length);
        } catch (const std::bad_alloc&) {
            transfer.localError = "Out of memory for the reply body";
            return 0;
        }
    }
    Access::AddDownloaded(*transfer.request, length);
    return length;
}

// A non-zero return ends the transfer. This also runs while no data arrives, so an abort is
// noticed on a silent connection.
int OnProgress(void* user, curl_off_t downloadTotal, curl_off_t downloadNow, curl_off_t, curl_off_t)
{
    auto& transfer = *static_cast<HttpTransfer*>(user);
    if (transfer.request->IsAbortRequested()) {
        return 1;
    }
    // The total is 0 while the length is unknown; progress then keeps its last value.
    if (downloadTotal > 0) {
        const double fraction = static_cast<double>(downloadNow) / static_cast<double>(downloadTotal);
        Access::SetProgress(*transfer.request, static_cast<float>(std::clamp(fraction, 0.0, 1.0)));
    }
    return 0;
}

// Why a transfer could not be started.
struct Failure {
    HttpResult result { HttpResult::ConnectionError };
    std::string error;
};

// Sets up the easy handle of a transfer; on the worker only.
std::optional<Failure> Prepare(HttpTransfer& t)
{
    // Headers are checked before anything is created. On a later failure the handle, list or file
    // stay with the transfer, whose owner cleans them up.
    for (const auto& header : t.options.headers) {
        if (!IsSendableHeader(header)) {
            return Failure { HttpResult::ProtocolError, "Invalid request header: " + header.name };
        }
    }

    t.easy = curl_easy_init();
    if (!t.easy) {
        return Failure { HttpResult::ConnectionError, "Cannot create a transfer" };
    }
    CURL* e = t.easy;
    curl_easy_setopt(e, CURLOPT_URL, t.url.c_str());
    curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
    // Keeps libcurl from using signals for timeouts, which would be unsafe with several threads.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer);
    // The second option holds redirects to the same schemes, so a reply cannot lead to a file or
    // another protocol.
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // WARNING: these are libcurl's defaults already; they are spelled out so that nobody
    // mistakes their absence for a switch. They are never turned off.
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);

    // Zero or a negative count turns following off. A 3xx reply is then the final one, and
    // Conclude reports it as a ProtocolError.
    const long maxRedirects = std::max(0, t.options.maxRedirects);
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, maxRedirects > 0 ? 1L : 0L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, maxRedirects);
    // Negative times count as zero. For libcurl that means no limit on the whole transfer, but its
    // default limit on connecting.
    curl_easy_setopt(e, CURLOPT_TIMEOUT, static_cast<long>(std::max(0, t.options.timeoutSeconds)));
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::max<std::int64_t>(0, t.settings.connectTimeout.count())));
    // Ends a transfer that stays below this rate for the whole low-speed time; a zero in either
    // option switches the test off.
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, std::max(0L, t.settings.lowSpeedBytesPerSecond));
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, static_cast<long>(std::max<std::int64_t>(0, t.settings.lowSpeedTime.count())));
    // Refuses a reply whose announced length passes the cap before its body starts; the
    // body callback holds the cap for the others. A HEAD reply announces the length of a
    // body it does not carry, so it is never held to a cap.
    if (t.method != HttpMethod::Head) {
        // The cap is unsigned 64-bit and curl_off_t is signed, so a huge cap is cut to the largest
        // value that fits.
        const auto cap = std::min<std::uint64_t>(t.maxBodyBytes, std::numeric_limits<curl_off_t>::max());
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(cap));
    }

    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeaderLine);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBodyData);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);

    switch (t.method) {
    case HttpMethod::Head:
        curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
        break;
    case HttpMethod::Get:
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
        break;
    case HttpMethod::Post:
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        // The size is given because the body may contain NUL bytes. CURLOPT_POSTFIELDS stores only
        // the pointer.
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.postBody.size()));
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, t.postBody.data());
        break;
    }

    auto append = [&t](const std::string& line) {
        curl_slist* grown = curl_slist_append(t.headerList, line.c_str());
        // On failure the old list is untouched and still held by the transfer, which frees it.
        if (!grown) {
            return false;
        }
        t.headerList = grown;
        return true;
    };
    bool listed = true;
    // A type among the caller's headers replaces the contentType argument; otherwise two such
    // lines would be sent.
    const bool callerSetsType = std::any_of(t.options.headers.begin(), t.options.headers.end(),
        [](const HttpHeader& h) { return EqualsIgnoringCase(h.name, "Content-Type"); });
    if (t.method == HttpMethod::Post) {
        if (!t.contentType.empty() && !callerSetsType) {
            listed = listed && append("Content-Type: " + t.contentType);
        }
        // Without this libcurl waits for a "100 Continue" that some servers never send.
        listed = listed && append("Expect:");
    }
    for (const auto& header : t.options.headers) {
        // "Name;" is libcurl's spelling of a header sent with an empty value.
        listed = listed && append(header.value.empty() ? header.name + ";" : header.name + ": " + header.value);
    }
    if (!listed) {
        return Failure { HttpResult::ConnectionError, "Cannot build the request headers" };
    }
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headerList);

    // Opened last, because "wb" empties an existing file: a failure in the steps above leaves it
    // as it was.
    if (!t.filePath.empty()) {
        t.file = std::fopen(t.filePath.c_str(), "wb");
        if (!t.file) {
            // errno is read at once, before another call can change it.
            const std::string reason = std::error_code(errno, std::generic_category()).message();
            return Failure { HttpResult::ConnectionError, "Cannot open file for writing: " + t.filePath.string() + " (" + reason + ")" };
        }
        t.fileCreated = true;
    }
    return std::nullopt;
}

// Turns the end of a transfer into what the main thread will see.
Access::Outcome Conclude(HttpTransfer& t, CURLcode code)
{
    Access::Outcome outcome;
    if (t.easy) {
        // Stays 0 when no reply arrived.
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &outcome.responseCode);
        curl_header* previous = nullptr;
        // The -1 picks the last reply of a redirect chain. Repeated names are kept as separate
        // entries, copied because libcurl owns the originals.
        while (curl_header* header = curl_easy_nextheader(t.easy, CURLH_HEADER, -1, previous)) {
            outcome.headers.push_back({ header->name, header->value });
            previous = header;
        }
    }
    // Must precede the tests below, since a failed close sets localError and turns a complete
    // download into an error.
    t.CloseFile();

    if (code == CURLE_OK && t.localError.empty()) {
        // A transfer that libcurl finished keeps its real result even if an abort was requested in
        // the meantime.
        if (outcome.responseCode >= 200 && outcome.responseCode < 300) {
            outcome.result = HttpResult::Success;
        } else {
            outcome.result = HttpResult::ProtocolError;
            outcome.error = !t.statusLine.empty() ? t.statusLine : "HTTP status " + std::to_string(outcome.responseCode);
        }
    } else if (t.request->IsAbortRequested()) {
        // Tested before localError, so an aborted request reads as aborted whatever else went
        // wrong.
        outcome.result = HttpResult::Aborted;
        outcome.error = "Request aborted";
    } else if (!t.localError.empty()) {
        outcome.result = t.localResult;
        outcome.error = t.localError;
    } else if (code == CURLE_FILESIZE_EXCEEDED) {
        curl_off_t announced = -1;
        // This code comes when the announced length alone passed the cap, so the message can name
        // both sizes.
        curl_easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
        outcome.result = HttpResult::ProtocolError;
        outcome.error = OverCap + std::to_string(announced) + " bytes announced, " + std::to_string(t.maxBodyBytes) + " allowed";
    } else {
        // The error buffer holds the details of this case when libcurl wrote any; otherwise its
        // general text for the code is used.
        outcome.result = code == CURLE_TOO_MANY_REDIRECTS ? HttpResult::ProtocolError : HttpResult::ConnectionError;
        outcome.error = t.errorBuffer[0] != '\0' ? std::string(t.errorBuffer) : std::string(curl_easy_strerror(code));
    }

    // Only a success keeps its body or file: the error page of a 404 is dropped, while its status
    // code and headers are still reported.
    if (outcome.result == HttpResult::Success) {
        outcome.body = std::move(t.body);
    } else {
        t.DiscardFile();
    }
    return outcome;
}

}

// The kind decides first. Only an unspecified one looks at the sink, where a file gets the larger
// bundle setting's place and memory the document's.
std::uint64_t HttpClientSettings::MaxBodyBytes(HttpBodyKind kind, bool toFile) const
{
    switch (kind) {
    case HttpBodyKind::Document:
        return maxDocumentBytes;
    case HttpBodyKind::Picture:
        return maxPictureBytes;
    case HttpBodyKind::Bundle:
        return maxBundleBytes;
    case HttpBodyKind::Unspecified:
        break;
    }
    return toFile ? maxBundleBytes : maxDocumentBytes;
}

HttpClient::HttpClient(Poster poster, HttpClientSettings settings)
    : poster_(std::move(poster))
    , settings_(settings)
    , main_(std::make_shared<MainState>())
    , link_(std::make_shared<detail::HttpWorkerLink>())
{
    // Balanced by the destructor; libcurl counts the calls, and this build is thread-safe.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    // Started in the body, after the members are set up, because the thread uses them at once.
    // poster_ is called on that thread.
    worker_ = std::thread([this] { RunWorker(); });
}

// Sets the stop flag, wakes the worker and joins it; only then is inFlight settled, as no new
// outcome can be posted any more.
HttpClient::~HttpClient()
{
    {
        std::lock_guard lock(link_->mutex);
        link_->stopping = true;
    }
    link_->Wake();
    if (worker_.joinable()) {
        worker_.join();
    }

    // Deliveries already posted find this false, or the state gone, and return.
    main_->alive = false;
    auto pending = std::move(main_->inFlight);
    main_->inFlight.clear();
    for (const auto& request : pending) {
        // A transfer may have ended well on the worker without being delivered; as it now
        // reads as aborted, its file goes too, as for any aborted sink.
        if (!request->GetFilePath().empty()) {
            std::error_code ignored;
            std::filesystem::remove(request->GetFilePath(), ignored);
        }
        // The completion is not to run here: the last argument is false.
        Access::Deliver(*request, { HttpResult::Aborted, 0, "Request aborted: the HTTP client shut down", {}, {} }, false);
    }
    curl_global_cleanup();
}

std::shared_ptr<HttpRequest> HttpClient::Head(std::string url, HttpRequestOptions options,
    HttpRequest::Completion onDone)
{
    auto t = std::make_unique<HttpTransfer>();
    t->method = HttpMethod::Head;
    t->url = std::move(url);
    t->options = std::move(options);
    return Send(std::move(t), std::move(onDone));
}

std::shared_ptr<HttpRequest> HttpClient::Get(std::string url, HttpRequestOptions options,
    HttpRequest::Completion onDone)
{
    auto t = std::make_unique<HttpTransfer>();
    t->method = HttpMethod::Get;
    t->url = std::move(url);
    t->options = std::move(options);
    return Send(std::move(t), std::move(onDone));
}

// An empty path counts as no file, so the body is then gathered in memory as for Get.
std::shared_ptr<HttpRequest> HttpClient::GetToFile(std::string url, std::filesystem::path path,
    HttpRequestOptions options, HttpRequest::Completion onDone)
{
    auto t = std::make_unique<HttpTransfer>();
    t->method = HttpMethod::Get;
    t->url = std::move(url);
    t->filePath = std::move(path);
    t->options = std::move(options);
    return Send(std::move(t), std::move(onDone));
}

std::shared_ptr<HttpRequest> HttpClient::Post(std::string url, std::string body, std::string contentType,
    HttpRequestOptions options, HttpRequest::Completion onDone)
{
    auto t = std::make_unique<HttpTransfer>();
    t->method = HttpMethod::Post;
    t->url = std::move(url);
    t->postBody = std::move(body);
    t->contentType = std::move(contentType);
    t->options = std::move(options);
    return Send(std::move(t), std::move(onDone));
}

std::shared_ptr<HttpRequest> HttpClient::PostForm(std::string url, const HttpFormFields& fields,
    HttpRequestOptions options, HttpRequest::Completion onDone)
{
    std::string body;
    // Names and values are escaped apart from the separators: a = "1 2" and b = "x&y" give
    // "a=1%202&b=x%26y". An empty value leaves "b=".
    for (const auto& [name, value] : fields) {
        if (!body.empty()) {
            body += '&';
        }
        body += EscapeUrl(name);
        body += '=';
        body += EscapeUrl(value);
    }
    return Post(std::move(url), std::move(body), "application/x-www-form-urlencoded", std::move(options),
        std::move(onDone));
}

// Call on the main thread only, since inFlight has no lock.
std::shared_ptr<HttpRequest> HttpClient::Send(std::unique_ptr<HttpTransfer> transfer, HttpRequest::Completion onDone)
{
    transfer->settings = settings_;
    // A cap in the options wins over the settings; 0 there means none was given.
    transfer->maxBodyBytes = transfer->options.maxBodyBytes > 0
        ? transfer->options.maxBodyBytes
        : settings_.MaxBodyBytes(transfer->options.kind, !transfer->filePath.empty());
    auto request = std::make_shared<HttpRequest>(HttpRequest::Key {}, transfer->method, transfer->url,
        transfer->filePath, std::move(onDone), link_);
    transfer->request = request;
    main_->inFlight.insert(request);
    {
        std::lock_guard lock(link_->mutex);
        // From here the transfer is the worker's. The caller keeps only the request, which both
        // threads share.
        link_->incoming.push_back(std::move(transfer));
    }
    // Wake takes the lock itself, so it is called after the block above has released it.
    link_->Wake();
    return request;
}

void HttpClient::RunWorker()
{
    // Null on failure. The loop still runs then and fails each incoming request with a reason.
    CURLM* multi = curl_multi_init();
    {
        std::lock_guard lock(link_->mutex);
        link_->multi = multi;
    }

    // The posted function holds this weak handle and never the client, which may be gone when it
    // runs.
    std::weak_ptr<MainState> mainState = main_;
    auto deliver = [&](HttpTransfer& t, Access::Outcome outcome) {
        poster_([mainState, request = t.request, outcome = std::move(outcome)]() mutable {
            auto state = mainState.lock();
            if (!state || !state->alive) {
                return;
            }
            // Erased before the delivery, so that a completion which destroys the client does not
            // get its own request settled a second time. The local state pointer keeps MainState
            // alive through that.
            state->inFlight.erase(request);
            Access::Deliver(*request, std::move(outcome), true);
        });
    };
    auto fail = [&](HttpTransfer& t, HttpResult result, std::string error) {
        // The file goes before the outcome is posted, so a completion never finds the leftovers of
        // a failure.
        t.DiscardFile();
        deliver(t, { result, 0, std::move(error), {}, {} });
    };

    std::vector<std::unique_ptr<HttpTransfer>> active;
    for (;;) {
        std::vector<std::unique_ptr<HttpTransfer>> incoming;
        {
            std::lock_guard lock(link_->mutex);
            if (link_->stopping) {
                break;
            }
            // The swap keeps the lock short: setting up transfers below does not hold up Send.
            incoming.swap(link_->incoming);
        }

        for (auto& t : incoming) {
            // The order matters: an aborted request is spared its setup, and Prepare must succeed
            // before the handle is added. A transfer that fails is destroyed with the incoming
            // list.
            if (t->request->IsAbortRequested()) {
                fail(*t, HttpResult::Aborted, "Request aborted");
            } else if (!multi) {
                fail(*t, HttpResult::ConnectionError, "The HTTP worker could not start");
            } else if (auto failure = Prepare(*t)) {
                fail(*t, failure->result, std::move(failure->error));
            } else if (curl_multi_add_handle(multi, t->easy) != CURLM_OK) {
                fail(*t, HttpResult::ConnectionError, "Cannot start the transfer");
            } else {
                // Moving the pointer does not move the transfer, whose address the libcurl
                // callbacks hold.
                active.push_back(std::move(t));
            }
        }

        // An abort is acted on at once, not at the next progress call-back.
        for (auto it = active.begin(); it != active.end();) {
            if ((*it)->request->IsAbortRequested()) {
                curl_multi_remove_handle(multi, (*it)->easy);
                // Conclude still reads the easy handle, so the transfer is erased only afterwards.
                // The request's abort flag makes the result Aborted.
                deliver(**it, Conclude(**it, CURLE_ABORTED_BY_CALLBACK));
                it = active.erase(it);
            } else {
                ++it;
            }
        }

        if (!multi) {
            continue;
        }
        int running = 0;
        // Does what work is possible without waiting; the callbacks above run inside this call, on
        // this thread.
        curl_multi_perform(multi, &running);
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
            if (message->msg != CURLMSG_DONE) {
                continue;
            }
            auto it = std::find_if(active.begin(), active.end(),
                [easy = message->easy_handle](const auto& t) { return t->easy == easy; });
            if (it == active.end()) {
                continue;
            }
            // Copied first, because removing the handle invalidates the message.
            const CURLcode code = message->data.result;
            curl_multi_remove_handle(multi, (*it)->easy);
            deliver(**it, Conclude(**it, code));
            // Destroys the transfer and its easy handle, which is allowed only once the multi
            // handle has let go of it.
            active.erase(it);
        }
        // Returns early on socket activity, on a libcurl timer, or on a wake-up.
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }

    // Shutting down: nothing more is delivered; the destructor settles the requests.
    for (auto& t : active) {
        curl_multi_remove_handle(multi, t->easy);
        // Removes half-written files here; the destructor later removes those of finished but
        // undelivered requests.
        t->DiscardFile();
    }
    // Easy handles have to be cleaned up before the multi handle is.
    active.clear();
    {
        // Cleared under the lock, so a Wake from another thread cannot reach the handle destroyed
        // below. Transfers still in the queue were never prepared and have no file to remove.
        std::lock_guard lock(link_->mutex);
        link_->multi = nullptr;
        link_->incoming.clear();
    }
    if (multi) {
        curl_multi_cleanup(multi);
    }
}

std::optional<std::chrono::system_clock::time_point> HttpClient::ParseHttpDate(std::string_view text)
{
    // curl_getdate needs a terminating NUL, which a string_view does not promise.
    const std::string copy(text);
    const time_t seconds = curl_getdate(copy.c_str(), nullptr);
    if (seconds == -1) {
        return std::nullopt;
    }
    return std::chrono::system_clock::from_time_t(seconds);
}

// "a b/c" becomes "a%20b%2Fc". The slash is escaped too, so pass single parts, not a whole URL. A
// text that is too long or cannot be escaped gives the same empty result as an empty one.
std::string HttpClient::EscapeUrl(std::string_view text)
{
    // libcurl takes a length of 0 as a request to measure the text itself, which could read past
    // the end of the view. Its length is an int, hence the upper bound.
    if (text.empty() || text.size() > static_cast<size_t>(INT_MAX)) {
        return {};
    }
    char* escaped = curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size()));
    if (!escaped) {
        return {};
    }
    std::string result(escaped);
    // The text was allocated by libcurl, so it goes back through curl_free.
    curl_free(escaped);
    return result;
}

}
