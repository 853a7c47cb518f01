/*
 * Holds the main-thread side of a request: looking up reply headers, asking for an abort, and
 * storing the outcome before telling those who wait. Deliver takes the request out of InProgress
 * once, and a later call changes nothing. The link to the worker is weak, so a request that
 * outlives its client does not keep the link alive.
 */
#include "engine/net/HttpRequest.h"

#include "engine/net/HttpWorkerLink.h"

#include <algorithm>
#include <cctype>

namespace engine {

namespace {

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    // The sizes are compared first because this form of std::equal reads as many characters from
    // `b` as `a` has.
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

}

HttpRequest::HttpRequest(Key, HttpMethod method, std::string url, std::filesystem::path filePath, Completion onDone,
    std::weak_ptr<detail::HttpWorkerLink> worker)
    : method_(method)
    , url_(std::move(url))
    , filePath_(std::move(filePath))
    , onDone_(std::move(onDone))
    , worker_(std::move(worker))
{
}

std::optional<std::string> HttpRequest::GetResponseHeader(std::string_view name) const
{
    for (const auto& header : responseHeaders_) {
        if (EqualsIgnoringCase(header.name, name)) {
            return header.value;
        }
    }
    return std::nullopt;
}

void HttpRequest::Abort()
{
    // The exchange lets only the first call go on to wake the worker, and sets the flag before
    // that wake-up.
    if (IsDone() || abortRequested_.exchange(true)) {
        return;
    }
    if (auto worker = worker_.lock()) {
        worker->Wake();
    }
}

void HttpRequest::Deliver(Outcome outcome, bool runCompletion)
{
    if (IsDone()) {
        return;
    }
    responseCode_ = outcome.responseCode;
    error_ = std::move(outcome.error);
    responseHeaders_ = std::move(outcome.headers);
    body_ = std::move(outcome.body);
    if (outcome.result == HttpResult::Success) {
        downloadProgress_.store(1.0f);
    }
    // Last, so that a reader polling IsDone never sees half a result.
    result_ = outcome.result == HttpResult::InProgress ? HttpResult::ConnectionError : outcome.result;

    // Released before the call: a completion that holds its own request would otherwise keep
    // it alive for good.
    auto onDone = std::move(onDone_);
    onDone_ = nullptr;
    // Moved out before anything runs. A listener added from inside the completion runs at once, as
    // the result is already set, so the list being walked cannot grow.
    auto listeners = std::move(onDelivered_);
    onDelivered_.clear();
    if (runCompletion && onDone) {
        onDone(*this);
    }
    if (runCompletion) {
        for (auto& listener : listeners) {
            listener();
        }
    }
}

void HttpRequest::OnDelivered(std::function<void()> listener)
{
    if (IsDone()) {
        listener();
        return;
    }
    onDelivered_.push_back(std::move(listener));
}

}
