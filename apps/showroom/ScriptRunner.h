#pragma once

#include "engine/core/Input.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class World;
}

// A script drives a player run, one command a line:
//   tap PATH                 tap the centre of a widget (found by its path of object names)
//   tapxy X Y                tap at screen pixels (from the bottom-left)
//   drag X1 Y1 X2 Y2 SECONDS press, move in a straight line, release
//   pinch X Y D1 D2 SECONDS  two fingers level about (X, Y), D1 pixels apart, spread or close to D2, release
//   drag2 X1 Y1 X2 Y2 D SECONDS  two fingers level, D pixels apart, about a midpoint moved in a straight line, release
//   key NAME                 press and release a key (escape or back, return, space, ...)
//   wait SECONDS             let time pass
//   wait-for PATH SECONDS    let frames pass until the widget is visible; fail after SECONDS
//   frames N                 let N frames pass
//   screenshot FILE          write the last frame as PNG
//   screenshot-display N FILE  write the last picture of display N as PNG
//   displays N               plug or unplug offscreen displays until N are connected
//   type PATH TEXT           tap an input field to focus it, then type TEXT into it
//   expect-text PATH TEXT    fail unless the widget's text is TEXT
//   wait-text PATH SECONDS TEXT  let frames pass until the widget's text holds TEXT; fail after SECONDS
//   expect-hit PATH          fail unless a tap at the widget's centre would reach it: its rect
//                            lies on the screen with a finger's size, and nothing covers it
//   ar-move X Y Z [SECONDS]  move the simulated AR device by metres: x right, y up, z forward
//                            of its heading, at once or evenly over SECONDS
//   ar-turn YAW PITCH [SECONDS]  turn it by degrees: yaw to the right, pitch downward
//   ar-scan SECONDS          sweep its view over the floor ahead and come back to where it looked
// Blank lines and lines starting with "#" are skipped.
struct ScriptCommand {
    enum class Kind { Tap, TapXY, Drag, Pinch, Drag2, Key, Wait, WaitFor, WaitText, Frames, Screenshot, Displays, Type, ExpectText, ExpectHit, ArMove, ArTurn, ArScan };
    Kind kind { Kind::Frames };
    int line { 0 };
    std::string path;
    std::string text;
    // A drag's ends; a pinch's centre, and its finger distances at the start
    // and the end; a two-finger drag's midpoints (its finger distance is amount.x).
    engine::Vec2 from { 0.0f };
    engine::Vec2 to { 0.0f };
    engine::Vec3 amount { 0.0f }; // ar-move metres, ar-turn degrees (yaw, pitch)
    float seconds { 0.0f };
    int frames { 0 };
    engine::Key key { engine::Key::Unknown };
};

std::optional<std::vector<ScriptCommand>> ParseScript(const std::string& text, std::string& error);

class ScriptRunner {
public:
    // What the runner needs of the UI and the renderer.
    struct Hooks {
        std::function<std::optional<engine::Vec2>(const std::string& path)> widgetCenter;
        // Whether what is under a screen point has been shown long enough to
        // take a press (a screen that has just opened has not).
        std::function<bool(engine::Vec2 screen)> settledAt;
        std::function<std::optional<std::string>(const std::string& path)> widgetText;
        // Empty when a tap would reach the widget, otherwise why not.
        std::function<std::string(const std::string& path)> tapTargetProblem;
        std::function<bool(const std::filesystem::path& file)> screenshot;
        std::function<bool(int display, const std::filesystem::path& file)> screenshotDisplay;
        std::function<void(int count)> setDisplays;
    };

    ScriptRunner(std::vector<ScriptCommand> commands, Hooks hooks, float frameDelta);

    // Called between frames: runs what needs no frame and queues the input
    // of the next one. Returns false once the script has ended or failed.
    bool BeforeFrame(engine::World& world);
    bool Failed() const { return !error_.empty(); }
    const std::string& Error() const { return error_; }

private:
    void Fail(const ScriptCommand& c, const std::string& why);
    void Next();
    bool WaitAnotherFrame(const ScriptCommand& c);
    // Runs one frame's share of an AR device command; false once it is done.
    bool StepDevice(engine::World& world, const ScriptCommand& c);

    std::vector<ScriptCommand> commands_;
    Hooks hooks_;
    float frameDelta_;
    size_t index_ { 0 };
    int step_ { 0 };
    int stepsTotal_ { 0 };
    // Where the device looked when a scan began.
    float scanYaw_ { 0.0f };
    float scanPitch_ { 0.0f };
    std::string error_;
};
