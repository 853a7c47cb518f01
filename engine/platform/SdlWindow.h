#pragma once

#include <memory>
#include <string>

namespace engine {

class World;

// The player's desktop window: an SDL2 window with an OpenGL 3.3 core
// context made current, whose events feed the world's input. The left mouse
// button acts as touch 0, and Escape as the back key.
class SdlWindow {
public:
    ~SdlWindow();

    // Nothing, with an error line, when there is no display or no GL 3.3.
    static std::unique_ptr<SdlWindow> Open(const std::string& title, int width, int height);

    // Moves pending window events into the world's input; false once the window was closed.
    bool PumpEvents(World& world);
    void Present();
    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    SdlWindow() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int width_ { 0 };
    int height_ { 0 };
    bool mouseDown_ { false };
};

}
