#include "Scenes/SellingPointPopupParts.h"

#include "Scenes/UiKit.h"
#include "UI/InfoPopupManager.h"

#include "engine/core/SceneObject.h"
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

namespace Scenes {

namespace {

using namespace UiKit;
using namespace UiKit::Palette;
using engine::ui::Color;
using engine::ui::TextAnchor;

constexpr Color Veil { 0.0f, 0.0f, 0.0f, 0.55f };
constexpr Color DotRim { 0.55f, 0.56f, 0.60f, 1.0f };
constexpr float DotSize = 26.0f;

// The controls speak in symbols, the same in every language.
engine::SceneObject& SymbolButton(engine::SceneObject& parent, std::string name, const char* symbol, engine::Vec2 anchorMin, engine::Vec2 anchorMax,
    InfoPopupManager& popup, void (InfoPopupManager::*operation)())
{
    auto& image = Panel(parent, std::move(name), anchorMin, anchorMax, Veil);
    auto& button = image.Owner().AddComponent<engine::ui::Button>();
    Caption(image.Owner(), "Symbol", 34.0f, Paper, TextAnchor::MiddleCenter, { 0.0f, 0.0f }, { 1.0f, 1.0f }).SetText(symbol);
    Bind(button, popup, operation);
    return image.Owner();
}

}

void BuildSellingPointVideo(engine::SceneObject& content, InfoPopupManager& popup, engine::Vec2 anchorMin, engine::Vec2 anchorMax)
{
    auto& player = popup.Owner().AddComponent<engine::VideoPlayer>();
    popup.videoPlayer = &player;

    // The launch button marks the picture as a video's still.
    const engine::Vec2 middle = (anchorMin + anchorMax) * 0.5f;
    const engine::Vec2 half { (anchorMax.x - anchorMin.x) * 0.16f, (anchorMax.y - anchorMin.y) * 0.2f };
    auto& launch = SymbolButton(content, "LaunchVideo", "\u25B6", middle - half, middle + half, popup, &InfoPopupManager::AskReplayVideo);
    launch.GetComponent<engine::ui::Image>()->color = Color { Accent.x, Accent.y, Accent.z, 0.9f };
    launch.SetActive(false);
    popup.launchVideoButton = &launch;

    auto& panel = Panel(content, "VideoPanel", anchorMin, anchorMax, Ink);
    auto& surface = Stretched(panel.Owner(), "Surface", { 0.0f, 0.0f }, { 1.0f, 1.0f }).Owner();
    auto& picture = surface.AddComponent<engine::ui::RawImage>();
    picture.raycastTarget = false;
    auto& shows = surface.AddComponent<engine::VideoSurface>();
    shows.player = &player;
    shows.image = &picture;
    popup.pauseVideoButton = &SymbolButton(panel.Owner(), "Pause", "\u275A\u275A", { 0.03f, 0.04f }, { 0.23f, 0.3f }, popup, &InfoPopupManager::AskPauseVideo);
    popup.playVideoButton = &SymbolButton(panel.Owner(), "Play", "\u25B6", { 0.03f, 0.04f }, { 0.23f, 0.3f }, popup, &InfoPopupManager::AskPlayVideo);
    popup.stopVideoButton = &SymbolButton(panel.Owner(), "Stop", "\u25A0", { 0.26f, 0.04f }, { 0.46f, 0.3f }, popup, &InfoPopupManager::AskStopVideo);
    popup.replayVideoButton = &SymbolButton(panel.Owner(), "Replay", "\u21BB", { 0.38f, 0.35f }, { 0.62f, 0.65f }, popup, &InfoPopupManager::AskReplayVideo);
    panel.Owner().SetActive(false);
    popup.videoPanel = &panel.Owner();
}

void BuildSellingPointPages(engine::SceneObject& sheet, InfoPopupManager& popup, engine::Vec2 anchorMin, engine::Vec2 anchorMax)
{
    auto& row = Stretched(sheet, "Pages", anchorMin, anchorMax).Owner();
    auto& layout = row.AddComponent<engine::ui::HorizontalLayoutGroup>();
    layout.spacing = 10.0f;
    layout.childForceExpandWidth = false;
    layout.childForceExpandHeight = false;
    layout.childControlWidth = true;
    layout.childControlHeight = true;
    layout.childAlignment = TextAnchor::MiddleCenter;
    popup.pageToggleGroup = &row.AddComponent<engine::ui::ToggleGroup>();
    popup.pageToggleTemplate = [](engine::SceneObject& parent) -> engine::SceneObject& {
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
        auto& toggle = dot.AddComponent<engine::ui::Toggle>();
        toggle.graphic = &fill;
        return dot;
    };
}

}
