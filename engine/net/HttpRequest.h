#pragma once

#include "engine/core/Routine.h"

#include <any>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

namespace detail {
struct HttpWorkerLink;
struct HttpRequestAccess;
}

// How a request ended. A reply with a status outside 2xx is a failure too: the
// server answered, but not with what was asked for.
//
// | result          | when                                                          |
// |-----------------|---------------------------------------------------------------|
// | InProgress      | not delivered yet                                             |
// | Success         | a 2xx reply was received in full                              |
// | ConnectionError | no usable reply: refused, unreachable, time-out, too slow,    |
// |                 | cut mid-body, TLS failure, the file sink could not be opened  |
// |                 | or written                                                    |
// | ProtocolError   | a reply that is a failure: non-2xx status, too many redirects,|
// |                 | a body over its size cap, a request header that cannot be sent|
// | Aborted         | `Abort` was called, or the client shut down first             |
enum class HttpResult {
    InProgress,
    Success,
    ConnectionError,
    ProtocolError,
    Aborted,
};

enum class HttpMethod {
    Head,
    Get,
    Post,
};

struct HttpHeader {
    std::string name;
    std::string value;
};

// What a body is for. Each kind has its own size cap, held by the client's settings.
enum class HttpBodyKind {
    // A body into a file counts as a bundle, one kept in memory as a document.
    Unspecified,
    Document,
    Picture,
    Bundle,
};

// Form fields in the order they are sent.
using HttpFormFields = std::vector<std::pair<std::string, std::string>>;

struct HttpRequestOptions {
    std::vector<HttpHeader> headers;
    // Bounds the whole transfer; 0 sets no time-out of the request's own.
    int timeoutSeconds { 0 };
    // Redirects followed before the request fails; 0 follows none.
    int maxRedirects { 10 };
    // Picks the size cap of the body among the client's settings.
    HttpBodyKind kind { HttpBodyKind::Unspecified };
    // The largest body accepted, in bytes, in place of the cap of `kind`; 0 keeps that cap.
    std::uint64_t maxBodyBytes { 0 };
};

// One request of the HTTP client, shared between its sender and the client.
// Everything but the progress readers and `Abort` is main-thread state: the
// client fills it in one go, on the main thread, when it delivers the request,
// so a routine that polls `IsDone` sees a complete result.
class HttpRequest {
public:
    using Completion = std::function<void(const HttpRequest&)>;

    // Made by HttpClient only.
    struct Key {
    private:
        Key() = default;
        friend class HttpClient;
    };
    HttpRequest(Key, HttpMethod method, std::string url, std::filesystem::path filePath, Completion onDone,
        std::weak_ptr<detail::HttpWorkerLink> worker);
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    HttpMethod GetMethod() const { return method_; }
    const std::string& GetUrl() const { return url_; }
    // The file sink's path; empty for a request that keeps its body in memory.
    const std::filesystem::path& GetFilePath() const { return filePath_; }

    // Result (main thread).
    bool IsDone() const { return result_ != HttpResult::InProgress; }
    HttpResult GetResult() const { return result_; }
    bool Succeeded() const { return result_ == HttpResult::Success; }
    // The last reply's status code; 0 when no reply came.
    long GetResponseCode() const { return responseCode_; }
    // Empty on success. A non-2xx reply gives its status line ("HTTP/1.1 404 Not Found"),
    // other failures the transport's message.
    const std::string& GetError() const { return error_; }

    // Reply headers of the last reply (after redirects). Names compare without regard to case;
    // a header sent twice gives its first value.
    std::optional<std::string> GetResponseHeader(std::string_view name) const;
    const std::vector<HttpHeader>& GetResponseHeaders() const { return responseHeaders_; }

    // The body of a request without file sink.
    const std::string& GetText() const { return body_; }
    std::span<const std::byte> GetData() const { return std::as_bytes(std::span(body_.data(), body_.size())); }

    // Progress (any thread): updated by the worker while the body arrives. The fraction is 0
    // until the reply announces its length, and 1 once a request has succeeded.
    float GetDownloadProgress() const { return downloadProgress_.load(std::memory_order_relaxed); }
    std::uint64_t GetDownloadedBytes() const { return downloadedBytes_.load(std::memory_order_relaxed); }

    // Main thread. Stops the transfer; the request is then delivered as Aborted, its callback
    // included, and its file sink's file removed. Does nothing once the worker has finished
    // the transfer, and nothing after delivery.
    void Abort();
    bool IsAbortRequested() const { return abortRequested_.load(); }

    // Main thread. Runs `listener` once, right after the completion, when the
    // request is delivered (at once when it already was). What lets a routine
    // `co_await request;` with no polling.
    void OnDelivered(std::function<void()> listener);

private:
    // The client's worker and delivery code, in HttpClient.cpp.
    friend struct detail::HttpRequestAccess;

    struct Outcome {
        HttpResult result { HttpResult::ConnectionError };
        long responseCode { 0 };
        std::string error;
        std::vector<HttpHeader> headers;
        std::string body;
    };
    // Main thread: stores the outcome, then runs the completion once.
    void Deliver(Outcome outcome, bool runCompletion);

    // Set at creation.
    HttpMethod method_;
    std::string url_;
    std::filesystem::path filePath_;
    Completion onDone_;
    std::vector<std::function<void()>> onDelivered_;
    std::weak_ptr<detail::HttpWorkerLink> worker_;

    // Main-thread result.
    HttpResult result_ { HttpResult::InProgress };
    long responseCode_ { 0 };
    std::string error_;
    std::vector<HttpHeader> responseHeaders_;
    std::string body_;

    // Shared with the worker.
    std::atomic<float> downloadProgress_ { 0.0f };
    std::atomic<std::uint64_t> downloadedBytes_ { 0 };
    std::atomic<bool> abortRequested_ { false };
};

// `co_await request;` on a named request waits for its delivery.
struct HttpRequestWait {
    using Type = void;
    std::shared_ptr<HttpRequest> request;

    bool IsReady() const { return !request || request->IsDone(); }
    std::any Result() const { return {}; }
    void OnReady(RoutineWaker waker) { request->OnDelivered([waker] { waker(); }); }
};
inline HttpRequestWait MakeWait(const std::shared_ptr<HttpRequest>& request) { return { request }; }

}
