/*
 * Checks what a request reports after HEAD and GET calls to a content server, to memory and to a
 * file, and what is left on disk when it fails or is aborted. A test first sets the server's
 * faults, if it needs them, then starts a request and runs the main queue until that request is
 * done. Transfers go on elsewhere, and their ends reach the test thread only through that queue,
 * so results and completions are read after it has run. Several tests rely on the gap between a
 * transfer's end and its delivery. The last two suites need no server: they check date parsing and
 * URL escaping as plain functions.
 */
#include "ContentServerFixture.h"

#include "engine/net/HttpClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace engine::testing {
namespace {

using std::chrono::system_clock;

class HttpClientTest : public ContentServerFixture { };

// HEAD -------------------------------------------------------------------------

struct HeadCase {
    const char* name;
    // A JSON object keyed by served path, each with its switches; "{}" leaves every reply as it
    // normally is.
    const char* faults;
    bool expectLastModified;
};

// GoogleTest finds this overload through the argument's namespace and shows the case by name;
// without it a failure would print the struct's raw bytes.
void PrintTo(const HeadCase& c, std::ostream* os) { *os << c.name; }

class HttpClientHeadTest : public HttpClientTest, public ::testing::WithParamInterface<HeadCase> { };

TEST_P(HttpClientHeadTest, ReportsLastModifiedOnlyWhenServed)
{
    // Set before the request goes out, so that the reply is already made under these faults.
    SetFaults(GetParam().faults);
    auto request = client_->Head(Url(kTranslationsPath));
    ASSERT_TRUE(WaitDone(request)) << "the HEAD request completes";

    EXPECT_EQ(request->GetResult(), HttpResult::Success) << request->GetError();
    EXPECT_EQ(request->GetResponseCode(), 200) << "the file exists";
    EXPECT_EQ(request->GetText(), "") << "HEAD carries no body";
    EXPECT_EQ(request->GetResponseHeader("content-length"),
        std::to_string(std::filesystem::file_size(Served(kTranslationsPath))))
        << "the length of the file is announced, found whatever the header's case";

    // A header that was not sent comes back as an empty optional, which keeps it apart from one
    // sent with an empty value.
    const auto lastModified = request->GetResponseHeader("LAST-MODIFIED");
    if (!GetParam().expectLastModified) {
        EXPECT_FALSE(lastModified.has_value()) << "the switched-off header is absent";
        return;
    }
    ASSERT_TRUE(lastModified.has_value()) << "the server dates the file";
    EXPECT_EQ(*lastModified, "Thu, 04 Mar 2021 05:06:07 GMT") << "the file's modification time as an HTTP date";
    EXPECT_EQ(HttpClient::ParseHttpDate(*lastModified), system_clock::from_time_t(kTranslationsDate))
        << "the header reads back as the file's time";
}

INSTANTIATE_TEST_SUITE_P(LastModified, HttpClientHeadTest,
    ::testing::Values(HeadCase { "present", "{}", true },
        HeadCase { "absent", R"({"/translations.json": {"noLastModified": true}})", false }),
    [](const auto& info) { return std::string(info.param.name); });

// GET --------------------------------------------------------------------------

TEST_F(HttpClientTest, GetKeepsTheBodyInMemoryAndCompletesOnTheCallingThread)
{
    // Remembered here because the completion has to run on the thread that runs the queue, not on
    // the one that made the transfer. The locals captured by reference outlive it, as it runs
    // inside the wait below.
    const auto testThread = std::this_thread::get_id();
    int completions = 0;
    bool onTestThread = false;
    auto request = client_->Get(Url(kTranslationsPath), {}, [&](const HttpRequest& done) {
        ++completions;
        onTestThread = std::this_thread::get_id() == testThread;
        EXPECT_TRUE(done.IsDone()) << "the request reads as done inside its completion";
    });
    ASSERT_TRUE(WaitDone(request)) << "the GET completes";

    EXPECT_EQ(request->GetResult(), HttpResult::Success) << request->GetError();
    EXPECT_EQ(request->GetText(), ReadFile(Served(kTranslationsPath))) << "the body is the file";
    EXPECT_EQ(request->GetData().size(), request->GetText().size()) << "bytes and text are the same body";
    EXPECT_EQ(request->GetError(), "") << "no error text on success";
    EXPECT_EQ(request->GetResponseHeader("Content-Type"), "application/json") << "JSON is served as JSON";
    EXPECT_EQ(request->GetDownloadedBytes(), request->GetText().size()) << "every byte is counted";
    EXPECT_FLOAT_EQ(request->GetDownloadProgress(), 1.0f) << "a finished request is at 1";
    EXPECT_TRUE(request->GetFilePath().empty()) << "a memory request has no file";
    // Runs whatever is still queued, so a completion posted twice would raise the count to 2
    // before it is checked.
    queue_.Drain();
    EXPECT_EQ(completions, 1) << "the completion runs exactly once";
    EXPECT_TRUE(onTestThread) << "the completion runs where the poster's queue is drained";
}

TEST_F(HttpClientTest, GetToFileWritesTheBodyAndProgressRisesToOne)
{
    const auto target = downloads_ / "car01";
    auto request = client_->GetToFile(Url(kBundlePath), target);
    std::vector<float> seen;
    // The wait's condition doubles as the sampler: progress is noted each time the queue asks
    // whether the request is done.
    ASSERT_TRUE(queue_.RunUntil([&] {
        seen.push_back(request->GetDownloadProgress());
        return request->IsDone();
    })) << "the download completes";
    // Taken once the request is known to be done, so the last sample belongs to the finished
    // request whatever the loop happened to catch.
    seen.push_back(request->GetDownloadProgress());

    ASSERT_EQ(request->GetResult(), HttpResult::Success) << request->GetError();
    EXPECT_EQ(request->GetText(), "") << "a file sink keeps nothing in memory";
    EXPECT_EQ(ReadFile(target), ReadFile(Served(kBundlePath))) << "the file holds the whole body";
    EXPECT_EQ(request->GetDownloadedBytes(), std::filesystem::file_size(Served(kBundlePath))) << "every byte is counted";
    // Starts at 1 to compare each sample with the one before. Equal neighbours are allowed, since
    // two samples may fall between two arrivals of data.
    for (size_t i = 1; i < seen.size(); ++i) {
        ASSERT_GE(seen[i], seen[i - 1]) << "progress never goes back (sample " << i << ")";
        ASSERT_LE(seen[i], 1.0f) << "progress stays a fraction (sample " << i << ")";
    }
    EXPECT_FLOAT_EQ(seen.back(), 1.0f) << "progress ends at 1";
}

// Starts all four before the queue runs once, and mixes a memory sink, two file sinks and a HEAD
// that fails, so that a body, file or status given to the wrong request would show.
TEST_F(HttpClientTest, RequestsRunSideBySide)
{
    auto translations = client_->Get(Url(kTranslationsPath));
    auto image = client_->GetToFile(Url(kImagePath), downloads_ / "car01.png");
    auto bundle = client_->GetToFile(Url(kBundlePath), downloads_ / "car01");
    auto missing = client_->Head(Url("/images/none.png"));
    ASSERT_TRUE(queue_.RunUntil([&] {
        return translations->IsDone() && image->IsDone() && bundle->IsDone() && missing->IsDone();
    })) << "all four complete";

    EXPECT_EQ(translations->GetText(), ReadFile(Served(kTranslationsPath))) << "each request gets its own body";
    EXPECT_EQ(ReadFile(downloads_ / "car01.png"), ReadFile(Served(kImagePath))) << "each sink gets its own file";
    EXPECT_EQ(ReadFile(downloads_ / "car01"), ReadFile(Served(kBundlePath))) << "each sink gets its own file";
    EXPECT_EQ(missing->GetResponseCode(), 404) << "a failure does not spill onto the others";
}

// Failures ---------------------------------------------------------------------

struct FailureCase {
    const char* name;
    const char* path;
    const char* faults;
    int timeoutSeconds;
    HttpResult result;
    // The status is kept apart from the result: a reply cut in mid-body still reads 200, because
    // its status line came before the cut, and 0 means that no reply came at all.
    long responseCode;
    const char* errorPart;
};

enum class Sink { Memory, File };

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }
void PrintTo(Sink sink, std::ostream* os) { *os << (sink == Sink::File ? "file" : "memory"); }

class HttpClientFailureTest : public HttpClientTest,
                              public ::testing::WithParamInterface<std::tuple<FailureCase, Sink>> { };

TEST_P(HttpClientFailureTest, FailsWithItsReasonAndLeavesNoFile)
{
    const auto& [c, sink] = GetParam();
    SetFaults(c.faults);
    HttpRequestOptions options;
    options.timeoutSeconds = c.timeoutSeconds;

    // A copy from an earlier download: a failed refresh in place must not leave it behind.
    const auto target = downloads_ / "target";
    WriteFile(target, "earlier copy");
    const auto request = sink == Sink::File ? client_->GetToFile(Url(c.path), target, options)
                                            : client_->Get(Url(c.path), options);
    ASSERT_TRUE(WaitDone(request)) << "the failing request still completes";

    EXPECT_EQ(request->GetResult(), c.result) << request->GetError();
    EXPECT_FALSE(request->Succeeded()) << "a failure is no success";
    EXPECT_EQ(request->GetResponseCode(), c.responseCode) << "the last reply's status";
    EXPECT_NE(request->GetError().find(c.errorPart), std::string::npos)
        << "the error text names the reason: " << request->GetError();
    EXPECT_EQ(request->GetText(), "") << "a failed request hands out no body";
    if (sink == Sink::File) {
        EXPECT_FALSE(std::filesystem::exists(target)) << "the file sink removes its file on failure";
    }
}

// Four failures for two sinks make eight tests. A reply with a bad status is a ProtocolError,
// while a transfer that breaks off is a ConnectionError. In "slowerThanTimeout" the limit of 1
// second runs out well before the server's delay of 3500 ms, so no status has been read and the
// code stays 0.
INSTANTIATE_TEST_SUITE_P(Failures, HttpClientFailureTest,
    ::testing::Combine(
        ::testing::Values(
            FailureCase { "missing", "/images/none.png", "{}", 0, HttpResult::ProtocolError, 404,
                "HTTP/1.1 404 Not Found" },
            FailureCase { "status500", "/translations.json", R"({"/translations.json": {"status": 500}})", 0,
                HttpResult::ProtocolError, 500, "HTTP/1.1 500 Internal Server Error" },
            FailureCase { "cutMidBody", "/bundlesv8/Android/cars/car01",
                R"({"/bundlesv8/Android/cars/car01": {"cutAfterBytes": 100}})", 0, HttpResult::ConnectionError, 200,
                "transfer closed" },
            FailureCase { "slowerThanTimeout", "/translations.json", R"({"/translations.json": {"delayMs": 3500}})", 1,
                HttpResult::ConnectionError, 0, "timed out" }),
        ::testing::Values(Sink::Memory, Sink::File)),
    [](const auto& info) {
        // Test names have to be unique and may hold only letters, digits and underscores, so the
        // sink is added as a suffix: "missing" gives missingToMemory and missingToFile.
        return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) == Sink::File ? "ToFile" : "ToMemory");
    });

// The sink's file is opened before anything is sent, so a bad target costs no transfer. The result
// is a ConnectionError although no connection was tried.
TEST_F(HttpClientTest, FileSinkInAMissingFolderFailsBeforeSending)
{
    auto request = client_->GetToFile(Url(kTranslationsPath), downloads_ / "no-such-folder" / "translations.json");
    ASSERT_TRUE(WaitDone(request)) << "the request completes";
    EXPECT_EQ(request->GetResult(), HttpResult::ConnectionError) << "nowhere to write is a failure";
    EXPECT_NE(request->GetError().find("Cannot open file for writing"), std::string::npos) << request->GetError();
    EXPECT_TRUE(server_.ReadLog().empty()) << "nothing was sent";
    EXPECT_FALSE(std::filesystem::exists(downloads_ / "no-such-folder")) << "the sink creates no folder";
}

TEST_F(HttpClientTest, HeaderThatWouldSplitTheRequestIsRefused)
{
    HttpRequestOptions options;
    // The line break inside the value would end the X-Car line and turn the rest into a header of
    // its own. The expected error gives only the header's name, not its value.
    options.headers.push_back({ "X-Car", "car01\r\nX-Injected: 1" });
    auto request = client_->Get(Url(kTranslationsPath), options);
    ASSERT_TRUE(WaitDone(request)) << "the request completes";
    EXPECT_EQ(request->GetResult(), HttpResult::ProtocolError) << "the header cannot be sent";
    EXPECT_EQ(request->GetError(), "Invalid request header: X-Car") << "the error names the header";
    EXPECT_TRUE(server_.ReadLog().empty()) << "nothing was sent";
}

// Abort and shutdown -------------------------------------------------------------

TEST_F(HttpClientTest, AbortWhileWaitingForTheReplyEndsAsAbortedWithoutFile)
{
    // Ten seconds of delay keep the request waiting for its reply, so the abort arrives before any
    // of the body does.
    SetFaults(R"({"/bundlesv8/Android/cars/car01": {"delayMs": 10000}})");
    const auto target = downloads_ / "car01";
    std::vector<HttpResult> completions;
    auto request = client_->GetToFile(Url(kBundlePath), target, {},
        [&](const HttpRequest& done) { completions.push_back(done.GetResult()); });
    // Without this wait the abort could come before the request was ever sent, which is a
    // different case.
    ASSERT_TRUE(WaitForLogLine(std::string("GET ") + kBundlePath)) << "the request reached the server";

    request->Abort();
    // Nothing runs the queue between the abort and this check, so it holds even if the transfer
    // has already ended.
    EXPECT_FALSE(request->IsDone()) << "an abort is delivered like any other end, not on the spot";
    ASSERT_TRUE(WaitDone(request)) << "the aborted request completes";
    EXPECT_EQ(request->GetResult(), HttpResult::Aborted) << request->GetError();
    EXPECT_EQ(request->GetError(), "Request aborted") << "the error says why";
    EXPECT_EQ(completions, std::vector<HttpResult> { HttpResult::Aborted }) << "one completion, reporting the abort";
    EXPECT_FALSE(std::filesystem::exists(target)) << "the aborted sink leaves no file";
    // A second end would have to come through the queue, so the queue is drained before the
    // completions are counted again.
    request->Abort();
    queue_.Drain();
    EXPECT_EQ(completions.size(), 1u) << "aborting a finished request does nothing";
}

TEST_F(HttpClientTest, DestroyingTheClientAbortsInFlightRequestsSilently)
{
    SetFaults(R"({"/bundlesv8/Android/cars/car01": {"delayMs": 10000}})");
    const auto target = downloads_ / "car01";
    int completions = 0;
    auto slow = client_->GetToFile(Url(kBundlePath), target, {}, [&](const HttpRequest&) { ++completions; });
    // Done on the worker but not yet delivered when the client goes.
    const auto quickTarget = downloads_ / "translations.json";
    auto quick = client_->GetToFile(Url(kTranslationsPath), quickTarget, {}, [&](const HttpRequest&) { ++completions; });
    ASSERT_TRUE(WaitForLogLine(std::string("GET ") + kBundlePath)) << "the slow request reached the server";
    ASSERT_TRUE(WaitForLogLine(std::string("GET ") + kTranslationsPath)) << "the quick request reached the server";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    // Only looks at the queue and does not run it: running it would deliver the quick request, and
    // the state under test would be gone. The deadline keeps a delivery that never comes from
    // hanging the test.
    while (queue_.Pending() == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Exactly one, because the slow request is still held back by its delay of 10 seconds.
    ASSERT_EQ(queue_.Pending(), 1u) << "the quick request's delivery is posted and waits in the queue";

    client_.reset();
    // Runs the delivery that was posted before the client went; it has to find itself cancelled
    // and leave the completion alone.
    queue_.Drain();
    EXPECT_EQ(completions, 0) << "no completion runs once the client is gone, even one already posted";
    // The test shares ownership of the requests, so they can still be read after the client is
    // gone.
    EXPECT_EQ(slow->GetResult(), HttpResult::Aborted) << "an in-flight request reads as aborted";
    EXPECT_EQ(quick->GetResult(), HttpResult::Aborted) << "an undelivered request reads as aborted";
    EXPECT_FALSE(std::filesystem::exists(target)) << "the aborted sink leaves no file";
    // The quick transfer had already ended, yet its file goes too: a file stays only where the
    // request reads as a success.
    EXPECT_FALSE(std::filesystem::exists(quickTarget)) << "a request that reads as aborted leaves no file either";
}

// Helpers ------------------------------------------------------------------------

struct DateCase {
    const char* text;
    std::optional<std::time_t> expected;
};

void PrintTo(const DateCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class HttpDateTest : public ::testing::TestWithParam<DateCase> { };

TEST_P(HttpDateTest, ParsesHttpDatesAndRejectsJunk)
{
    const auto parsed = HttpClient::ParseHttpDate(GetParam().text);
    // Asks whether a date is expected at all, not whether it is zero: the 1970 case expects the
    // value 0 and still goes on to the comparison below.
    if (!GetParam().expected) {
        EXPECT_FALSE(parsed.has_value()) << "not a date: \"" << GetParam().text << "\"";
        return;
    }
    ASSERT_TRUE(parsed.has_value()) << "a date: \"" << GetParam().text << "\"";
    EXPECT_EQ(*parsed, system_clock::from_time_t(*GetParam().expected)) << GetParam().text;
}

// HTTP allows three spellings of a date, and the three 1994 cases write one instant in each of
// them, so all give 784111777; the two-digit year 94 has to be read as 1994. The last case has the
// right shape but an hour of 25, and it must be refused, not carried over into the next day.
INSTANTIATE_TEST_SUITE_P(Dates, HttpDateTest,
    ::testing::Values(DateCase { "Sun, 06 Nov 1994 08:49:37 GMT", 784111777 },
        DateCase { "Thu, 04 Mar 2021 05:06:07 GMT", 1614834367 },
        DateCase { "Thu, 01 Jan 1970 00:00:00 GMT", 0 },
        DateCase { "Sunday, 06-Nov-94 08:49:37 GMT", 784111777 },
        DateCase { "Sun Nov  6 08:49:37 1994", 784111777 },
        DateCase { "", std::nullopt },
        DateCase { "not a date", std::nullopt },
        DateCase { "Sun, 06 Nov 1994 25:61:99 GMT", std::nullopt }));

struct EscapeCase {
    const char* text;
    const char* escaped;
};

// An empty result is printed as a word, so that its case does not show up blank.
void PrintTo(const EscapeCase& c, std::ostream* os) { *os << "escapes to " << (*c.escaped ? c.escaped : "nothing"); }

class EscapeUrlTest : public ::testing::TestWithParam<EscapeCase> { };

TEST_P(EscapeUrlTest, KeepsOnlyUnreservedCharacters)
{
    EXPECT_EQ(HttpClient::EscapeUrl(GetParam().text), GetParam().escaped) << GetParam().text;
}

// Escaping goes byte by byte: in "car 01/../x" the space becomes %20 and each slash %2F, while the
// dots stay, so the text remains a single path segment. The two bytes of the UTF-8 letter give
// %C3%A9. A percent sign is escaped as well, so text that has been escaped once must not be passed
// in again.
INSTANTIATE_TEST_SUITE_P(Ids, EscapeUrlTest,
    ::testing::Values(EscapeCase { "car01", "car01" },
        EscapeCase { "AZaz09-._~", "AZaz09-._~" },
        EscapeCase { "car 01/../x", "car%2001%2F..%2Fx" },
        EscapeCase { "a&b=c?d#e+f%", "a%26b%3Dc%3Fd%23e%2Bf%25" },
        EscapeCase { "\xc3\xa9", "%C3%A9" },
        EscapeCase { "", "" }));

}
}
