#pragma once

#include "engine/net/HttpRequest.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace engine {

namespace detail {
struct HttpTransfer;
}

// Bounds that hold for every request of a client, so that a server that never
// answers, a body that stalls, or a body without end cannot hold a request, or
// the disk, for ever. A request's own `timeoutSeconds` bounds it further.
struct HttpClientSettings {
    // Bounds setting up the connection (name look-up, TCP, TLS); 0 keeps libcurl's.
    std::chrono::milliseconds connectTimeout { std::chrono::seconds(15) };
    // A transfer that stays below this rate for `lowSpeedTime` is given up, waiting for
    // the reply included; a time of 0 turns the check off.
    long lowSpeedBytesPerSecond { 1 };
    std::chrono::seconds lowSpeedTime { 30 };
    // The largest body of each kind, in bytes.
    std::uint64_t maxDocumentBytes { 32u << 20 };
    std::uint64_t maxPictureBytes { 16u << 20 };
    std::uint64_t maxBundleBytes { 512u << 20 };

    // The cap of a request of `kind`, into a file or not.
    std::uint64_t MaxBodyBytes(HttpBodyKind kind, bool toFile) const;
};

// The HTTP client of a world. Requests run on one worker thread that drives
// libcurl's multi interface; the main thread never waits for the network.
// Each request comes back as a handle that the main thread may poll, and its
// completion runs on the main thread through the poster given at construction
// (the world's main-thread queue).
//
// Threads: every method is for the main thread, except the static helpers,
// which any thread may call. The poster is called from the worker thread.
// TLS peer and host verification stay on for every request; only http and
// https are spoken, also after a redirect.
//
// A body over its cap is refused as soon as it is known to pass it: from its
// announced length before any of it is kept, else at the chunk that passes.
//
// Destroying the client aborts what is in flight and joins the worker.
// Requests not delivered by then read as Aborted, their file sinks' files are
// removed, and their completions never run, even if a delivery was already
// posted.
class HttpClient {
public:
    using Poster = std::function<void(std::function<void()>)>;

    // `poster` must be callable from another thread and run what it is given on the main thread.
    explicit HttpClient(Poster poster, HttpClientSettings settings = {});
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Headers only.
    std::shared_ptr<HttpRequest> Head(std::string url, HttpRequestOptions options = {},
        HttpRequest::Completion onDone = {});
    // Body into memory.
    std::shared_ptr<HttpRequest> Get(std::string url, HttpRequestOptions options = {},
        HttpRequest::Completion onDone = {});
    // Body straight into `path`, which is truncated when the transfer starts and removed when
    // the request fails or is aborted. Its folder must exist; the path is used as given, so
    // callers pass a path that went through their checked join.
    std::shared_ptr<HttpRequest> GetToFile(std::string url, std::filesystem::path path,
        HttpRequestOptions options = {}, HttpRequest::Completion onDone = {});
    // A raw body sent as is, with "Content-Type" set to `contentType` unless a header of
    // `options` sets it.
    std::shared_ptr<HttpRequest> Post(std::string url, std::string body, std::string contentType,
        HttpRequestOptions options = {}, HttpRequest::Completion onDone = {});
    // Fields sent as "application/x-www-form-urlencoded", names and values percent-encoded.
    std::shared_ptr<HttpRequest> PostForm(std::string url, const HttpFormFields& fields,
        HttpRequestOptions options = {}, HttpRequest::Completion onDone = {});

    // An HTTP date ("Sun, 06 Nov 1994 08:49:37 GMT", and the older forms HTTP allows);
    // empty when the text is not a date.
    static std::optional<std::chrono::system_clock::time_point> ParseHttpDate(std::string_view text);
    // Percent-encodes everything but letters, digits and "-._~", for one segment or query value.
    static std::string EscapeUrl(std::string_view text);

    const HttpClientSettings& Settings() const { return settings_; }

private:
    struct MainState;

    std::shared_ptr<HttpRequest> Send(std::unique_ptr<detail::HttpTransfer> transfer,
        HttpRequest::Completion onDone);
    void RunWorker();

    Poster poster_;
    HttpClientSettings settings_;
    std::shared_ptr<MainState> main_;
    std::shared_ptr<detail::HttpWorkerLink> link_;
    std::thread worker_;
};

}
