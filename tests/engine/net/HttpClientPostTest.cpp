// Requests the content server has no use for (POST, redirects, a reply that
// stalls mid-body), against a small server run inside the test process.

#include "TestMainQueue.h"

#include "engine/net/HttpClient.h"

#include <gtest/gtest.h>

// The in-process server needs cpp-httplib's compiled library and the flags it was
// built with; both come with the PkgConfig::HTTPLIB target, whose flags define this.
#if defined(CPPHTTPLIB_OPENSSL_SUPPORT)

#include "InProcessServer.h"

#include <nlohmann/json.hpp>

#include <filesystem>

namespace engine::testing {
namespace {

// The stall route is set up with this length and the abort test waits for the same count, so the
// wait ends only once the server has sent its part and gone silent.
constexpr size_t kStallAfter = 64 * 1024;

class HttpClientPostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Echoes what arrived, as JSON.
        server_.Routes().Post("/echo", [](const httplib::Request& request, httplib::Response& response) {
            // Starts as an empty object because a default json value is null: a request with no
            // form fields then echoes {} and not null.
            nlohmann::json params = nlohmann::json::object();
            // The server's params may repeat a name, and the assignment keeps the last value of a
            // repeated one. The form test sends each name once.
            for (const auto& [name, value] : request.params) {
                params[name] = value;
            }
            const nlohmann::json echo = {
                { "contentType", request.get_header_value("Content-Type") },
                { "accept", request.get_header_value("accept") },
                { "body", request.body },
                { "params", params },
            };
            response.set_content(echo.dump(), "application/json");
        });
        // /hops/N redirects N times before it arrives.
        server_.Routes().Get(R"(/hops/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
            const int left = std::stoi(request.matches[1]);
            if (left > 0) {
                // The number in the path is the count of redirects still to come: /hops/3 answers
                // 302 to /hops/2, then /hops/1, then /hops/0, which arrives. That is three
                // redirects and four requests. The target is a bare path, so the client has to
                // resolve it against the current address.
                response.set_redirect("/hops/" + std::to_string(left - 1), 302);
                // The redirect carries a body of its own, so a client that kept every body would
                // hand out more than "arrived".
                response.set_content("redirecting", "text/plain");
            } else {
                response.set_content("arrived", "text/plain");
            }
        });
        // Sends part of a long body, then waits until the test ends.
        server_.AddStall("/stall", kStallAfter);
        ASSERT_TRUE(server_.Start()) << "the test server listens on a loopback port";
        client_ = std::make_unique<HttpClient>(queue_.Poster());
    }

    void TearDown() override
    {
        // The client goes first, which aborts whatever it still has in flight, so the server is
        // not stopped under an open transfer.
        client_.reset();
        server_.Stop();
    }

    std::string Url(const std::string& path) const { return server_.Url(path); }
    bool WaitDone(const std::shared_ptr<HttpRequest>& request)
    {
        // The end of a request is delivered through the queue, so waiting has to run the queue as
        // well. A loop that only slept would never see the request done.
        return queue_.RunUntil([&] { return request->IsDone(); });
    }

    InProcessServer server_;
    TestMainQueue queue_;
    // Declared after the queue whose poster it holds, so it is also destroyed before it.
    std::unique_ptr<HttpClient> client_;
};

TEST_F(HttpClientPostTest, PostSendsTheRawBodyWithItsTypeAndHeaders)
{
    // The accented letter takes two bytes in UTF-8, so a length counted in characters would cut
    // the end off, and the quotes and braces would show up any form encoding.
    const std::string body = R"({"action":"getPrice","code":"X1 é"})";
    HttpRequestOptions options;
    // libcurl sends an Accept header of its own by default, so this also shows that a caller's
    // value takes its place.
    options.headers.push_back({ "accept", "application/json" });
    auto request = client_->Post(Url("/echo"), body, "application/json", options);
    ASSERT_TRUE(WaitDone(request)) << "the POST completes";
    ASSERT_EQ(request->GetResult(), HttpResult::Success) << request->GetError();

    // With exceptions switched off, a reply that is not JSON gives a discarded value. The
    // is_object check then fails and prints the reply, where a throw would hide it.
    const auto echo = nlohmann::json::parse(request->GetText(), nullptr, false);
    ASSERT_TRUE(echo.is_object()) << request->GetText();
    EXPECT_EQ(echo["body"], body) << "the body arrives byte for byte";
    EXPECT_EQ(echo["contentType"], "application/json") << "the content type is sent";
    EXPECT_EQ(echo["accept"], "application/json") << "custom headers are sent";
}

TEST_F(HttpClientPostTest, PostFormEncodesEveryField)
{
    // Each value holds something an encoder can get wrong: a space, the separators & and =, a
    // two-byte UTF-8 letter, a plus and a percent sign, and nothing at all. A bare plus would be
    // decoded as a space, so it has to go out as %2B.
    const HttpFormFields fields { { "action", "headsetInfo" }, { "code", "AB 12&x=y" }, { "name", "\xc3\xa9/+%" },
        { "empty", "" } };
    auto request = client_->PostForm(Url("/echo"), fields);
    ASSERT_TRUE(WaitDone(request)) << "the form POST completes";
    ASSERT_EQ(request->GetResult(), HttpResult::Success) << request->GetError();

    const auto echo = nlohmann::json::parse(request->GetText(), nullptr, false);
    ASSERT_TRUE(echo.is_object()) << request->GetText();
    EXPECT_EQ(echo["contentType"], "application/x-www-form-urlencoded") << "sent as a URL-encoded form";
    EXPECT_EQ(echo["body"], "action=headsetInfo&code=AB%2012%26x%3Dy&name=%C3%A9%2F%2B%25&empty=")
        << "names and values are percent-encoded, in order";
    // The fallback text differs from every value sent, so a dropped "empty" field fails here and
    // does not pass for an empty one.
    for (const auto& [name, value] : fields) {
        EXPECT_EQ(echo["params"].value(name, "<missing>"), value) << "the server decodes " << name << " unchanged";
    }
}

struct RedirectCase {
    const char* name;
    int hops;
    int maxRedirects;
    HttpResult result;
    // On success this is the body, otherwise the whole error text, compared exactly.
    const char* text;
};

void PrintTo(const RedirectCase& c, std::ostream* os) { *os << c.name; }

class HttpClientRedirectTest : public HttpClientPostTest, public ::testing::WithParamInterface<RedirectCase> { };

TEST_P(HttpClientRedirectTest, FollowsRedirectsWithinTheBound)
{
    HttpRequestOptions options;
    options.maxRedirects = GetParam().maxRedirects;
    auto request = client_->Get(Url("/hops/" + std::to_string(GetParam().hops)), options);
    ASSERT_TRUE(WaitDone(request)) << "the request completes";
    EXPECT_EQ(request->GetResult(), GetParam().result) << request->GetError();
    if (GetParam().result == HttpResult::Success) {
        EXPECT_EQ(request->GetText(), GetParam().text) << "only the last reply's body is kept";
    } else {
        EXPECT_EQ(request->GetError(), GetParam().text) << "the error names the reason";
    }
}

// Three hops with a bound of 3 just fit; a fourth is one too many and the error names the bound. A
// bound of 0 is no overrun: the first 302 is taken as the final reply, and its status line becomes
// the error.
INSTANTIATE_TEST_SUITE_P(Redirects, HttpClientRedirectTest,
    ::testing::Values(RedirectCase { "withinBound", 3, 3, HttpResult::Success, "arrived" },
        RedirectCase { "beyondBound", 4, 3, HttpResult::ProtocolError, "Maximum (3) redirects followed" },
        RedirectCase { "notFollowed", 1, 0, HttpResult::ProtocolError, "HTTP/1.1 302 Found" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HttpClientPostTest, AbortMidBodyRemovesThePartialFile)
{
    // The port is held by this server while the test runs, so test processes running at once get
    // different folders.
    const auto folder = std::filesystem::temp_directory_path() / ("vordi-net-abort-" + std::to_string(server_.Port()));
    std::filesystem::create_directories(folder);
    const auto target = folder / "stalled.bin";
    int completions = 0;
    auto request = client_->GetToFile(Url("/stall"), target, {}, [&](const HttpRequest&) { ++completions; });
    ASSERT_TRUE(queue_.RunUntil([&] { return request->GetDownloadedBytes() >= kStallAfter; }))
        << "part of the body arrives, then the server stalls";
    EXPECT_TRUE(std::filesystem::exists(target)) << "the partial file is on disk mid-body";
    EXPECT_GT(request->GetDownloadProgress(), 0.0f) << "progress shows the part that arrived";
    EXPECT_LT(request->GetDownloadProgress(), 1.0f) << "progress shows the part still missing";

    // Aborting only asks for the end. The result and the removal of the file are checked after the
    // wait, once that end has been delivered.
    request->Abort();
    ASSERT_TRUE(WaitDone(request)) << "the aborted request completes";
    EXPECT_EQ(request->GetResult(), HttpResult::Aborted) << request->GetError();
    EXPECT_EQ(completions, 1) << "the completion runs once, for the abort";
    EXPECT_FALSE(std::filesystem::exists(target)) << "the partial file is removed";
    std::filesystem::remove_all(folder);
}

}
}

#else

// Shares its suite name with the fixture above, which GoogleTest would reject in one program; the
// #if lets only one of them be built. The skip keeps the left-out tests visible in the run's
// report.
TEST(HttpClientPostTest, NeedsTheHttplibLink)
{
    GTEST_SKIP() << "engine_tests is not linked with PkgConfig::HTTPLIB, so the POST, redirect and mid-body abort "
                    "tests against an in-process server are left out";
}

#endif
