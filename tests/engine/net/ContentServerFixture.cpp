/*
 * Builds a temporary content folder, starts a real content server on it and gives the test an HTTP
 * client. The content and the faults file are written before the server starts, and at the end the
 * client goes first, then the server, then the folder. Requests complete through a queue that the
 * test thread drains, so a test has to wait with WaitDone to see a result.
 */
#include "ContentServerFixture.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace engine::testing {

namespace {

// Bytes that differ from one offset to the next, so a shifted or short copy shows.
std::string PatternBytes(size_t size)
{
    std::string bytes(size, '\0');
    // A fixed start value gives the same bytes on each run. The unsigned arithmetic wraps at 32
    // bits, and the top byte is taken because the low bits of such a generator repeat after short
    // periods.
    std::uint32_t state = 12345;
    for (auto& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

}

void ContentServerFixture::SetUp()
{
    // mkdtemp writes the chosen name over the six X characters, so the string must be writable and
    // is read only after the call.
    std::string pattern = (std::filesystem::temp_directory_path() / "vordi-net-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr) << "a temporary folder can be made";
    base_ = pattern;
    root_ = base_ / "root";
    downloads_ = base_ / "download";
    faults_ = base_ / "faults.json";
    std::filesystem::create_directories(root_ / "images");
    std::filesystem::create_directories(root_ / "bundlesv8/Android/cars");
    std::filesystem::create_directories(downloads_);

    WriteFile(Served(kTranslationsPath), R"({"_keys":["HELLO"],"_values":["Bonjour"]})");
    // Has to follow the write, which would otherwise set the modification time to now. The two
    // entries are access and modification time.
    const timespec times[2] = { { kTranslationsDate, 0 }, { kTranslationsDate, 0 } };
    ASSERT_EQ(utimensat(AT_FDCWD, Served(kTranslationsPath).c_str(), times, 0), 0) << "the fixture date can be set";
    WriteFile(Served(kImagePath), PatternBytes(2048));
    WriteFile(Served(kBundlePath), PatternBytes(1536 * 1024));
    WriteFile(base_ / "secret.txt", kSecret);
    SetFaults("{}");

    const std::string error = server_.Start(root_, base_ / "requests.log", faults_);
    ASSERT_EQ(error, "") << "the content server starts and reports its port";
    client_ = std::make_unique<HttpClient>(queue_.Poster());
}

void ContentServerFixture::TearDown()
{
    client_.reset();
    // A test may already have stopped the server itself, in which case there is no exit code left
    // to check.
    if (server_.IsRunning()) {
        EXPECT_EQ(server_.Stop(SIGTERM), 0) << "the content server exits cleanly on SIGTERM";
    }
    // With an error code remove_all does not throw, so a failed cleanup cannot fail the test.
    std::error_code ignored;
    std::filesystem::remove_all(base_, ignored);
}

void ContentServerFixture::SetFaults(const std::string& json)
{
    // The staging file lies in the same folder as its target, so the rename stays within one file
    // system and replaces the old file atomically.
    const auto staging = base_ / "faults.json.new";
    WriteFile(staging, json);
    std::filesystem::rename(staging, faults_);
}

bool ContentServerFixture::WaitDone(const std::shared_ptr<HttpRequest>& request)
{
    return queue_.RunUntil([&] { return request->IsDone(); });
}

bool ContentServerFixture::WaitForLogLine(const std::string& line)
{
    // The log is read anew on each round, since the server writes it from another process.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < deadline) {
        for (const auto& logged : server_.ReadLog()) {
            if (logged == line) {
                return true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

std::string ContentServerFixture::ReadFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void ContentServerFixture::WriteFile(const std::filesystem::path& file, const std::string& bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}
