/*
 * Tests the content server from outside, over real HTTP: its request log, its switchable faults,
 * its refusal of paths that leave the root and its exit on a signal. Ordinary requests go through
 * the engine's client and are waited for on the test's queue. Where the exact path or a partial
 * body matters, RawGet calls curl directly and blocks until it has an answer or times out. The
 * escape tests extend the fixture with links that point out of the root.
 */
#include "ContentServerFixture.h"

#include <curl/curl.h> // raw requests whose paths no client would normalise

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <signal.h>

namespace engine::testing {
namespace {

class ContentServerTest : public ContentServerFixture {
protected:
    // The status stays 0 when the transfer does not complete, while the body keeps the bytes that
    // arrived before that.
    struct RawReply {
        long status { 0 };
        std::string body;
    };

    // Sends the path exactly as written: dot segments and percent escapes reach the server untouched.
    RawReply RawGet(const std::string& path, long timeoutSeconds = 15)
    {
        RawReply reply;
        CURL* easy = curl_easy_init();
        if (!easy) {
            return reply;
        }
        const std::string url = Url(path);
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        // Without this option curl would resolve "/../" itself and the server would never see the
        // dot segments.
        curl_easy_setopt(easy, CURLOPT_PATH_AS_IS, 1L);
        curl_easy_setopt(easy, CURLOPT_TIMEOUT, timeoutSeconds);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &reply.body);
        // The unary plus turns the lambda into a plain function pointer, which a variadic call
        // such as curl_easy_setopt needs. Returning a count other than the one received would make
        // curl abort the transfer.
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t count, void* user) {
            static_cast<std::string*>(user)->append(data, size * count);
            return size * count;
        });
        // A timeout is not CURLE_OK, so a stalled reply leaves the status at 0 even if its headers
        // had arrived.
        if (curl_easy_perform(easy) == CURLE_OK) {
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &reply.status);
        }
        curl_easy_cleanup(easy);
        return reply;
    }
};

TEST_F(ContentServerTest, RequestLogHasOneLinePerRequestInOrder)
{
    ASSERT_TRUE(WaitDone(client_->Head(Url(kTranslationsPath)))) << "each request completes before the next";
    ASSERT_TRUE(WaitDone(client_->Get(Url(kTranslationsPath)))) << "each request completes before the next";
    ASSERT_TRUE(WaitDone(client_->Get(Url("/images/none.png")))) << "each request completes before the next";
    EXPECT_EQ(server_.ReadLog(),
        (std::vector<std::string> { "HEAD /translations.json", "GET /translations.json", "GET /images/none.png" }))
        << "method, a blank, the path; missing files are logged too";
}

TEST_F(ContentServerTest, FaultsFileIsReadAgainOnEveryRequest)
{
    // Makes a new request on each call, so the server has to consult the faults file as it is at
    // that moment.
    auto get = [&] {
        auto request = client_->Get(Url(kTranslationsPath));
        EXPECT_TRUE(WaitDone(request)) << "the request completes";
        return request;
    };
    // Read from disk as the reference for the later bodies; a fault should change the reply and
    // not the file.
    const std::string original = ReadFile(Served(kTranslationsPath));

    EXPECT_EQ(get()->GetResponseCode(), 200) << "no faults at first";

    SetFaults(R"({"/translations.json": {"status": 503}})");
    EXPECT_EQ(get()->GetResponseCode(), 503) << "a status switched on while the server runs is answered";

    SetFaults(R"({"/translations.json": {"badBody": true}})");
    const auto bad = get();
    EXPECT_EQ(bad->GetResponseCode(), 200) << "a bad body still comes with success";
    EXPECT_EQ(bad->GetText().size(), original.size()) << "the bad body keeps the file's length";
    // With the length unchanged and the status 200, only parsing the content can reveal the
    // damage.
    EXPECT_FALSE(nlohmann::json::accept(bad->GetText())) << "the bad body is not JSON: " << bad->GetText();

    SetFaults(R"({"/translations.json": {"stallAfterBytes": 10}})");
    // Two seconds instead of the default 15 keep the test short, since this request can end only
    // by its timeout. The ten bytes that arrive are {"_keys":[ from the start of the file.
    const auto stalled = RawGet(kTranslationsPath, 2);
    EXPECT_EQ(stalled.status, 0) << "a stalled body never completes";
    EXPECT_EQ(stalled.body, original.substr(0, 10)) << "the first bytes come, then nothing";

    // Two harmless entries at once: a status that is text instead of a number, and a valid fault
    // for a path that is not requested.
    SetFaults(R"({"/translations.json": {"status": "oops"}, "/other.json": {"status": 500}})");
    EXPECT_EQ(get()->GetText(), original) << "an entry of the wrong shape, or for another path, changes nothing";

    SetFaults("{not json");
    EXPECT_EQ(get()->GetText(), original) << "an unreadable faults file means no faults";
}

struct EscapeCase {
    // Becomes part of the test's name without any conversion, so it may hold only letters and
    // digits.
    const char* name;
    const char* path;
};

// GoogleTest finds this by argument lookup and prints the case name in its messages instead of the
// raw bytes of the struct.
void PrintTo(const EscapeCase& c, std::ostream* os) { *os << c.name; }

class ContentServerEscapeTest : public ContentServerTest, public ::testing::WithParamInterface<EscapeCase> {
protected:
    // The base SetUp must run first, as it creates the folders and sets base_ and root_. Both
    // links sit inside the root, but one leads to a file beside it and the other to its parent
    // folder.
    void SetUp() override
    {
        ContentServerTest::SetUp();
        std::filesystem::create_symlink(base_ / "secret.txt", root_ / "link-out.txt");
        std::filesystem::create_directory_symlink(base_, root_ / "dir-out");
    }
};

TEST_P(ContentServerEscapeTest, PathsLeavingTheRootAreRefused)
{
    const auto reply = RawGet(GetParam().path);
    // Either code counts as a refusal, because the server may reject the form of the path or just
    // not find it.
    EXPECT_TRUE(reply.status == 400 || reply.status == 404)
        << GetParam().path << " is refused, got status " << reply.status;
    EXPECT_EQ(reply.body.find(kSecret), std::string::npos) << "nothing outside the root is served";
    // A second request shows that the refused path did not bring the server down or leave it in a
    // bad state.
    EXPECT_EQ(RawGet(kTranslationsPath).status, 200) << "the server still serves the root afterwards";
}

// The cases differ in where the escape becomes visible. "/..%2Fsecret.txt" shows its second slash
// only after decoding, when it reads "/../secret.txt" and names the file next to the root. %5C
// decodes to a backslash and %00 to a zero byte that could cut a C string short after ".json". The
// last two have no dot segments, so only resolving the links reveals that they lead outside.
INSTANTIATE_TEST_SUITE_P(Escapes, ContentServerEscapeTest,
    ::testing::Values(EscapeCase { "dotDot", "/../secret.txt" },
        EscapeCase { "dotDotEtc", "/../etc/passwd" },
        EscapeCase { "encodedDotDot", "/%2e%2e/secret.txt" },
        EscapeCase { "encodedSlash", "/..%2Fsecret.txt" },
        EscapeCase { "allEncoded", "/%2E%2E%2F%2E%2E%2Fetc%2Fpasswd" },
        EscapeCase { "deeper", "/images/../../secret.txt" },
        EscapeCase { "doubleSlashAbsolute", "//etc/passwd" },
        EscapeCase { "encodedAbsolute", "/%2Fetc%2Fpasswd" },
        EscapeCase { "backslash", "/..%5Csecret.txt" },
        EscapeCase { "encodedNul", "/translations.json%00.png" },
        EscapeCase { "fileLinkOut", "/link-out.txt" },
        EscapeCase { "folderLinkOut", "/dir-out/secret.txt" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContentServerTest, LinksThatStayInsideTheRootAreServed)
{
    // The counterpart to the escape cases: the link's target is an absolute path, yet it lies
    // under the root, so refusing links altogether would fail here.
    std::filesystem::create_symlink(root_ / "translations.json", root_ / "images" / "alias.json");
    const auto reply = RawGet("/images/alias.json");
    EXPECT_EQ(reply.status, 200) << "a link to a file inside the root is fine";
    EXPECT_EQ(reply.body, ReadFile(Served(kTranslationsPath))) << "it serves its target";
}

TEST_F(ContentServerTest, StopsCleanlyOnSigint)
{
    // Stop also clears the process id, so TearDown finds no running server and skips its own check
    // with SIGTERM.
    EXPECT_EQ(server_.Stop(SIGINT), 0) << "SIGINT ends the server with exit code 0";
}

}
}
