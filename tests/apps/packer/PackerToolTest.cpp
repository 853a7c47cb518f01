// vordi-packer run on checked-in trunk and item files: its output is compared
// with the checked-in expected output. Set VORDI_UPDATE_GOLDEN=1 to rewrite
// the expected files after a deliberate change, and read the diff.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

// Lies in the source tree, so an update run rewrites the checked-in files themselves, while the
// tool comes from the build folder.
const fs::path Fixtures = fs::path(VORDI_SOURCE_DIR) / "tests/fixtures/packer";

struct Output {
    // Stays -1 if the pipe cannot be opened and is set to -1 if the tool did not exit normally, so
    // neither can match an expected 0, 1 or 2.
    int status { -1 };
    std::string out;
};

// Runs the tool with these arguments (fixture names), stdout captured.
Output RunPacker(const std::string& args)
{
    // Changing folder first lets the arguments be bare fixture names. The paths are quoted against
    // spaces; args is not, so the shell splits it and applies redirections in it.
    const std::string command
        = "cd '" + Fixtures.string() + "' && '" + (fs::path(VORDI_BINARY_DIR) / "vordi-packer").string() + "' " + args;
    Output o;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        return o;
    }
    std::array<char, 4096> buffer {};
    size_t n = 0;
    // Reads to the end of the output before pclose waits for the tool, which could otherwise block
    // on a full pipe. Only the n bytes just read are appended.
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
        o.out.append(buffer.data(), n);
    }
    const int raw = pclose(pipe);
    // pclose returns a wait status, not the exit code, which has to be extracted.
    o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return o;
}

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string, so
// a missing expected file shows up as a difference.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}

TEST(PackerTool, PrintsThePlacementsOfCheckedInTrunksAndItems)
{
    struct Case {
        const char* args;
        const char* expected;
        const char* what;
    };
    const Case cases[] = {
        { "box-trunk.json mixed-items.json", "box-mixed.expected",
            "a box boot: flags, a soft item, a baked shape and an item too long for it" },
        { "ramp-trunk.json mixed-items.json", "ramp-mixed.expected",
            "a boot with a ramp behind a flat floor, and a quad with a bad index left out" },
        { "box-trunk.json two-items.json --debug", "box-two-debug.expected", "with --debug the packer's log comes first" },
    };
    // Only the presence of the variable counts: setting it to 0 also rewrites the files.
    const bool update = std::getenv("VORDI_UPDATE_GOLDEN") != nullptr;
    for (const Case& c : cases) {
        const Output o = RunPacker(c.args);
        EXPECT_EQ(o.status, 0) << c.what << ": the run succeeds";
        if (update) {
            std::ofstream(Fixtures / c.expected, std::ios::binary) << o.out;
            continue;
        }
        EXPECT_EQ(o.out, ReadFile(Fixtures / c.expected)) << c.what << " (" << c.args << ")";
    }
}

TEST(PackerTool, RefusesBadInputWithAReason)
{
    struct Case {
        const char* args;
        int status;
        const char* what;
    };
    // Status 2 is for wrong usage, 1 for files that were named but cannot be used.
    const Case cases[] = {
        { "box-trunk.json", 2, "one file only: the usage" },
        { "box-trunk.json missing.json", 1, "an items file that does not exist" },
        { "mixed-items.json two-items.json", 1, "a trunk file that is a list, not a record" },
        { "box-trunk.json box-trunk.json", 1, "an items file that is not a list" },
        { "box-trunk.json sizeless-item.json", 1, "an item without a size" },
    };
    for (const Case& c : cases) {
        // The shell discards the tool's error stream, which keeps the expected complaints out of
        // the test log.
        const Output o = RunPacker(std::string(c.args) + " 2>/dev/null");
        EXPECT_EQ(o.status, c.status) << c.what;
        EXPECT_EQ(o.out.find("placed"), std::string::npos) << c.what << ": nothing is packed";
    }
}
