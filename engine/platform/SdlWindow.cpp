/*
 * Opens an SDL window with an OpenGL 3.3 core context and feeds the system's events to the engine.
 * Open must succeed first; PumpEvents then refreshes the display list and turns waiting SDL events
 * into queued input, and Present shows the drawn frame. The left mouse button doubles as touch 0,
 * with mouseDown_ carrying its state from one pump to the next.
 */
#include "engine/platform/SdlWindow.h"

#include "engine/core/DisplayOutputs.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <vector>

namespace engine {

struct SdlWindow::Impl {
    SDL_Window* window { nullptr };
    SDL_GLContext context { nullptr };
};

SdlWindow::~SdlWindow()
{
    // The context goes before the window it was made for, and the video subsystem last. Open
    // creates impl_ after SDL_InitSubSystem has succeeded, so the quit here pairs with that call
    // even when the window or context failed.
    if (impl_) {
        if (impl_->context) {
            SDL_GL_DeleteContext(impl_->context);
        }
        if (impl_->window) {
            SDL_DestroyWindow(impl_->window);
        }
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

std::unique_ptr<SdlWindow> SdlWindow::Open(const std::string& title, int width, int height)
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::Error(std::string("[SdlWindow] No display: ") + SDL_GetError());
        return nullptr;
    }
    // SDL reads these attributes while creating the window and the context, so they have to be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    std::unique_ptr<SdlWindow> w(new SdlWindow());
    w->impl_ = std::make_unique<Impl>();
    w->impl_->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
        SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (!w->impl_->window) {
        Log::Error(std::string("[SdlWindow] Cannot open a window: ") + SDL_GetError());
        return nullptr;
    }
    w->impl_->context = SDL_GL_CreateContext(w->impl_->window);
    if (!w->impl_->context) {
        Log::Error(std::string("[SdlWindow] No OpenGL 3.3 core context: ") + SDL_GetError());
        return nullptr;
    }
    SDL_GL_MakeCurrent(w->impl_->window, w->impl_->context);
    // Interval 0 makes the swap in Present return without waiting for vertical sync.
    SDL_GL_SetSwapInterval(0);
    // The window is not created resizable, so the requested size is kept as the one that flips
    // mouse positions.
    w->width_ = width;
    w->height_ = height;
    return w;
}

// Maps by keycode, the symbol under the user's keyboard layout, not by the key's physical place.
// Keys without a case become Unknown and are still queued.
static Key MapKey(SDL_Keycode k)
{
    switch (k) {
    case SDLK_ESCAPE:
    // The back button of a mobile device acts as Escape.
    case SDLK_AC_BACK:
        return Key::Escape;
    case SDLK_RETURN:
        return Key::Return;
    case SDLK_SPACE:
        return Key::Space;
    case SDLK_BACKSPACE:
        return Key::Backspace;
    case SDLK_TAB:
        return Key::Tab;
    case SDLK_LEFT:
        return Key::Left;
    case SDLK_RIGHT:
        return Key::Right;
    case SDLK_UP:
        return Key::Up;
    case SDLK_DOWN:
        return Key::Down;
    case SDLK_LSHIFT:
        return Key::LeftShift;
    case SDLK_LCTRL:
        return Key::LeftControl;
    case SDLK_w:
        return Key::W;
    case SDLK_a:
        return Key::A;
    case SDLK_s:
        return Key::S;
    case SDLK_d:
        return Key::D;
    case SDLK_q:
        return Key::Q;
    case SDLK_e:
        return Key::E;
    case SDLK_r:
        return Key::R;
    case SDLK_f:
        return Key::F;
    case SDLK_p:
        return Key::P;
    case SDLK_t:
        return Key::T;
    default:
        return Key::Unknown;
    }
}

namespace {

// The system's displays as SDL lists them, keeping what the app set on those
// still connected, so a display plugged in or out shows at the next frame.
void ListDisplays(World& world)
{
    auto& outputs = DisplayOutputs::Of(world);
    // SDL gives a negative number on failure. At least one entry is listed regardless, so
    // connected is not empty after a pump.
    const int count = std::max(1, SDL_GetNumVideoDisplays());
    std::vector<DisplayOutputs::Display> listed;
    for (int i = 0; i < count; ++i) {
        // Starts from the entry at the same index, so fields other than the size carry over, and
        // so does the size if the bounds query fails.
        DisplayOutputs::Display d = i < static_cast<int>(outputs.connected.size()) ? outputs.connected[static_cast<size_t>(i)] : DisplayOutputs::Display {};
        SDL_Rect bounds {};
        if (SDL_GetDisplayBounds(i, &bounds) == 0) {
            d.systemWidth = bounds.w;
            d.systemHeight = bounds.h;
        }
        listed.push_back(d);
    }
    outputs.connected = std::move(listed);
}

}

bool SdlWindow::PumpEvents(World& world)
{
    ListDisplays(world);
    auto& input = world.GetInput();
    // SDL's y grows downwards; the engine's screen starts bottom-left.
    auto toScreen = [this](int x, int y) { return Vec2(static_cast<float>(x), static_cast<float>(height_ - 1 - y)); };
    SDL_Event e;
    bool open = true;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            // Sets the flag without leaving the loop, so events behind the quit still reach the
            // input.
            open = false;
            break;
        case SDL_KEYDOWN:
            // A held key sends repeated key-downs; the first alone is queued. Repeated characters
            // still arrive through SDL_TEXTINPUT.
            if (!e.key.repeat) {
                input.QueueKeyDown(MapKey(e.key.keysym.sym));
            }
            break;
        case SDL_KEYUP:
            input.QueueKeyUp(MapKey(e.key.keysym.sym));
            break;
        case SDL_TEXTINPUT:
            input.QueueText(e.text.text);
            break;
        case SDL_MOUSEMOTION:
            // In a window 720 high, SDL's top row 0 becomes 719 and its bottom row 719 becomes 0.
            input.QueueMouseMove(toScreen(e.motion.x, e.motion.y));
            // A mouse moving with no button held is no touch, so touch 0 moves just between its
            // down and up.
            if (mouseDown_) {
                input.QueueTouchMove(0, toScreen(e.motion.x, e.motion.y));
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            bool down = e.type == SDL_MOUSEBUTTONDOWN;
            // Left is 0, right is 1, and the middle and extra buttons share 2.
            int button = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1 : 2;
            input.QueueMouseButton(button, down);
            if (button == 0) {
                mouseDown_ = down;
                if (down) {
                    input.QueueTouchDown(0, toScreen(e.button.x, e.button.y));
                } else {
                    input.QueueTouchUp(0, toScreen(e.button.x, e.button.y));
                }
            }
            break;
        }
        case SDL_MOUSEWHEEL:
            input.QueueMouseWheel(static_cast<float>(e.wheel.y));
            break;
        default:
            break;
        }
    }
    return open;
}

void SdlWindow::Present() { SDL_GL_SwapWindow(impl_->window); }

}
