#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace contentserver {

// The faults one path is answered with. Several may be set at once: the delay
// comes first, then a status replaces the answer, otherwise the file is served
// with the header and body faults applied.
struct Fault {
    std::optional<int> status;
    int delayMs { 0 };
    // Body bytes sent, of a body announced with its full length, before the connection is closed.
    std::optional<std::size_t> cutAfterBytes;
    // Body bytes sent before the server goes silent, keeping the connection open
    // until it stops: a body that stalls.
    std::optional<std::size_t> stallAfterBytes;
    bool noLastModified { false };
    // The body is replaced by as many bytes of "#not-json#" repeated, so the length stays
    // the file's and the bytes are never valid JSON (nor a valid image or bundle).
    bool badBody { false };
    // Configurator proxy replies only: "success" false with an error text, and the
    // reply members left out ("missing"), empty ("empty") or numbers ("number").
    bool proxyFailure { false };
    std::string replyMembers;
    // The answer's text in place of the file or the registry's, under `status` or 200.
    std::optional<std::string> body;
};

// Test switches, read again from their JSON file on every request so that a
// test can change them while the server runs:
//   {"/colors.json": {"status": 500, "delayMs": 3500, "cutAfterBytes": 100,
//                     "stallAfterBytes": 100, "noLastModified": true, "badBody": true},
//    "/quorvel_api_proxy.php#getPDF": {"proxyFailure": true, "replyMembers": "number"},
//    "/bo//loadData.php": {"body": "ERROR"}}
// Keys are request paths as logged; a proxy action's own key ("path#action") is
// used in place of the path's when it is there. A missing file means no faults; a file that
// is not valid JSON, or an entry of the wrong shape, is reported on stderr and ignored.
class FaultSwitches {
public:
    FaultSwitches() = default;
    explicit FaultSwitches(std::filesystem::path file);

    // The faults of `preferred` when the file names it, else those of `requestPath`.
    Fault For(const std::string& requestPath, const std::string& preferred = {}) const;

private:
    std::filesystem::path file_;
};

}
