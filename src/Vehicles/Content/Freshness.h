#pragma once

#include <chrono>
#include <optional>
#include <string>

// When a cached copy is fetched again. Each kind of request has its own
// answer for a failed HEAD, a reply without "Last-Modified" and a missing
// local copy; this is the one place that says which.
class Freshness {
public:
    using TimePoint = std::chrono::system_clock::time_point;

    enum class Kind { Document, Catalogue, ModelBundle, TextureBundle, ConfigOffer, Image, AnyFile };

    // What the HEAD brought; `succeeded` false for a HEAD that failed or was not sent.
    struct Head {
        bool succeeded { false };
        std::optional<std::string> lastModified;
    };

    // Whether a HEAD is sent at all before deciding.
    static bool SendsHead(Kind kind, bool localExists);
    // Whether the copy is fetched. `localDate` is empty when there is no local file.
    static bool NeedsDownload(Kind kind, const Head& head, std::optional<TimePoint> localDate, TimePoint now);

    // The server date by the rule of `kind`; empty when a failed HEAD means "keep the copy".
    static std::optional<TimePoint> ServerDate(Kind kind, const Head& head, TimePoint now);
    // The last-write time of a file on the system clock; empty when there is no such file.
    static std::optional<TimePoint> LocalDate(const std::string& path);
};
