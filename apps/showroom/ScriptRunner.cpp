/*
 * Plays a script of user actions and checks against a running world. ParseScript turns the text
 * into commands, one a line, and refuses the whole script at the first bad line. BeforeFrame then
 * works through them in order: checks and screenshots finish inside the call, while gestures, keys
 * and device motion do one step and return true to have a frame run. The current index and the
 * step counters live in the runner between calls, and Next clears the counters. A failure sets
 * error_ and leaves the index where it is, so no later command runs.
 */
#include "ScriptRunner.h"

#include "NumberText.h"

#include "engine/ar/ARDevice.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace {

struct KeyName {
    const char* name;
    engine::Key key;
};
// The lookup lower-cases the typed name first, so the names here must be in lower case. Two names
// may share a key, as escape and back do.
constexpr KeyName KeyNames[] = {
    { "escape", engine::Key::Escape },
    { "back", engine::Key::Escape },
    { "return", engine::Key::Return },
    { "enter", engine::Key::Return },
    { "space", engine::Key::Space },
    { "backspace", engine::Key::Backspace },
    { "tab", engine::Key::Tab },
    { "left", engine::Key::Left },
    { "right", engine::Key::Right },
    { "up", engine::Key::Up },
    { "down", engine::Key::Down },
    { "w", engine::Key::W },
    { "a", engine::Key::A },
    { "s", engine::Key::S },
    { "d", engine::Key::D },
    { "t", engine::Key::T },
};

// Bounds of the numbers a script gives: pixels as far as the largest screen, waits
// of up to an hour, drags of up to a minute.
constexpr float MaxPixel = 8192.0f;
// The bound also keeps step counts small: 3600 s at 1/60 s a frame is 216000 steps, well inside an
// int.
constexpr float MaxWaitSeconds = 3600.0f;
constexpr float MaxDragSeconds = 60.0f;
// The simulated device stays within a room: moves of up to 100 m, turns of up to two full turns.
constexpr float MaxDeviceMove = 100.0f;
constexpr float MaxDeviceTurn = 720.0f;
// Offscreen displays a script may ask for, the main one included.
constexpr int MaxDisplays = 8;

// A scan looks this far down at the floor ahead and sweeps this far to each side.
constexpr float ScanPitchDown = 40.0f;
constexpr float ScanYawSweep = 35.0f;

// A word of the script as it is quoted in an error, kept short.
std::string Quoted(const std::string& word)
{
    constexpr size_t shown = 40;
    return "\"" + (word.size() > shown ? word.substr(0, shown) + "..." : word) + "\"";
}

// Reads the next word as a number within bounds; on failure `why` says what was wrong.
template <typename T>
bool ReadWord(std::istringstream& in, T& out, const char* name, T min, T max, std::string& why)
{
    // The word runs up to the next blank and is judged whole, so 12px is refused instead of being
    // read as 12 with px left for the next field. `out` is written only on success.
    std::string word;
    if (!(in >> word)) {
        why = std::string("no ") + name;
        return false;
    }
    auto value = ReadNumber(word, min, max);
    if (!value) {
        why = std::string(name) + " " + Quoted(word) + " is not " + RangeText(min, max);
        return false;
    }
    out = *value;
    return true;
}

// A last word that may be left out: SECONDS of a device command, 0 (at once) when absent.
bool ReadOptionalSeconds(std::istringstream& in, float& out, std::string& why)
{
    in >> std::ws;
    // Skipping blanks to the end sets eofbit, so eof here means no word is left, even after
    // trailing spaces. A word that is there must be a valid number: `ar-move 1 0 0 fast` is
    // refused, not treated as a move at once.
    if (in.eof()) {
        out = 0.0f;
        return true;
    }
    return ReadWord(in, out, "SECONDS", 0.0f, MaxWaitSeconds, why);
}

// Takes what the stream has not yet consumed, so the words before it must be read first. Only
// leading spaces are dropped; trailing ones stay. Nothing left gives an empty string, which
// commands that need an argument test for.
std::string RestOfLine(std::istringstream& in)
{
    std::string rest;
    std::getline(in, rest);
    auto b = rest.find_first_not_of(' ');
    return b == std::string::npos ? "" : rest.substr(b);
}

}

std::optional<std::vector<ScriptCommand>> ParseScript(const std::string& text, std::string& error)
{
    std::vector<ScriptCommand> out;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        // Blank and comment lines count too, so the number in an error matches what an editor
        // shows.
        ++number;
        // getline splits at the line feed only; with CRLF endings the carriage return would
        // otherwise end up in a path or text.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        auto first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') {
            continue;
        }
        std::istringstream in(line.substr(first));
        std::string word;
        in >> word;
        ScriptCommand c;
        c.line = number;
        std::string why;
        auto bad = [&](const std::string& usage) {
            error = "line " + std::to_string(number) + ": " + usage + (why.empty() ? "" : ": " + why);
            return std::nullopt;
        };
        // Chained with ||, these calls read the words from left to right and stop at the first bad
        // one, so `why` is about that word. Their order must follow the script's arguments.
        auto pixel = [&](float& out, const char* name) { return ReadWord(in, out, name, 0.0f, MaxPixel, why); };
        if (word == "tap") {
            c.kind = ScriptCommand::Kind::Tap;
            c.path = RestOfLine(in);
            if (c.path.empty()) {
                return bad("tap PATH");
            }
        } else if (word == "tapxy") {
            c.kind = ScriptCommand::Kind::TapXY;
            if (!pixel(c.from.x, "X") || !pixel(c.from.y, "Y")) {
                return bad("tapxy X Y");
            }
        } else if (word == "drag") {
            c.kind = ScriptCommand::Kind::Drag;
            if (!pixel(c.from.x, "X1") || !pixel(c.from.y, "Y1") || !pixel(c.to.x, "X2") || !pixel(c.to.y, "Y2")
                || !ReadWord(in, c.seconds, "SECONDS", 0.0f, MaxDragSeconds, why)) {
                return bad("drag X1 Y1 X2 Y2 SECONDS");
            }
        } else if (word == "pinch") {
            c.kind = ScriptCommand::Kind::Pinch;
            // A pinch keeps its centre in `from`, while `to` is not a point here: x holds the gap
            // between the fingers at the start and y the gap at the end.
            if (!pixel(c.from.x, "X") || !pixel(c.from.y, "Y") || !pixel(c.to.x, "D1") || !pixel(c.to.y, "D2")
                || !ReadWord(in, c.seconds, "SECONDS", 0.0f, MaxDragSeconds, why)) {
                return bad("pinch X Y D1 D2 SECONDS");
            }
        } else if (word == "drag2") {
            c.kind = ScriptCommand::Kind::Drag2;
            // The two points are the path of the middle between the fingers; amount.x holds the
            // gap, which stays the same throughout.
            if (!pixel(c.from.x, "X1") || !pixel(c.from.y, "Y1") || !pixel(c.to.x, "X2") || !pixel(c.to.y, "Y2") || !pixel(c.amount.x, "D")
                || !ReadWord(in, c.seconds, "SECONDS", 0.0f, MaxDragSeconds, why)) {
                return bad("drag2 X1 Y1 X2 Y2 D SECONDS");
            }
        } else if (word == "key") {
            c.kind = ScriptCommand::Kind::Key;
            std::string name;
            in >> name;
            std::transform(name.begin(), name.end(), name.begin(), [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
            for (auto& k : KeyNames) {
                if (name == k.name) {
                    c.key = k.key;
                }
            }
            if (c.key == engine::Key::Unknown) {
                return bad("key NAME (escape, back, return, space, backspace, tab, left, right, up, down, w, a, s, d, t)");
            }
        } else if (word == "wait") {
            c.kind = ScriptCommand::Kind::Wait;
            if (!ReadWord(in, c.seconds, "SECONDS", 0.0f, MaxWaitSeconds, why)) {
                return bad("wait SECONDS");
            }
        } else if (word == "wait-for") {
            c.kind = ScriptCommand::Kind::WaitFor;
            // Object names may hold blanks: the seconds are the line's last word.
            std::string rest = RestOfLine(in);
            rest.erase(rest.find_last_not_of(" \t\r") + 1);
            // `Panel/Start Button 5` splits at its last space into the path `Panel/Start Button`
            // and the seconds 5. With a single word there is no space to split at, so both parts
            // stay empty and the line is refused.
            auto cut = rest.find_last_of(' ');
            std::istringstream seconds(cut == std::string::npos ? std::string() : rest.substr(cut + 1));
            c.path = cut == std::string::npos ? std::string() : rest.substr(0, rest.find_last_not_of(' ', cut) + 1);
            if (c.path.empty() || !ReadWord(seconds, c.seconds, "SECONDS", 0.0f, MaxWaitSeconds, why)) {
                return bad("wait-for PATH SECONDS");
            }
        } else if (word == "frames") {
            c.kind = ScriptCommand::Kind::Frames;
            if (!ReadWord(in, c.frames, "N", 0, MaxFrames, why)) {
                return bad("frames N");
            }
        } else if (word == "screenshot") {
            c.kind = ScriptCommand::Kind::Screenshot;
            c.path = RestOfLine(in);
            if (c.path.empty()) {
                return bad("screenshot FILE");
            }
        } else if (word == "screenshot-display") {
            c.kind = ScriptCommand::Kind::Screenshot;
            // The display number travels in `frames`, where BeforeFrame sends 0 to the plain
            // screenshot hook. Numbers count from 0, so the highest one accepted is 7.
            if (!ReadWord(in, c.frames, "N", 0, MaxDisplays - 1, why)) {
                return bad("screenshot-display N FILE");
            }
            c.path = RestOfLine(in);
            if (c.path.empty()) {
                return bad("screenshot-display N FILE");
            }
        } else if (word == "displays") {
            c.kind = ScriptCommand::Kind::Displays;
            if (!ReadWord(in, c.frames, "N", 1, MaxDisplays, why)) {
                return bad("displays N");
            }
        } else if (word == "expect-hit") {
            c.kind = ScriptCommand::Kind::ExpectHit;
            c.path = RestOfLine(in);
            if (c.path.empty()) {
                return bad("expect-hit PATH");
            }
        } else if (word == "type") {
            c.kind = ScriptCommand::Kind::Type;
            in >> c.path;
            c.text = RestOfLine(in);
            if (c.path.empty() || c.text.empty()) {
                return bad("type PATH TEXT");
            }
        } else if (word == "expect-text") {
            c.kind = ScriptCommand::Kind::ExpectText;
            in >> c.path;
            c.text = RestOfLine(in);
            // The text may be left out: the command then expects the widget's text to be empty.
            if (c.path.empty()) {
                return bad("expect-text PATH TEXT");
            }
        } else if (word == "wait-text") {
            c.kind = ScriptCommand::Kind::WaitText;
            in >> c.path;
            if (c.path.empty() || !ReadWord(in, c.seconds, "SECONDS", 0.0f, MaxWaitSeconds, why)) {
                return bad("wait-text PATH SECONDS TEXT");
            }
            // The text may be absent here, and then a text widget at the path is enough, because
            // any string contains the empty one.
            c.text = RestOfLine(in);
        } else if (word == "ar-move") {
            c.kind = ScriptCommand::Kind::ArMove;
            auto metres = [&](float& out, const char* name) { return ReadWord(in, out, name, -MaxDeviceMove, MaxDeviceMove, why); };
            if (!metres(c.amount.x, "X") || !metres(c.amount.y, "Y") || !metres(c.amount.z, "Z") || !ReadOptionalSeconds(in, c.seconds, why)) {
                return bad("ar-move X Y Z [SECONDS]");
            }
        } else if (word == "ar-turn") {
            c.kind = ScriptCommand::Kind::ArTurn;
            auto degrees = [&](float& out, const char* name) { return ReadWord(in, out, name, -MaxDeviceTurn, MaxDeviceTurn, why); };
            if (!degrees(c.amount.x, "YAW") || !degrees(c.amount.y, "PITCH") || !ReadOptionalSeconds(in, c.seconds, why)) {
                return bad("ar-turn YAW PITCH [SECONDS]");
            }
        } else if (word == "ar-scan") {
            c.kind = ScriptCommand::Kind::ArScan;
            if (!ReadWord(in, c.seconds, "SECONDS", 0.0f, MaxWaitSeconds, why)) {
                return bad("ar-scan SECONDS");
            }
        } else {
            return bad("unknown command \"" + word + "\"");
        }
        out.push_back(std::move(c));
    }
    return out;
}

// A frame time that is zero, negative or NaN is replaced by 1/60 s, because the step counts are
// found by dividing by it.
ScriptRunner::ScriptRunner(std::vector<ScriptCommand> commands, Hooks hooks, float frameDelta)
    : commands_(std::move(commands))
    , hooks_(std::move(hooks))
    , frameDelta_(frameDelta > 0 ? frameDelta : 1.0f / 60.0f)
{
}

// This only records the message. The caller must still leave its branch with `continue`, and the
// loop then ends because error_ is not empty.
void ScriptRunner::Fail(const ScriptCommand& c, const std::string& why)
{
    error_ = "script line " + std::to_string(c.line) + ": " + why;
}

// Commands set themselves up while step_ is 0. With a value left over from the command before, the
// next one would skip its press or its step count.
void ScriptRunner::Next()
{
    ++index_;
    step_ = 0;
    stepsTotal_ = 0;
}

// A bounded wait takes one more frame while its seconds last; false once they are over.
bool ScriptRunner::WaitAnotherFrame(const ScriptCommand& c)
{
    // Half a second at 1/60 s a frame gives 30 steps. Callers test their condition before calling,
    // so it is tested up to 31 times, the last after the thirtieth frame. The minimum of 1 gives
    // even a wait of 0 seconds one frame.
    if (step_ == 0) {
        stepsTotal_ = std::max(1, static_cast<int>(std::lround(c.seconds / frameDelta_)));
    }
    if (step_ >= stepsTotal_) {
        return false;
    }
    ++step_;
    return true;
}

// A move or a turn goes in even shares, one a frame; a scan follows a path
// from where the device looked: down toward the floor over the first fifth,
// a sweep to the right, across to the left and back, then up again.
bool ScriptRunner::StepDevice(engine::World& world, const ScriptCommand& c)
{
    auto& device = engine::ARDevice::Of(world);
    if (step_ == 0) {
        stepsTotal_ = std::max(1, static_cast<int>(std::lround(c.seconds / frameDelta_)));
        // The scan's angles are offsets from this starting pose. Taking the device's present
        // angles on each step instead would pile the offsets on top of each other.
        scanYaw_ = device.Yaw();
        scanPitch_ = device.Pitch();
    }
    if (step_ >= stepsTotal_) {
        return false;
    }
    ++step_;
    // `ar-move 1 0 0 2` at 1/60 s a frame takes 120 steps of 1/120 each. Zero seconds gives one
    // step, so the share is 1 and the whole amount goes in at once.
    const float share = 1.0f / static_cast<float>(stepsTotal_);
    if (c.kind == ScriptCommand::Kind::ArMove) {
        device.Move(c.amount * share);
    } else if (c.kind == ScriptCommand::Kind::ArTurn) {
        device.Turn(c.amount.x * share, c.amount.y * share);
    } else {
        const float t = static_cast<float>(step_) * share;
        // This rises to 1 by t = 0.2, holds, and falls again from t = 0.8: at t = 0.1 the pitch is
        // 20 off its start, at t = 0.5 the full 40.
        const float down = std::min({ 1.0f, t * 5.0f, (1.0f - t) * 5.0f });
        // One sine period puts the yaw 35 above its start at t = 0.25, 35 below at t = 0.75 and
        // back at about the start at t = 1, so the scan ends looking where it began.
        const float sweep = std::sin(t * 2.0f * 3.14159265f);
        device.SetPose(device.Position(), scanYaw_ + sweep * ScanYawSweep, scanPitch_ + down * ScanPitchDown);
    }
    return true;
}

// Call this before each frame. True asks for that frame and for another call after it; false means
// that the commands are through or that error_ is set, so the caller must look at the error to
// tell them apart. Inside the switch, `continue` returns to the loop test, which goes on to the
// next command or, after Fail, ends the loop.
bool ScriptRunner::BeforeFrame(engine::World& world)
{
    auto& input = world.GetInput();
    // Commands that need no frame run back to back.
    while (index_ < commands_.size() && error_.empty()) {
        const auto& c = commands_[index_];
        switch (c.kind) {
        case ScriptCommand::Kind::ExpectText: {
            auto text = hooks_.widgetText ? hooks_.widgetText(c.path) : std::nullopt;
            if (!text) {
                Fail(c, "expect-text: no text widget at " + c.path);
            } else if (*text != c.text) {
                Fail(c, "expect-text " + c.path + ": expected \"" + c.text + "\", got \"" + *text + "\"");
            } else {
                engine::Log::Info("[Script] expect-text " + c.path + " ok");
                Next();
            }
            continue;
        }
        case ScriptCommand::Kind::ExpectHit: {
            // An empty string means no problem. Without the hook a reason is filled in, so the
            // check fails instead of passing untested.
            auto problem = hooks_.tapTargetProblem ? hooks_.tapTargetProblem(c.path) : std::string("no hit testing");
            if (!problem.empty()) {
                Fail(c, "expect-hit " + c.path + ": " + problem);
            } else {
                engine::Log::Info("[Script] expect-hit " + c.path + " ok");
                Next();
            }
            continue;
        }
        case ScriptCommand::Kind::Displays:
            if (hooks_.setDisplays) {
                hooks_.setDisplays(c.frames);
            }
            engine::Log::Info("[Script] displays " + std::to_string(c.frames));
            Next();
            continue;
        case ScriptCommand::Kind::Screenshot:
            // An unset hook counts as a failed write, so a script that asks for a picture cannot
            // pass without one.
            if (!(c.frames == 0 ? hooks_.screenshot && hooks_.screenshot(c.path)
                                : hooks_.screenshotDisplay && hooks_.screenshotDisplay(c.frames, c.path))) {
                Fail(c, "screenshot: cannot write " + c.path);
            } else {
                engine::Log::Info("[Script] screenshot " + c.path);
                Next();
            }
            continue;
        case ScriptCommand::Kind::Tap:
        case ScriptCommand::Kind::TapXY:
        case ScriptCommand::Kind::Type: {
            if (step_ == 0) {
                std::optional<engine::Vec2> at = c.from;
                if (c.kind != ScriptCommand::Kind::TapXY) {
                    // The name is looked up again on each waiting frame, so a widget that moves
                    // while its screen opens is pressed where it stands at the end.
                    at = hooks_.widgetCenter ? hooks_.widgetCenter(c.path) : std::nullopt;
                    if (!at) {
                        Fail(c, std::string(c.kind == ScriptCommand::Kind::Type ? "type" : "tap") + ": no visible widget at " + c.path);
                        continue;
                    }
                    // A user looks before tapping a widget by name: one on a screen that
                    // has just opened is tapped once it takes presses (within a second).
                    if (hooks_.settledAt && !hooks_.settledAt(*at) && stepsTotal_ < std::lround(1.0f / frameDelta_)) {
                        // stepsTotal_ counts the waiting frames while step_ stays 0. At 1/60 s a
                        // frame that is up to 60, after which the tap goes ahead, settled or not.
                        ++stepsTotal_;
                        return true;
                    }
                }
                // `c` refers to this same element, so the release below reads the point stored
                // here and lands where the press did, even if the widget has moved since.
                commands_[index_].from = *at;
                input.QueueTouchDown(0, *at);
                step_ = 1;
                return true;
            }
            if (step_ == 1) {
                input.QueueTouchUp(0, c.from);
                step_ = 2;
                return true;
            }
            // The tap focused the field: the text comes as typed, in one frame.
            if (c.kind == ScriptCommand::Kind::Type && step_ == 2) {
                input.QueueText(c.text);
                step_ = 3;
                return true;
            }
            Next();
            continue;
        }
        case ScriptCommand::Kind::Drag:
        case ScriptCommand::Kind::Pinch:
        case ScriptCommand::Kind::Drag2: {
            // The fingers' positions a fraction t of the way through the gesture.
            auto fingers = [&c](float t) {
                std::vector<std::pair<int, engine::Vec2>> at;
                if (c.kind == ScriptCommand::Kind::Drag) {
                    at.emplace_back(0, c.from + (c.to - c.from) * t);
                    return at;
                }
                const bool pinch = c.kind == ScriptCommand::Kind::Pinch;
                const engine::Vec2 mid = pinch ? c.from : c.from + (c.to - c.from) * t;
                // `pinch 400 300 100 200 1` has a gap of 150 halfway, so the fingers are at x 325
                // and 475, both at y 300. A drag2 keeps its gap and moves the middle instead.
                const float apart = pinch ? c.to.x + (c.to.y - c.to.x) * t : c.amount.x;
                at.emplace_back(0, mid - engine::Vec2 { apart * 0.5f, 0.0f });
                at.emplace_back(1, mid + engine::Vec2 { apart * 0.5f, 0.0f });
                return at;
            };
            if (step_ == 0) {
                // A drag of 0.5 s at 1/60 s a frame makes 30 moves and, with the press and the
                // release, takes 32 frames. The minimum of 1 lets a drag of 0 seconds still move
                // to its end point before the release.
                stepsTotal_ = std::max(1, static_cast<int>(std::lround(c.seconds / frameDelta_)));
                for (auto [id, p] : fingers(0.0f)) {
                    input.QueueTouchDown(id, p);
                }
                step_ = 1;
                return true;
            }
            if (step_ <= stepsTotal_) {
                float t = static_cast<float>(step_) / static_cast<float>(stepsTotal_);
                for (auto [id, p] : fingers(t)) {
                    input.QueueTouchMove(id, p);
                }
                ++step_;
                return true;
            }
            if (step_ == stepsTotal_ + 1) {
                for (auto [id, p] : fingers(1.0f)) {
                    input.QueueTouchUp(id, p);
                }
                ++step_;
                return true;
            }
            Next();
            continue;
        }
        case ScriptCommand::Kind::Key:
            if (step_ == 0) {
                input.QueueKeyDown(c.key);
                step_ = 1;
                return true;
            }
            if (step_ == 1) {
                input.QueueKeyUp(c.key);
                step_ = 2;
                return true;
            }
            Next();
            continue;
        case ScriptCommand::Kind::WaitFor: {
            // Content from the network arrives when it does: wait on what it brings, bounded.
            if (hooks_.widgetCenter && hooks_.widgetCenter(c.path)) {
                engine::Log::Info("[Script] wait-for " + c.path + " ok");
                Next();
                continue;
            }
            if (WaitAnotherFrame(c)) {
                return true;
            }
            Fail(c, "wait-for: no visible widget at " + c.path + " after " + std::to_string(c.seconds) + " s");
            continue;
        }
        case ScriptCommand::Kind::WaitText: {
            // What a peer or the network sends shows as text when it arrives: wait on that text, bounded.
            auto text = hooks_.widgetText ? hooks_.widgetText(c.path) : std::nullopt;
            // Containing the text is enough here, whereas expect-text wants the whole text to be
            // equal.
            if (text && text->find(c.text) != std::string::npos) {
                engine::Log::Info("[Script] wait-text " + c.path + " ok");
                Next();
                continue;
            }
            if (WaitAnotherFrame(c)) {
                return true;
            }
            Fail(c, "wait-text " + c.path + ": no \"" + c.text + "\" within " + std::to_string(c.seconds) + " s, got "
                    + (text ? "\"" + *text + "\"" : std::string("no text widget")));
            continue;
        }
        case ScriptCommand::Kind::ArMove:
        case ScriptCommand::Kind::ArTurn:
        case ScriptCommand::Kind::ArScan:
            if (StepDevice(world, c)) {
                return true;
            }
        {
            const auto& device = engine::ARDevice::Of(world);
            char pose[128];
            std::snprintf(pose, sizeof pose, "[Script] AR device at %.2f %.2f %.2f, yaw %.1f, pitch %.1f", device.Position().x,
                          device.Position().y, device.Position().z, device.Yaw(), device.Pitch());
            engine::Log::Info(pose);
        }
            Next();
            continue;
        case ScriptCommand::Kind::Wait:
        case ScriptCommand::Kind::Frames:
            if (step_ == 0) {
                // There is no minimum here: `wait 0` and `frames 0` pass without a frame, as does
                // a wait that rounds to none, such as 0.005 s at 1/60 s a frame.
                stepsTotal_ = c.kind == ScriptCommand::Kind::Frames ? c.frames : static_cast<int>(std::lround(c.seconds / frameDelta_));
            }
            if (step_ < stepsTotal_) {
                ++step_;
                return true;
            }
            Next();
            continue;
        }
    }
    return false;
}
