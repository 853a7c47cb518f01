/*
 * Decides whether a cached copy is fetched again, from the kind of request and two dates.
 * SendsHead tells whether the server has to be asked first; the reply then goes as a Head into
 * NeedsDownload, which weighs the local date against the one ServerDate derives. No state is kept
 * between calls.
 */
#include "Vehicles/Content/Freshness.h"

#include "engine/net/HttpClient.h"

#include <filesystem>
#include <system_error>

namespace {

// "now minus 100 years": older than any real copy, so it never forces a refresh.
constexpr auto kCentury = std::chrono::hours(24 * 36525);

}

bool Freshness::SendsHead(Kind kind, bool localExists)
{
    switch (kind) {
    case Kind::Document:
    case Kind::TextureBundle:
    case Kind::Image:
        return true;
    case Kind::ConfigOffer:
    case Kind::AnyFile:
        return localExists;
    case Kind::Catalogue:
    case Kind::ModelBundle:
        return false;
    }
    return false;
}

std::optional<Freshness::TimePoint> Freshness::ServerDate(Kind kind, const Head& head, TimePoint now)
{
    if (!head.succeeded) {
        if (kind == Kind::ConfigOffer) {
            return std::nullopt;
        }
        return now - kCentury;
    }
    if (!head.lastModified) {
        // Without a date, an offer counts as changed just now, so a copy written earlier is
        // fetched again; other kinds get a date a century back, which keeps the copy.
        return kind == Kind::ConfigOffer ? now : now - kCentury;
    }
    // A date that does not parse is taken as a missing header.
    if (auto date = engine::HttpClient::ParseHttpDate(*head.lastModified)) {
        return *date;
    }
    return kind == Kind::ConfigOffer ? now : now - kCentury;
}

bool Freshness::NeedsDownload(Kind kind, const Head& head, std::optional<TimePoint> localDate, TimePoint now)
{
    if (kind == Kind::Catalogue || !localDate) {
        return true;
    }
    if (kind == Kind::ModelBundle) {
        return false;
    }
    auto server = ServerDate(kind, head, now);
    // Equal dates keep the copy, and so does an empty server date.
    return server && *localDate < *server;
}

std::optional<Freshness::TimePoint> Freshness::LocalDate(const std::string& path)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        return std::nullopt;
    }
    auto written = std::filesystem::last_write_time(path, ec);
    if (ec) {
        return std::nullopt;
    }
    return std::chrono::time_point_cast<std::chrono::system_clock::duration>(std::chrono::file_clock::to_sys(written));
}
