/*
 * Carries out a share request without a system sheet: the desktop class writes the picture to a
 * folder, the scripted one keeps it in a list. Both do their work inside Share and pass the
 * outcome to Report, which posts the callback to the world's queue. The desktop class checks the
 * configured answer first, then the name and the bytes, and touches the disk only when all three
 * allow it.
 */
#include "engine/platform/ShareSheet.h"

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/World.h"

#include <fstream>
#include <system_error>

namespace engine {

namespace {

// Reports on a later frame, as a real sheet does once the user has chosen.
void Report(World& world, std::function<void(ShareSheet::Result)> done, ShareSheet::Result result)
{
    // An empty callback is allowed: the outcome is then dropped.
    if (done) {
        world.Queue().Post([done = std::move(done), result] { done(result); });
    }
}

// "name.jpg", then "name-2.jpg", "name-3.jpg"... the first one not taken.
std::filesystem::path FreeName(const std::filesystem::path& wanted)
{
    std::error_code ec;
    std::filesystem::path candidate = wanted;
    // The number is added to the wanted name, not to the last candidate, so "a.jpg" leads to
    // "a-2.jpg" and then "a-3.jpg". When exists fails it returns false, which ends the loop.
    for (int n = 2; std::filesystem::exists(candidate, ec); ++n) {
        candidate = wanted.parent_path() / (wanted.stem().string() + "-" + std::to_string(n) + wanted.extension().string());
    }
    return candidate;
}

}

const char* ShareSheet::ResultName(Result result)
{
    switch (result) {
    case Result::Shared:
        return "Shared";
    case Result::Cancelled:
        return "Cancelled";
    case Result::Failed:
        return "Failed";
    }
    return "Failed";
}

std::optional<ShareSheet::Result> ShareSheet::ParseResult(std::string_view text)
{
    if (text == "shared") {
        return Result::Shared;
    }
    if (text == "cancelled") {
        return Result::Cancelled;
    }
    if (text == "failed") {
        return Result::Failed;
    }
    return std::nullopt;
}

DesktopShareSheet::DesktopShareSheet(World& world, Result answer)
    : world_(world)
    , answer_(answer)
{
}

std::filesystem::path DesktopShareSheet::Outbox() const { return world_.DataFolder() / "outbox"; }

void DesktopShareSheet::Share(Item item, std::function<void(Result)> done)
{
    if (answer_ != Result::Shared) {
        Report(world_, std::move(done), answer_);
        return;
    }
    auto target = Paths::Join(Outbox(), { item.fileName });
    std::error_code ec;
    if (!target || item.bytes.empty()) {
        Log::Error("[ShareSheet] Nothing shared: " + std::string(target ? "the picture is empty" : "the file name is refused"));
        Report(world_, std::move(done), Result::Failed);
        return;
    }
    std::filesystem::create_directories(Outbox(), ec);
    const auto path = FreeName(*target);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(item.bytes.data()), static_cast<std::streamsize>(item.bytes.size()));
    out.close();
    // Tested after close because buffered bytes may only reach the disk there; a failed open or
    // write also leaves the stream in this state.
    if (!out) {
        Log::Error("[ShareSheet] Cannot write " + path.string());
        // Removes a half-written picture, so it does not stay in the outbox or take the name.
        std::filesystem::remove(path, ec);
        Report(world_, std::move(done), Result::Failed);
        return;
    }
    written_.push_back(path);
    Log::Info("[ShareSheet] Shared " + path.string());
    Report(world_, std::move(done), Result::Shared);
}

void ScriptedShareSheet::Share(Item item, std::function<void(Result)> done)
{
    shared.push_back(std::move(item));
    Report(world_, std::move(done), answer);
}

}
