#pragma once

// Internal to engine/net: what the main thread and the HTTP worker share.

#include <curl/curl.h> // CURLM, curl_multi_wakeup

#include <memory>
#include <mutex>
#include <vector>

namespace engine::detail {

struct HttpTransfer;

// The hand-over point between the main thread and the worker. The main thread
// only appends to `incoming` and wakes the worker; every libcurl handle stays
// on the worker, which publishes its multi handle here only so that a wake-up
// can reach it.
struct HttpWorkerLink {
    HttpWorkerLink();
    ~HttpWorkerLink();

    // Interrupts the worker's wait; harmless before the worker runs or after it ended.
    void Wake();

    std::mutex mutex;
    std::vector<std::unique_ptr<HttpTransfer>> incoming;
    bool stopping { false };
    CURLM* multi { nullptr };
};

}
