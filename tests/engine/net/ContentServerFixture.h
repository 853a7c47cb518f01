#pragma once

#include "ContentServerProcess.h"
#include "TestMainQueue.h"

#include "engine/net/HttpClient.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace engine::testing {

// A temporary content folder served by a real content server on loopback, and
// an HTTP client whose deliveries the test drains:
//   base/root/translations.json             small JSON, modified at kTranslationsDate
//   base/root/images/car01.png              2 KiB
//   base/root/bundlesv8/Android/cars/car01  1.5 MiB, long enough to be seen in progress
//   base/secret.txt                         outside the root, must never be served
//   base/download/                          where file sinks write
class ContentServerFixture : public ::testing::Test {
protected:
    static constexpr std::time_t kTranslationsDate = 1614834367; // Thu, 04 Mar 2021 05:06:07 GMT
    static constexpr const char* kTranslationsPath = "/translations.json";
    static constexpr const char* kImagePath = "/images/car01.png";
    static constexpr const char* kBundlePath = "/bundlesv8/Android/cars/car01";
    static constexpr const char* kSecret = "outside-the-root secret";

    void SetUp() override;
    void TearDown() override;

    std::string Url(const std::string& path) const { return server_.GetBaseUrl() + path; }
    std::filesystem::path Served(const std::string& path) const { return root_ / path.substr(1); }
    // Replaces the faults file in one step, so the server never reads half of it.
    void SetFaults(const std::string& json);
    // Drains deliveries until the request is done (bounded).
    bool WaitDone(const std::shared_ptr<HttpRequest>& request);
    // Waits (bounded) until the server has logged `line`.
    bool WaitForLogLine(const std::string& line);

    static std::string ReadFile(const std::filesystem::path& file);
    static void WriteFile(const std::filesystem::path& file, const std::string& bytes);

    std::filesystem::path base_;
    std::filesystem::path root_;
    std::filesystem::path downloads_;
    std::filesystem::path faults_;
    ContentServerProcess server_;
    // Declared before the client: the client's worker posts into it until the client is gone.
    TestMainQueue queue_;
    std::unique_ptr<HttpClient> client_;
};

}
