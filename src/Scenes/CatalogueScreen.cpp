#include "Scenes/CatalogueScreen.h"

#include "Scenes/UiKit.h"
#include "UI/CarIconUI.h"
#include "UI/ChooseCarUI.h"
#include "UI/ChooseVersionUI.h"
#include "UI/DownloaderInfo.h"
#include "UI/UpdateUI.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollSnap.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace Scenes {

namespace {

using namespace UiKit;
using engine::ui::Color;
using engine::ui::RectTransform;

constexpr Color Card { 0.97f, 0.97f, 0.98f, 1.0f };
constexpr Color ConceptCard { 0.12f, 0.13f, 0.16f, 1.0f };
constexpr Color Ink { 0.08f, 0.08f, 0.10f, 1.0f };
constexpr Color Muted { 0.35f, 0.36f, 0.40f, 1.0f };
constexpr Color Accent { 0.93f, 0.71f, 0.20f, 1.0f };
// The accent darkened until it reads on the light card (the bright accent
// itself gives text under 2:1 there).
constexpr Color AccentInk { 0.50f, 0.33f, 0.02f, 1.0f };
constexpr Color Track { 0.85f, 0.86f, 0.88f, 1.0f };

// Text sizes in canvas units. The chooser shows the card at 0.8 and a phone
// in portrait draws the canvas at about 0.55, so the smallest of them still
// draws 14 pixels or more there.
constexpr float SmallText = 32.0f;
constexpr float CaptionText = 36.0f;
constexpr float NameText = 46.0f;

constexpr engine::Vec2 CardSize { 520.0f, 760.0f };

// A download's progress bar with its text above it; hidden until a download shows it.
DownloaderInfo& ProgressBar(engine::SceneObject& parent, std::string name, engine::Vec2 anchorMin, engine::Vec2 anchorMax, float textSize)
{
    auto& bar = Stretched(parent, std::move(name), anchorMin, anchorMax);
    auto& track = bar.Owner().AddComponent<engine::ui::Image>();
    track.color = Track;
    track.raycastTarget = false;
    auto& info = bar.Owner().AddComponent<DownloaderInfo>();
    info.slider = &FillBar(bar.Owner(), Ink);
    info.textUI = &Caption(bar.Owner(), "Text", textSize, Muted, engine::ui::TextAnchor::MiddleCenter, { 0.0f, 1.0f }, { 1.0f, 2.6f });
    bar.Owner().SetActive(false);
    return info;
}

// One car card: the car's picture, its name and punch line, and the action
// area at the bottom with its seven captions and the download's progress bar.
// The whole card takes the tap.
engine::SceneObject& CarCard(engine::SceneObject& parent)
{
    auto& rect = RectTransform::Create(parent, "Card" + std::to_string(parent.ChildCount()));
    rect.SetSizeDelta(CardSize);
    auto& object = rect.Owner();
    auto& background = object.AddComponent<engine::ui::Image>();
    background.color = Card;
    auto& button = object.AddComponent<engine::ui::Button>();
    auto& card = object.AddComponent<CarIconUI>();
    card.bgImgUI = &background;
    card.bgImgNormalColor = Card;
    card.bgImgConceptColor = ConceptCard;
    card.bgTxtNormalColor = Ink;
    card.bgTxtConceptColor = Color { 1.0f, 1.0f, 1.0f, 1.0f };
    card.mainButton = &button;
    card.button = &button;
    button.onClick.Add(&card, [c = engine::Ref<CarIconUI>(&card)] {
        if (auto* icon = c.Get()) {
            icon->Click();
        }
    });

    auto& panel = Stretched(object, "Panel", { 0.0f, 0.0f }, { 1.0f, 1.0f });
    card.panel = &panel.Owner();
    auto& picture = Stretched(panel.Owner(), "CarImage", { 0.04f, 0.5f }, { 0.96f, 0.92f }).Owner().AddComponent<engine::ui::Image>();
    picture.raycastTarget = false;
    picture.preserveAspect = true;
    card.carImgUI = &picture;
    card.carNameUI = &Caption(panel.Owner(), "Name", NameText, Ink, engine::ui::TextAnchor::MiddleCenter, { 0.05f, 0.38f }, { 0.95f, 0.48f });
    card.carDefintionUI = &Caption(panel.Owner(), "Definition", SmallText, Muted, engine::ui::TextAnchor::UpperCenter, { 0.08f, 0.23f }, { 0.92f, 0.37f });
    // Above the picture, so that it always stands on the card's own colour.
    card.labelText = &Caption(panel.Owner(), "NewTag", SmallText, AccentInk, engine::ui::TextAnchor::MiddleLeft, { 0.06f, 0.925f }, { 0.6f, 0.99f });

    auto& area = Panel(panel.Owner(), "Area", { 0.1f, 0.04f }, { 0.9f, 0.15f }, Accent);
    area.raycastTarget = false;
    card.downloadAreaImgUI = &area;
    card.downloadAreaColorNormal = Accent;
    card.downloadAreaColorConcept = Accent;
    auto caption = [&](std::string name, engine::Ref<engine::SceneObject>& holder, engine::Ref<engine::ui::Text>& text) {
        auto& o = Stretched(area.Owner(), std::move(name), { 0.0f, 0.0f }, { 1.0f, 1.0f });
        holder = &o.Owner();
        text = &Caption(o.Owner(), "Label", CaptionText, Ink, engine::ui::TextAnchor::MiddleCenter, { 0.0f, 0.0f }, { 1.0f, 1.0f });
    };
    caption("Download", card.downloadUI, card.downloadText);
    caption("Downloading", card.downloadingUI, card.downloadingText);
    caption("Update", card.updateUI, card.updateText);
    caption("Waiting", card.waitingConfigurationUI, card.waitingConfigurationText);
    caption("Loading", card.displayUI, card.displayText);
    caption("Open", card.openUI, card.openText);
    caption("Downloaded", card.downloadedUI, card.downloadedText);

    auto& info = ProgressBar(panel.Owner(), "Progress", { 0.1f, 0.16f }, { 0.9f, 0.19f }, SmallText);
    info.mask = &picture;
    card.downloadInfo = &info;
    return object;
}

}

ChooseVersionUI& BuildVersionChooser(engine::SceneObject& canvas, ChooseCarUI& catalogue)
{
    auto& screen = Stretched(canvas, "ChooseVersionUI", { 0.0f, 0.0f }, { 1.0f, 1.0f });
    auto& chooser = screen.Owner().AddComponent<ChooseVersionUI>();
    chooser.chooseCarUI = &catalogue;
    auto& content = Stretched(screen.Owner(), "MainUI", { 0.0f, 0.0f }, { 1.0f, 1.0f });
    chooser.mainUI = &content.Owner();
    chooser.canvasGroup = &content.Owner().AddComponent<engine::ui::CanvasGroup>();
    chooser.carNameUI = &Caption(content.Owner(), "CarName", 52.0f, Ink, engine::ui::TextAnchor::MiddleCenter, { 0.1f, 0.86f }, { 0.9f, 0.97f });
    chooser.versionNameUI = &Caption(content.Owner(), "VersionName", 34.0f, Ink, engine::ui::TextAnchor::MiddleCenter, { 0.1f, 0.78f }, { 0.9f, 0.86f });
    auto& picture = Stretched(content.Owner(), "CarImage", { 0.3f, 0.2f }, { 0.7f, 0.75f }).Owner().AddComponent<engine::ui::Image>();
    picture.raycastTarget = false;
    picture.preserveAspect = true;
    chooser.carImage = &picture;

    // The chosen version's card, which downloads a version that is not on the device yet.
    auto& slot = RectTransform::Create(content.Owner(), "Card");
    slot.SetAnchors({ 0.5f, 0.45f }, { 0.5f, 0.45f });
    slot.SetSizeDelta(CardSize);
    slot.Owner().GetTransform().SetLocalScale(engine::Vec3 { 0.8f });
    auto& card = *CarCard(slot.Owner()).GetComponent<CarIconUI>();
    card.GetComponent<RectTransform>()->SetAnchors({ 0.5f, 0.5f }, { 0.5f, 0.5f });
    card.canDownloadNotConfigurableCar = true;
    chooser.carIcon = &card;

    auto& previous = LabelledButton(content.Owner(), "Previous", "[BUTTON_PREVIOUS]", { 0.12f, 0.42f }, { 0.24f, 0.52f }, Card, Ink);
    auto& next = LabelledButton(content.Owner(), "Next", "[BUTTON_NEXT]", { 0.76f, 0.42f }, { 0.88f, 0.52f }, Card, Ink);
    auto& validate = LabelledButton(content.Owner(), "Validate", "[BUTTON_VALIDATE]", { 0.38f, 0.03f }, { 0.62f, 0.11f }, Accent, Ink);
    Bind(previous, chooser, &ChooseVersionUI::PreviousVersion);
    Bind(next, chooser, &ChooseVersionUI::NextVersion);
    Bind(validate, chooser, &ChooseVersionUI::Validate);
    chooser.validateButton = &validate;
    chooser.previousButton = &previous.Owner();
    chooser.nextButton = &next.Owner();
    return chooser;
}

ChooseCarUI& BuildCatalogue(engine::SceneObject& canvas, engine::SceneObject* waitingCatalog)
{
    auto& screen = Stretched(canvas, "ChooseCarUI", { 0.0f, 0.0f }, { 1.0f, 1.0f });
    auto& catalogue = screen.Owner().AddComponent<ChooseCarUI>();
    auto& content = Stretched(screen.Owner(), "MainUI", { 0.0f, 0.0f }, { 1.0f, 1.0f });
    catalogue.mainUI = &content.Owner();
    catalogue.canvasGroup = &content.Owner().AddComponent<engine::ui::CanvasGroup>();

    // The cards sit in a horizontal list that snaps one card to the centre.
    auto& view = Stretched(content.Owner(), "List", { 0.0f, 0.1f }, { 1.0f, 0.92f });
    view.Owner().AddComponent<engine::ui::Image>().color = Color { 0.0f, 0.0f, 0.0f, 0.0f };
    auto& cards = RectTransform::Create(view.Owner(), "Cards");
    cards.SetAnchors({ 0.5f, 0.5f }, { 0.5f, 0.5f });
    cards.SetSizeDelta(CardSize);
    auto& snap = view.Owner().AddComponent<engine::ui::ScrollSnap>();
    snap.content = &cards;
    snap.spacing = 48.0f;
    catalogue.scroll = &snap;
    catalogue.listParent = &cards.Owner();
    catalogue.carIconTemplate = CarCard;

    auto& update = Panel(content.Owner(), "UpdateApp", { 0.3f, 0.93f }, { 0.7f, 0.99f }, Accent);
    Label(update.Owner(), "Text", "[UPDATE_APP_AVAILABLE]", { 0.0f, 0.0f }, { 1.0f, 1.0f }).color = Ink;
    // A tap sends the user to the store for the newer version.
    Bind(update.Owner().AddComponent<engine::ui::Button>(), update.Owner().AddComponent<UpdateUI>(), &UpdateUI::UpdateLink);
    catalogue.updateAppUI = &update.Owner();
    update.Owner().SetActive(false);
    catalogue.waitingCatalogUI = waitingCatalog;

    // The settings, at the top beside the headset icon; the showroom binds it.
    auto& settings = LabelledButton(content.Owner(), "Settings", "[TOPMENU_PARAMETERS]", { 0.75f, 0.915f }, { 0.92f, 0.99f }, Ink, Card);
    catalogue.settingsButton = &settings;

    // The progress of a download whose version chooser was closed under it.
    auto& strip = ProgressBar(content.Owner(), "Download", { 0.3f, 0.02f }, { 0.7f, 0.045f }, 28.0f);
    // Over the bare backdrop rather than a card: the darker ink keeps it legible.
    strip.textUI->color = Ink;
    catalogue.downloadInfo = &strip;
    return catalogue;
}

}
