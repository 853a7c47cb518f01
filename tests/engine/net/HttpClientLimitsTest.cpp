// The client's own bounds: servers that never answer or stall, and bodies over
// their size cap, against a small server run inside the test process. The
// client's time-outs are set short so that each case ends in a second or two.

#include "TestMainQueue.h"

#include "engine/net/HttpClient.h"

#include <gtest/gtest.h>

// The in-process server needs cpp-httplib's compiled library and the flags it was
// built with; both come with the PkgConfig::HTTPLIB target, whose flags define this.
#if defined(CPPHTTPLIB_OPENSSL_SUPPORT)

#include "InProcessServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>

namespace engine::testing {
namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kDocumentCap = 64 * 1024;
constexpr std::uint64_t kPictureCap = 32 * 1024;
constexpr std::uint64_t kBundleCap = 256 * 1024;
constexpr size_t kStallAfter = 16 * 1024;

HttpClientSettings ShortSettings()
{
    HttpClientSettings settings;
    settings.connectTimeout = std::chrono::milliseconds(500);
    // libcurl averages the rate over the last few seconds, so at 1 byte/s a burst before a
    // stall would keep the rate up for that long; a rate far above the burst's is seen at once.
    settings.lowSpeedBytesPerSecond = 256 * 1024;
    settings.lowSpeedTime = std::chrono::seconds(1);
    settings.maxDocumentBytes = kDocumentCap;
    settings.maxPictureBytes = kPictureCap;
    settings.maxBundleBytes = kBundleCap;
    return settings;
}

// A loopback port that takes connections into its queue but never accepts them, so
// nothing is ever read or answered. With a queue of one, a first connection fills it
// and the kernel drops the handshake of any later one, which then never completes.
class SilentListener {
public:
    explicit SilentListener(bool fillQueue)
    {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(fd_, 0) != 0
            || getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            return;
        }
        port_ = ntohs(address.sin_port);
        if (fillQueue) {
            filler_ = socket(AF_INET, SOCK_STREAM, 0);
            if (filler_ < 0 || connect(filler_, reinterpret_cast<sockaddr*>(&address), length) != 0) {
                port_ = 0;
            }
        }
    }
    ~SilentListener()
    {
        for (int fd : { filler_, fd_ }) {
            if (fd >= 0) {
                close(fd);
            }
        }
    }
    int Port() const { return port_; }

private:
    int fd_ { -1 };
    int filler_ { -1 };
    int port_ { 0 };
};

class HttpClientLimitsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // /sized/N: N bytes, with their length announced.
        server_.Routes().Get(R"(/sized/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
            response.set_content(std::string(std::stoul(request.matches[1]), 'd'), "application/octet-stream");
        });
        // /chunked/N: N bytes, their length never announced.
        server_.Routes().Get(R"(/chunked/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
            const size_t total = std::stoul(request.matches[1]);
            response.set_chunked_content_provider("application/octet-stream",
                [total, sent = size_t { 0 }](size_t, httplib::DataSink& sink) mutable {
                    const std::string chunk(std::min<size_t>(4096, total - sent), 'c');
                    sent += chunk.size();
                    if (!sink.write(chunk.data(), chunk.size())) {
                        return false;
                    }
                    if (sent == total) {
                        sink.done();
                    }
                    return true;
                });
        });
        // /endless: a body that never ends, its length never announced.
        server_.Routes().Get("/endless", [](const httplib::Request&, httplib::Response& response) {
            response.set_chunked_content_provider("application/octet-stream", [](size_t, httplib::DataSink& sink) {
                const std::string chunk(4096, 'e');
                return sink.write(chunk.data(), chunk.size());
            });
        });
        // /stall: part of a body, then silence until the test ends.
        server_.AddStall("/stall", kStallAfter);
        ASSERT_TRUE(server_.Start()) << "the test server listens on a loopback port";

        folder_ = fs::temp_directory_path() / ("vordi-net-limits-" + std::to_string(server_.Port()));
        fs::create_directories(folder_);
        client_ = std::make_unique<HttpClient>(queue_.Poster(), ShortSettings());
    }

    void TearDown() override
    {
        client_.reset();
        server_.Stop();
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    std::string Url(const std::string& path, int port = 0) const
    {
        return "http://127.0.0.1:" + std::to_string(port ? port : server_.Port()) + path;
    }
    bool WaitDone(const std::shared_ptr<HttpRequest>& request)
    {
        return queue_.RunUntil([&] { return request->IsDone(); });
    }
    // A request to memory, or to a file in place of an earlier copy.
    std::shared_ptr<HttpRequest> Send(const std::string& url, bool toFile, HttpRequestOptions options = {})
    {
        if (!toFile) {
            return client_->Get(url, options);
        }
        std::ofstream(Target()) << "earlier copy";
        return client_->GetToFile(url, Target(), options);
    }
    fs::path Target() const { return folder_ / "target"; }

    InProcessServer server_;
    fs::path folder_;
    TestMainQueue queue_;
    std::unique_ptr<HttpClient> client_;
};

// Size caps ----------------------------------------------------------------------

struct CapCase {
    const char* name;
    std::string path;
    bool toFile;
    HttpBodyKind kind;
    std::uint64_t maxBodyBytes;
    std::uint64_t bodyBytes; // 0: refused
    // How the refusal came: from the announced length, or from the bytes that arrived.
    const char* errorPart { "" };
};

void PrintTo(const CapCase& c, std::ostream* os) { *os << c.name; }

class HttpClientCapTest : public HttpClientLimitsTest, public ::testing::WithParamInterface<CapCase> { };

std::string Sized(std::uint64_t bytes) { return "/sized/" + std::to_string(bytes); }
std::string Chunked(std::uint64_t bytes) { return "/chunked/" + std::to_string(bytes); }

TEST_P(HttpClientCapTest, ABodyOverItsCapIsRefusedAndLeavesNoFile)
{
    const auto& c = GetParam();
    HttpRequestOptions options;
    options.kind = c.kind;
    options.maxBodyBytes = c.maxBodyBytes;
    auto request = Send(Url(c.path), c.toFile, options);
    ASSERT_TRUE(WaitDone(request)) << "the request completes";

    if (c.bodyBytes > 0) {
        ASSERT_EQ(request->GetResult(), HttpResult::Success) << request->GetError();
        const auto size = c.toFile ? fs::file_size(Target()) : request->GetText().size();
        EXPECT_EQ(size, c.bodyBytes) << "a body within its cap arrives whole";
        return;
    }
    EXPECT_EQ(request->GetResult(), HttpResult::ProtocolError) << request->GetError();
    EXPECT_NE(request->GetError().find("Reply body over its size cap"), std::string::npos)
        << "the error names the cap: " << request->GetError();
    EXPECT_NE(request->GetError().find(c.errorPart), std::string::npos)
        << "the body is refused as early as it can be: " << request->GetError();
    EXPECT_EQ(request->GetText(), "") << "a refused body is not handed out";
    const std::uint64_t cap = c.maxBodyBytes > 0 ? c.maxBodyBytes : client_->Settings().MaxBodyBytes(c.kind, c.toFile);
    EXPECT_LE(request->GetDownloadedBytes(), cap) << "the transfer stops before the body passes its cap";
    if (c.toFile) {
        EXPECT_FALSE(fs::exists(Target())) << "the refused body leaves no file, not even the earlier copy";
    }
}

INSTANTIATE_TEST_SUITE_P(Caps, HttpClientCapTest,
    ::testing::Values(
        CapCase { "documentAtItsCap", Sized(kDocumentCap), false, HttpBodyKind::Unspecified, 0, kDocumentCap },
        CapCase { "documentOverItsCapAnnounced", Sized(kDocumentCap + 1), false, HttpBodyKind::Unspecified, 0, 0, "bytes announced" },
        CapCase { "documentOverItsCapUnannounced", Chunked(kDocumentCap + 1), false, HttpBodyKind::Unspecified, 0, 0, "bytes arrived" },
        CapCase { "endlessToMemory", "/endless", false, HttpBodyKind::Unspecified, 0, 0, "bytes arrived" },
        CapCase { "fileSinkTakesTheBundleCap", Sized(kDocumentCap + 1), true, HttpBodyKind::Unspecified, 0,
            kDocumentCap + 1 },
        CapCase { "bundleOverItsCapAnnouncedToFile", Sized(kBundleCap + 1), true, HttpBodyKind::Unspecified, 0, 0, "bytes announced" },
        CapCase { "bundleOverItsCapUnannouncedToFile", Chunked(kBundleCap + 1), true, HttpBodyKind::Bundle, 0, 0, "bytes arrived" },
        CapCase { "endlessToFile", "/endless", true, HttpBodyKind::Unspecified, 0, 0, "bytes arrived" },
        CapCase { "documentToFileOverTheDocumentCap", Sized(kDocumentCap + 1), true, HttpBodyKind::Document, 0, 0, "bytes announced" },
        CapCase { "pictureOverItsCapToFile", Chunked(kPictureCap + 1), true, HttpBodyKind::Picture, 0, 0, "bytes arrived" },
        CapCase { "bundleKindToMemory", Chunked(kDocumentCap + 1), false, HttpBodyKind::Bundle, 0, kDocumentCap + 1 },
        CapCase { "callerCapOverridesTheKind", Sized(11), false, HttpBodyKind::Bundle, 10, 0, "bytes announced" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HttpClientLimitsTest, AHeadIsNotHeldToTheBodyCap)
{
    auto request = client_->Head(Url(Sized(kBundleCap + 1)));
    ASSERT_TRUE(WaitDone(request)) << "the HEAD request completes";
    EXPECT_EQ(request->GetResult(), HttpResult::Success) << "a HEAD carries no body to cap: " << request->GetError();
    EXPECT_EQ(request->GetResponseHeader("Content-Length"), std::to_string(kBundleCap + 1))
        << "the announced length is read as is";
}

// Time-outs ----------------------------------------------------------------------

enum class Server { NeverAccepts, NeverAnswers, StallsMidBody };

struct StallCase {
    const char* name;
    Server server;
    bool toFile;
    const char* errorPart;
};

void PrintTo(const StallCase& c, std::ostream* os) { *os << c.name; }

class HttpClientStallTest : public HttpClientLimitsTest, public ::testing::WithParamInterface<StallCase> { };

TEST_P(HttpClientStallTest, AServerThatStopsAnsweringFailsTheRequest)
{
    const auto& c = GetParam();
    std::optional<SilentListener> silent;
    std::string url = Url("/stall");
    if (c.server != Server::StallsMidBody) {
        silent.emplace(c.server == Server::NeverAccepts);
        ASSERT_GT(silent->Port(), 0) << "the silent listener is set up";
        url = Url("/never", silent->Port());
    }
    // No time-out of the request's own: the client's bounds end it.
    auto request = Send(url, c.toFile);
    ASSERT_TRUE(WaitDone(request)) << "a request to a silent server still completes";

    EXPECT_EQ(request->GetResult(), HttpResult::ConnectionError) << request->GetError();
    // libcurl words a connect time-out differently from one version, or one moment, to the next.
    std::string error = request->GetError();
    std::transform(error.begin(), error.end(), error.begin(), [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    EXPECT_NE(error.find(c.errorPart), std::string::npos) << "the error names the reason: " << request->GetError();
    if (c.server == Server::StallsMidBody) {
        EXPECT_GE(request->GetDownloadedBytes(), kStallAfter) << "the part before the stall had arrived";
    }
    if (c.toFile) {
        EXPECT_FALSE(fs::exists(Target())) << "the stalled sink leaves no file";
    }
}

INSTANTIATE_TEST_SUITE_P(Stalls, HttpClientStallTest,
    ::testing::Values(StallCase { "neverAcceptsToMemory", Server::NeverAccepts, false, "timeout" },
        StallCase { "neverAcceptsToFile", Server::NeverAccepts, true, "timeout" },
        StallCase { "neverAnswersToMemory", Server::NeverAnswers, false, "too slow" },
        StallCase { "neverAnswersToFile", Server::NeverAnswers, true, "too slow" },
        StallCase { "stallsMidBodyToMemory", Server::StallsMidBody, false, "too slow" },
        StallCase { "stallsMidBodyToFile", Server::StallsMidBody, true, "too slow" }),
    [](const auto& info) { return std::string(info.param.name); });

}
}

#else

TEST(HttpClientLimitsTest, NeedsTheHttplibLink)
{
    GTEST_SKIP() << "engine_tests is not linked with PkgConfig::HTTPLIB, so the time-out and size cap tests "
                 "against an in-process server are left out";
}

#endif
