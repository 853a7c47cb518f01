/*
 * Builds the popup where a user asks for a configuration as a link, a code or a PDF, and enters a
 * code to get a configuration back. One call creates the widgets under the given view, binds the
 * buttons straight to methods of ConfiguratorLinkUI, and finally hands that component the
 * references it works with. Nothing here reacts to a tap itself. Rows are placed by fractions of a
 * 1040 by 920 sheet with y counted from the bottom, so moving one row means checking its
 * neighbours.
 */
#include "Scenes/ConfiguratorLinkPopup.h"

#include "Scenes/UiKit.h"
#include "UI/ConfiguratorLinkUI.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace Scenes {

namespace {

using namespace UiKit;
using namespace UiKit::Palette;
using engine::ui::Color;
using engine::ui::TextAnchor;

constexpr Color Warning { 0.95f, 0.45f, 0.40f, 1.0f };

}

ConfiguratorLinkUI& BuildConfiguratorLinkPopup(engine::SceneObject& view)
{
    auto& object = Stretched(view, "ConfiguratorLink", { 0.0f, 0.0f }, { 1.0f, 1.0f }).Owner();
    auto& screen = object.AddComponent<ConfiguratorLinkUI>();
    // The component sits on the stretched parent and the visible sheet is this child, so switching
    // MainUI off leaves the component's own object active.
    auto& main = Placed(object, "MainUI", { 0.5f, 0.5f }, { 0.5f, 0.5f }, { 0.0f, 0.0f }, { 1040.0f, 920.0f }).Owner();
    Panel(main, "Backdrop", { 0.0f, 0.0f }, { 1.0f, 1.0f }, Sheet);

    auto& title = Caption(main, "Title", 44.0f, Accent, TextAnchor::MiddleLeft, { 0.05f, 0.89f }, { 0.78f, 0.98f });
    ShrinkToFit(title, 44.0f, 22.0f);
    auto& close = LabelledButton(main, "Close", "[BUTTON_CLOSE]", { 0.8f, 0.895f }, { 0.96f, 0.98f }, Paper, Ink);
    Bind(close, screen, &ConfiguratorLinkUI::Cancel);
    auto& explanations = Caption(main, "Explanations", 28.0f, Paper, TextAnchor::UpperLeft, { 0.05f, 0.8f }, { 0.95f, 0.88f });
    ShrinkToFit(explanations, 28.0f, 16.0f);

    // The three requests; each one opens the popup again in its mode.
    const struct {
        const char* name;
        const char* key;
        float left;
        // A pointer to member lets one loop bind all the requests; a method listed here must take
        // no arguments and return nothing.
        void (ConfiguratorLinkUI::*ask)();
    } modes[] = {
        { "AskLink", "[CONFIGLINK_LINK]", 0.05f, &ConfiguratorLinkUI::ShowConfig },
        { "AskCode", "[CONFIGLINK_GETCODE]", 0.36f, &ConfiguratorLinkUI::ShowCode },
        { "AskPDF", "[CONFIGLINK_PDF]", 0.67f, &ConfiguratorLinkUI::ShowPDF },
    };
    for (const auto& mode : modes) {
        // Each button is 0.28 wide with a 0.03 gap: 0.05 to 0.33, 0.36 to 0.64, 0.67 to 0.95. The
        // last ends on the right margin, so a fourth would need narrower buttons.
        Bind(LabelledButton(main, mode.name, mode.key, { mode.left, 0.695f }, { mode.left + 0.28f, 0.785f }, Row, Paper), screen, mode.ask);
    }

    // Track and fill share this parent, so showing or hiding configLoadingUI affects both, while
    // the slider reference reaches the fill alone.
    auto& loading = Stretched(main, "Loading", { 0.05f, 0.64f }, { 0.95f, 0.67f }).Owner();
    Panel(loading, "Track", { 0.0f, 0.0f }, { 1.0f, 1.0f }, Row).raycastTarget = false;
    auto& bar = FillBar(loading, Accent);
    auto& status = Caption(main, "Status", 28.0f, Paper, TextAnchor::MiddleLeft, { 0.05f, 0.56f }, { 0.95f, 0.63f });
    auto& error = Label(main, "Error", "[CONFIGLINK_ERROR]", { 0.05f, 0.49f }, { 0.95f, 0.56f });
    error.color = Warning;
    error.fontSize = 28.0f;
    ShrinkToFit(error, 28.0f, 16.0f);
    // Code and price share one line and meet at 0.5; aligning them to opposite edges keeps short
    // texts apart.
    auto& code = Caption(main, "CodeText", 34.0f, Paper, TextAnchor::MiddleLeft, { 0.05f, 0.41f }, { 0.5f, 0.49f });
    auto& price = Caption(main, "PriceText", 34.0f, Paper, TextAnchor::MiddleRight, { 0.5f, 0.41f }, { 0.95f, 0.49f });

    auto& retry = LabelledButton(main, "Retry", "[BUTTON_RETRY]", { 0.05f, 0.3f }, { 0.45f, 0.39f }, Row, Paper);
    Bind(retry, screen, &ConfiguratorLinkUI::Retry);
    // Assembled from a panel, a button and a caption because letsGoTextUI needs the label itself,
    // and LabelledButton hands back only the button.
    auto& open = Panel(main, "Open", { 0.55f, 0.3f }, { 0.95f, 0.39f }, Accent);
    auto& openButton = open.Owner().AddComponent<engine::ui::Button>();
    auto& openLabel = Caption(open.Owner(), "Label", 32.0f, Ink, TextAnchor::MiddleCenter, { 0.0f, 0.0f }, { 1.0f, 1.0f });
    ShrinkToFit(openLabel, 32.0f, 16.0f);
    Bind(openButton, screen, &ConfiguratorLinkUI::GoToConfiguratorWebsite);

    // Taking a configuration back from its code.
    Panel(main, "Separator", { 0.05f, 0.285f }, { 0.95f, 0.29f }, Row).raycastTarget = false;
    auto& field = TextField(main, "CodeInput", "[CONFIGLINK_ENTERCODE]", { 0.05f, 0.18f }, { 0.6f, 0.27f });
    field.characterLimit = 32;
    auto& restore = LabelledButton(main, "Restore", "[CONFIGLINK_RESTORE]", { 0.63f, 0.18f }, { 0.95f, 0.27f }, Paper, Ink);
    Bind(restore, screen, &ConfiguratorLinkUI::RestoreFromCode);
    auto& restoreStatus = Caption(main, "RestoreStatus", 28.0f, Paper, TextAnchor::MiddleLeft, { 0.05f, 0.07f }, { 0.95f, 0.16f });
    ShrinkToFit(restoreStatus, 28.0f, 16.0f);

    screen.goToConfiguratorButton = &openButton;
    screen.retryConfiguratorButton = &retry;
    screen.configLoadingUI = &loading;
    screen.statusUI = &status;
    // The error's wording comes from its key, so the component gets the object to show or hide,
    // not the text as with the status.
    screen.errorUI = &error.Owner();
    screen.mainUI = &main;
    screen.titleUI = &title;
    screen.explanationsUI = &explanations;
    screen.letsGoTextUI = &openLabel;
    screen.slider = &bar;
    screen.codeUI = &code;
    screen.priceUI = &price;
    screen.codeInput = &field;
    screen.restoreStatusUI = &restoreStatus;
    return screen;
}

}
