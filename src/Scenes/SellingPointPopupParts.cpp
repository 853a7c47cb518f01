/*
 * Builds the parts of the selling-point popup: the video panel, the page dots, the full-screen
 * video view, the ring and the sounds. Each builder creates objects under the parent it is given
 * and stores pointers to them in the InfoPopupManager, which then decides what to show. Both video
 * views draw from a single VideoPlayer and send their button presses to the same manager methods,
 * so the full-screen view can be built only after the video panel has set that player. The sounds
 * are computed as samples at start and not loaded.
 */
#include "Scenes/SellingPointPopupParts.h"

#include "Scenes/UiKit.h"
#include "UI/InfoPopupManager.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/media/AudioClip.h"
#include "engine/media/AudioSource.h"
#include "engine/media/AudioSystem.h"
#include "engine/media/VideoPlayer.h"
#include "engine/media/VideoSurface.h"
#include "engine/ui/Button.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"

#include <cmath>
#include <memory>
#include <vector>

namespace Scenes {

namespace {

using namespace UiKit;
using namespace UiKit::Palette;
using engine::ui::Color;
using engine::ui::TextAnchor;

// Half-transparent black behind the symbols, so the pale signs stay readable on bright and dark
// frames alike while the clip shows through.
constexpr Color Veil { 0.0f, 0.0f, 0.0f, 0.55f };
constexpr Color DotRim { 0.55f, 0.56f, 0.60f, 1.0f };
constexpr float DotSize = 26.0f;
// The popup's ring at scale 1; it pulses between 4 and 7 times this.
constexpr float RingSize = 12.0f;

// The controls speak in symbols, the same in every language.
engine::SceneObject& SymbolButton(engine::SceneObject& parent, std::string name, const char* symbol, engine::Vec2 anchorMin, engine::Vec2 anchorMax,
    InfoPopupManager& popup, void (InfoPopupManager::*operation)())
{
    // The image is the button's touch area and the symbol is a child that fills it. The operation
    // is a pointer to a manager method without arguments, which lets one helper serve every
    // control of both video views. The returned object, not the button, is what the popup switches
    // on and off.
    auto& image = Panel(parent, std::move(name), anchorMin, anchorMax, Veil);
    auto& button = image.Owner().AddComponent<engine::ui::Button>();
    Caption(image.Owner(), "Symbol", 34.0f, Paper, TextAnchor::MiddleCenter, { 0.0f, 0.0f }, { 1.0f, 1.0f }).SetText(symbol);
    Bind(button, popup, operation);
    return image.Owner();
}

// A short sine glide from one pitch to another that dies away, made at the
// mixer's rate: the popup's sounds need no files.
std::shared_ptr<engine::AudioClip> Chime(std::string name, int sampleRate, float fromHz, float toHz, float seconds)
{
    // One full turn in radians; the pitch in hertz times this, divided by the sample rate, is how
    // far the wave advances in one frame.
    constexpr double Tau = 6.283185307179586;
    // At 48000 frames a second, 0.18 seconds make 8640 frames. The vector holds two floats a
    // frame, left and right next to each other, so 17280 in all.
    const int frames = static_cast<int>(static_cast<float>(sampleRate) * seconds);
    std::vector<float> samples(static_cast<std::size_t>(frames) * 2);
    // The phase is summed frame by frame because the pitch changes along the way; taking the sine
    // of the current pitch times the elapsed time would make the glide overshoot its target. A
    // double keeps the rounding errors of thousands of additions small.
    double phase = 0.0;
    for (int i = 0; i < frames; ++i) {
        const float along = static_cast<float>(i) / static_cast<float>(frames);
        // The pitch moves in a straight line between its ends: a glide from 660 to 990 Hz stands
        // at 825 Hz halfway.
        phase += Tau * (fromHz + (toHz - fromHz) * along) / sampleRate;
        // A few milliseconds of attack keep the start from clicking.
        const float attack = std::min(1.0f, static_cast<float>(i) / (0.004f * static_cast<float>(sampleRate)));
        // The decay follows the share of the clip played and not the seconds, so short and long
        // chimes die away alike: the level falls from at most 0.35 to about 0.35 * 0.018 = 0.006
        // at the end, low enough to stop without a clear click.
        const float v = 0.35f * attack * std::exp(-4.0f * along) * static_cast<float>(std::sin(phase));
        samples[static_cast<std::size_t>(i) * 2] = v;
        samples[static_cast<std::size_t>(i) * 2 + 1] = v;
    }
    return std::make_shared<engine::AudioClip>(std::move(name), std::move(samples), sampleRate);
}

engine::AudioSource& SoundOn(engine::SceneObject& object, std::shared_ptr<engine::AudioClip> clip)
{
    // Every sound gets a source of its own, even on the same object, so the popup can play one
    // without swapping the clip of another.
    auto& source = object.AddComponent<engine::AudioSource>();
    source.SetClip(std::move(clip));
    return source;
}

}

void BuildSellingPointVideo(engine::SceneObject& content, InfoPopupManager& popup, engine::Vec2 anchorMin, engine::Vec2 anchorMax)
{
    // The player sits on the popup's object and not on the video panel, which is switched off
    // below; it also serves the full-screen view, so it must not depend on either view being
    // active.
    auto& player = popup.Owner().AddComponent<engine::VideoPlayer>();
    popup.videoPlayer = &player;

    // The launch button marks the picture as a video's still.
    const engine::Vec2 middle = (anchorMin + anchorMax) * 0.5f;
    // Half the button's size, as a share of the picture area: 0.16 and 0.2 to each side of the
    // middle make a button 32% as wide and 40% as high as the picture, wherever the area lies.
    const engine::Vec2 half { (anchorMax.x - anchorMin.x) * 0.16f, (anchorMax.y - anchorMin.y) * 0.2f };
    auto& launch = SymbolButton(content, "LaunchVideo", "\u25B6", middle - half, middle + half, popup, &InfoPopupManager::AskReplayVideo);
    launch.GetComponent<engine::ui::Image>()->color = Color { Accent.x, Accent.y, Accent.z, 0.9f };
    // The launch button and the video panel both start hidden and cover the same area; the popup
    // picks which to show through the pointers stored here.
    launch.SetActive(false);
    popup.launchVideoButton = &launch;

    auto& panel = Panel(content, "VideoPanel", anchorMin, anchorMax, Ink);
    auto& surface = Stretched(panel.Owner(), "Surface", { 0.0f, 0.0f }, { 1.0f, 1.0f }).Owner();
    auto& picture = surface.AddComponent<engine::ui::RawImage>();
    picture.raycastTarget = false;
    // The surface ties the player to the image it draws in. Both references are needed, and the
    // full-screen view repeats the pair with its own image.
    auto& shows = surface.AddComponent<engine::VideoSurface>();
    shows.player = &player;
    shows.image = &picture;
    // Pause and play take the very same corner, so they are meant to be shown in turn, never
    // together.
    popup.pauseVideoButton = &SymbolButton(panel.Owner(), "Pause", "\u275A\u275A", { 0.03f, 0.04f }, { 0.23f, 0.3f }, popup, &InfoPopupManager::AskPauseVideo);
    popup.playVideoButton = &SymbolButton(panel.Owner(), "Play", "\u25B6", { 0.03f, 0.04f }, { 0.23f, 0.3f }, popup, &InfoPopupManager::AskPlayVideo);
    popup.stopVideoButton = &SymbolButton(panel.Owner(), "Stop", "\u25A0", { 0.26f, 0.04f }, { 0.46f, 0.3f }, popup, &InfoPopupManager::AskStopVideo);
    popup.replayVideoButton = &SymbolButton(panel.Owner(), "Replay", "\u21BB", { 0.38f, 0.35f }, { 0.62f, 0.65f }, popup, &InfoPopupManager::AskReplayVideo);
    popup.maximizeButton = &SymbolButton(panel.Owner(), "Maximize", "\u2197", { 0.77f, 0.7f }, { 0.97f, 0.96f }, popup, &InfoPopupManager::MaximizeVideo);
    panel.Owner().SetActive(false);
    popup.videoPanel = &panel.Owner();
}

void BuildSellingPointPages(engine::SceneObject& sheet, InfoPopupManager& popup, engine::Vec2 anchorMin, engine::Vec2 anchorMax)
{
    auto& row = Stretched(sheet, "Pages", anchorMin, anchorMax).Owner();
    // The group sizes its children from their layout elements and does not stretch them, so the
    // dots stay 26 by 26 and gather in the middle of the row. With expansion on, a few dots would
    // spread over the whole width.
    auto& layout = row.AddComponent<engine::ui::HorizontalLayoutGroup>();
    layout.spacing = 10.0f;
    layout.childForceExpandWidth = false;
    layout.childForceExpandHeight = false;
    layout.childControlWidth = true;
    layout.childControlHeight = true;
    layout.childAlignment = TextAnchor::MiddleCenter;
    popup.pageToggleGroup = &row.AddComponent<engine::ui::ToggleGroup>();
    // The lambda captures nothing, so it can be called at any time after this function returns,
    // once for each dot wanted.
    popup.pageToggleTemplate = [](engine::SceneObject& parent) -> engine::SceneObject& {
        // The anchors can be zero because the row's layout group sets the dot's place and size
        // from the preferred values below.
        auto& dot = Stretched(parent, "PageToggle", { 0.0f, 0.0f }, { 0.0f, 0.0f }).Owner();
        auto& size = dot.AddComponent<engine::ui::LayoutElement>();
        size.preferredWidth = DotSize;
        size.preferredHeight = DotSize;
        auto& rim = dot.AddComponent<engine::ui::Image>();
        rim.sprite = Disc();
        rim.color = DotRim;
        auto& fill = Stretched(dot, "On", { 0.2f, 0.2f }, { 0.8f, 0.8f }).Owner().AddComponent<engine::ui::Image>();
        fill.sprite = Disc();
        fill.color = Accent;
        fill.raycastTarget = false;
        // Off until its page is on show: the toggle shows it from then on.
        fill.Owner().SetActive(false);
        // The dot's own image takes the taps, since the fill has its raycast target turned off. No
        // toggle group is set here; the row's group is stored separately in pageToggleGroup.
        auto& toggle = dot.AddComponent<engine::ui::Toggle>();
        toggle.graphic = &fill;
        return dot;
    };
}

}

namespace Scenes {

// Copies popup.videoPlayer when it is built, so a player set afterwards would not reach this
// surface. The buttons call the same manager methods as those on the panel, which keeps one
// playing state for both views. They take smaller shares than on the panel because the parent area
// is larger.
void BuildSellingPointFullScreen(engine::SceneObject& view, InfoPopupManager& popup)
{
    auto& screen = Panel(view, "FullScreenVideo", { 0.0f, 0.0f }, { 1.0f, 1.0f }, Ink);
    auto& surface = Stretched(screen.Owner(), "Surface", { 0.0f, 0.0f }, { 1.0f, 1.0f }).Owner();
    auto& picture = surface.AddComponent<engine::ui::RawImage>();
    picture.raycastTarget = false;
    auto& shows = surface.AddComponent<engine::VideoSurface>();
    shows.player = popup.videoPlayer;
    shows.image = &picture;
    popup.pauseVideoButtonFS = &SymbolButton(screen.Owner(), "Pause", "\u275A\u275A", { 0.03f, 0.04f }, { 0.11f, 0.16f }, popup, &InfoPopupManager::AskPauseVideo);
    popup.playVideoButtonFS = &SymbolButton(screen.Owner(), "Play", "\u25B6", { 0.03f, 0.04f }, { 0.11f, 0.16f }, popup, &InfoPopupManager::AskPlayVideo);
    popup.replayVideoButtonFS = &SymbolButton(screen.Owner(), "Replay", "\u21BB", { 0.45f, 0.42f }, { 0.55f, 0.58f }, popup, &InfoPopupManager::AskReplayVideo);
    popup.minimizeButton = &SymbolButton(screen.Owner(), "Minimize", "\u2199", { 0.89f, 0.84f }, { 0.97f, 0.96f }, popup, &InfoPopupManager::MinimizeVideo);
    // Hidden until the popup opens it; the panel covers the whole view with an opaque colour, so
    // leaving it on would hide everything behind it.
    screen.Owner().SetActive(false);
    popup.fullscreenVideo = &screen.Owner();
}

void BuildSellingPointRing(engine::SceneObject& sheet, InfoPopupManager& popup)
{
    // Both anchors lie on the same corner point, so the size delta is the ring's full size and
    // does not change with the sheet. At scales 4 and 7 the 12 units become 48 and 84.
    auto& ring = Stretched(sheet, "Ring", { 0.0f, 1.0f }, { 0.0f, 1.0f });
    ring.SetSizeDelta({ RingSize, RingSize });
    auto& image = ring.Owner().AddComponent<engine::ui::Image>();
    image.sprite = Ring(0.7f);
    image.color = Accent;
    image.raycastTarget = false;
    popup.circleOutline = &ring.Owner();
}

void BuildSellingPointSounds(engine::SceneObject& sheet, InfoPopupManager& popup)
{
    // Taking the mixer's own rate means the clips can be played without being resampled.
    const int rate = engine::AudioSystem::Of(sheet.GetWorld()).Mixer().sampleRate();
    // Opening rises from 660 to 990 Hz and closing falls from 990 to 550, so the two can be told
    // apart by ear; hovering holds one pitch and is much shorter, as it can repeat often.
    popup.openSound = &SoundOn(sheet, Chime("PopupOpen", rate, 660.0f, 990.0f, 0.18f));
    popup.closeSound = &SoundOn(sheet, Chime("PopupClose", rate, 990.0f, 550.0f, 0.18f));
    popup.hoverSound = &SoundOn(sheet, Chime("PopupHover", rate, 1500.0f, 1500.0f, 0.05f));
}

}
