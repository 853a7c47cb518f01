/*
 * Checks two decisions of Freshness, whether to fetch a file and whether to send a HEAD first, for
 * each request kind in a table. Server reply, local file time and current time are all passed in
 * as values, so the test needs no server, files or real clock.
 */
#include "Vehicles/Content/Freshness.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// The same instant as kServerDate below. Both must change together, because the local times are
// set relative to this one.
const Freshness::TimePoint kNow = std::chrono::sys_days { std::chrono::year { 2026 } / 6 / 1 };
const char* kServerDate = "Mon, 01 Jun 2026 00:00:00 GMT";

enum class Situation { Newer, Older, HeadFailed, NoHeader, NoLocal };

}

// Each kind of request against each situation: is the copy fetched, and is a HEAD sent first?
TEST(Freshness, EachRequestKindDecidesByItsOwnDefaults)
{
    using K = Freshness::Kind;
    using S = Situation;
    struct Row {
        K kind;
        const char* name;
        // fetched for: server newer, server older, failed HEAD, missing header, missing local file
        bool newer, older, headFailed, noHeader, noLocal;
        bool headWithLocal, headWithoutLocal;
    };
    // The kinds differ mostly when information is lacking: without a header only the catalogue and
    // the configuration offer are fetched. An existing model bundle is kept even when the server
    // has a newer one, whereas the catalogue is fetched in every situation.
    const Row rows[] = {
        { K::Document, "translations, paints", true, false, false, false, true, true, true },
        { K::Catalogue, "catalogue", true, true, true, true, true, false, false },
        { K::ModelBundle, "model bundle", false, false, false, false, true, false, false },
        { K::TextureBundle, "texture bundle", true, false, false, false, true, true, true },
        { K::ConfigOffer, "configuration offer", true, false, false, true, true, true, false },
        { K::Image, "image", true, false, false, false, true, true, true },
        { K::AnyFile, "any file", true, false, false, false, true, true, false },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto decide = [&](S s) {
            // The starting values describe the Newer case, with a local file one day older than
            // the server's. Each other case changes just one input.
            Freshness::Head head { true, kServerDate };
            std::optional<Freshness::TimePoint> local = kNow - 24h;
            switch (s) {
            case S::Newer:
                break;
            case S::Older:
                local = kNow + 24h;
                break;
            case S::HeadFailed:
                head = { false, std::nullopt };
                break;
            case S::NoHeader:
                head.lastModified.reset();
                break;
            case S::NoLocal:
                local.reset();
                break;
            }
            // The current time lies after both possible local times, kNow - 24h and kNow + 24h, so
            // no local file is dated in the future.
            return Freshness::NeedsDownload(row.kind, head, local, kNow + 48h);
        };
        EXPECT_EQ(decide(S::Newer), row.newer) << "server copy newer than the local one";
        EXPECT_EQ(decide(S::Older), row.older) << "server copy older than the local one";
        EXPECT_EQ(decide(S::HeadFailed), row.headFailed) << "HEAD failed";
        EXPECT_EQ(decide(S::NoHeader), row.noHeader) << "no \"Last-Modified\"";
        EXPECT_EQ(decide(S::NoLocal), row.noLocal) << "no local file";
        EXPECT_EQ(Freshness::SendsHead(row.kind, true), row.headWithLocal) << "HEAD sent with a local copy";
        EXPECT_EQ(Freshness::SendsHead(row.kind, false), row.headWithoutLocal) << "HEAD sent without a local copy";
    }
}
