#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class World;

// The system's share sheet: it takes one encoded picture, lets the user
// send it somewhere or close the sheet, and reports how that ended. The
// result always arrives on the main thread, on a later frame, never from
// inside the Share call.
class ShareSheet {
public:
    enum class Result { Shared, Cancelled, Failed };
    // "Shared", "Cancelled", "Failed".
    static const char* ResultName(Result result);
    // "shared", "cancelled" or "failed"; nothing for anything else.
    static std::optional<Result> ParseResult(std::string_view text);

    struct Item {
        // A plain file name ("Vordi_Terran_2025-poster.jpg").
        std::string fileName;
        std::vector<uint8_t> bytes;
    };

    virtual ~ShareSheet() = default;
    virtual void Share(Item item, std::function<void(Result)> done) = 0;
};

// The desktop has no share targets: a shared picture is written into the
// `outbox` folder of the data folder, under its name (numbered "-2", "-3"
// when the name is taken). `answer` stands for what the user does: Shared
// writes the file, Cancelled and Failed write nothing. A name that is not a
// safe file name, or a write that fails, reports Failed with an error line.
class DesktopShareSheet : public ShareSheet {
public:
    DesktopShareSheet(World& world, Result answer = Result::Shared);
    void Share(Item item, std::function<void(Result)> done) override;

    std::filesystem::path Outbox() const;
    // The files written, in order.
    const std::vector<std::filesystem::path>& Written() const { return written_; }

private:
    World& world_;
    Result answer_;
    std::vector<std::filesystem::path> written_;
};

// For tests: keeps what it was handed and reports `answer` on the next frame.
class ScriptedShareSheet : public ShareSheet {
public:
    explicit ScriptedShareSheet(World& world)
        : world_(world)
    {
    }
    void Share(Item item, std::function<void(Result)> done) override;

    Result answer { Result::Shared };
    std::vector<Item> shared;

private:
    World& world_;
};

}
