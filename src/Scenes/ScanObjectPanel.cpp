/*
 * Builds the AR scan panel under the canvas and wires a ScanTrunkObject to the things it works
 * with. The component is added first and each later block fills some of its fields: templates for
 * points and lines, the scan planes in the world, then help text, buttons, popups and size texts.
 * Button presses go straight to ScanTrunkObject methods through Bind, so this code holds no scan
 * state of its own. The panel is switched off last and the component returned, so the caller can
 * activate it when a measurement is wanted.
 */
#include "Scenes/ScanObjectPanel.h"

#include "AppManagement/AppUIManager.h"
#include "BootOrganizer/MeasuringPoint.h"
#include "BootOrganizer/MeasuringSegment.h"
#include "BootOrganizer/ScanTrunkObject.h"
#include "Scenes/UiKit.h"

#include "engine/ar/ARPlaneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace Scenes {

namespace {

using namespace UiKit;
using namespace UiKit::Palette;
using engine::ui::TextAnchor;

// A size row of the end panel: its name and its centimetres.
engine::ui::Text& SizeRow(engine::SceneObject& panel, std::string name, std::string key, float bottom)
{
    // Each row is 0.2 of the panel high. The callers pass bottoms of 0.7, 0.4 and 0.1, so the rows
    // cover 0.7 to 0.9, 0.4 to 0.6 and 0.1 to 0.3 with a gap of 0.1 between them. A new row must
    // keep to that spacing or it overlaps its neighbour.
    auto& row = Stretched(panel, std::move(name), { 0.08f, bottom }, { 0.92f, bottom + 0.2f }).Owner();
    auto& title = Label(row, "Title", std::move(key), { 0.0f, 0.0f }, { 0.6f, 1.0f });
    title.color = Paper;
    title.alignment = TextAnchor::MiddleLeft;
    auto& value = Caption(row, "Value", 34.0f, Accent, TextAnchor::MiddleRight, { 0.6f, 0.0f }, { 1.0f, 1.0f });
    // A dash stands in until a size is written; the returned text is the handle for doing that.
    value.SetText("-");
    return value;
}

}

ScanTrunkObject& BuildScanObjectPanel(engine::SceneObject& canvas, AppUIManager& ui)
{
    auto& world = canvas.GetWorld();
    auto& panel = Stretched(canvas, "ScanObject", { 0.0f, 0.0f }, { 1.0f, 1.0f }).Owner();
    auto& scan = panel.AddComponent<ScanTrunkObject>();

    // The measurement: corners and aim in the accent colour, edges with their labels over this panel.
    const engine::Color ink = Accent;
    // The templates run later, after this function has returned, so they capture the colour by
    // value and the panel through an engine::Ref instead of a reference to a local.
    scan.pointTemplate = [ink](engine::World& w) -> engine::SceneObject& { return MeasuringPoint::Create(w, "MeasuringPoint", ink); };
    scan.lineTemplate = [ink, labels = engine::Ref<engine::SceneObject>(&panel)](engine::World& w) -> engine::SceneObject& {
        return MeasuringSegment::Create(w, "MeasuringSegment", ink, 0.004f, labels.Get());
    };
    // The target lives in the world and not under the panel, so hiding the panel does not hide it;
    // it needs its own switch and starts off.
    scan.targetObject = &world.CreateObject("ScanTarget");
    scan.targetObject->SetActive(false);
    // Without an XR origin, or with one that has no plane manager, planeManager and planeLayerMask
    // keep their defaults and the rest of the panel is still built.
    if (auto* origin = ui.xrOrigin.Get()) {
        if (auto* planes = origin->GetComponent<engine::ARPlaneManager>()) {
            scan.planeManager = planes;
            // A layer is an index and a mask is a set of bits: a planeLayer of 3 gives 1 << 3 = 8,
            // which selects that layer alone.
            scan.planeLayerMask = 1u << planes->planeLayer;
        }
    }
    scan.scanPlanesLayerMask = 1u << ScanTrunkObject::ScanPlaneLayer;
    // Turned so that its forward axis points up, which lays the plane flat. The two vertical
    // planes start unrotated. All three share ScanPlaneLayer, so the mask set above selects just
    // them and not the detected AR planes, as long as the two layers differ.
    scan.horizontalPlane = &ScanTrunkObject::CreateScanPlane(world, "ScanHorizontalPlane", ScanTrunkObject::ScanPlaneLayer,
        engine::Math::LookRotation(engine::Math::Up, engine::Math::Forward));
    scan.verticalPlane = &ScanTrunkObject::CreateScanPlane(world, "ScanVerticalPlane", ScanTrunkObject::ScanPlaneLayer, engine::Math::Identity());
    scan.verticalPlane2 = &ScanTrunkObject::CreateScanPlane(world, "ScanVerticalPlane2", ScanTrunkObject::ScanPlaneLayer, engine::Math::Identity());

    // The top band: what to aim at next, and how far the measuring has come.
    auto& band = Panel(panel, "Help", { 0.2f, 0.86f }, { 0.8f, 0.97f }, Sheet);
    // The band and its progress track only inform, so they let touches through to whatever lies
    // behind.
    band.raycastTarget = false;
    scan.helpTextUI = &Caption(band.Owner(), "Text", 30.0f, Paper, TextAnchor::MiddleCenter, { 0.03f, 0.3f }, { 0.97f, 1.0f });
    auto& track = Panel(band.Owner(), "Progress", { 0.05f, 0.1f }, { 0.95f, 0.22f }, Row);
    track.raycastTarget = false;
    scan.progress = &FillBar(track.Owner(), Accent);
    // The list is indexed by step: the first and last entries are empty, so the four help keys sit
    // at indices 1 to 4. Adding a step means keeping this list in line with the steps of
    // ScanTrunkObject.
    scan.stepsHelpText = { "", "[TRUNK_SCAN_STEP_1]", "[TRUNK_SCAN_STEP_2]", "[TRUNK_SCAN_STEP_3]", "[TRUNK_SCAN_STEP_4]", "" };

    auto& add = LabelledButton(panel, "Add", "[TRUNK_SCAN_ADD]", { 0.4f, 0.04f }, { 0.6f, 0.14f }, Accent, Ink);
    Bind(add, scan, &ScanTrunkObject::AddPoint);
    scan.addButton = &add;
    auto& reset = LabelledButton(panel, "Reset", "[TRUNK_SCAN_RESET]", { 0.64f, 0.04f }, { 0.8f, 0.14f }, Row, Paper);
    Bind(reset, scan, &ScanTrunkObject::Reset);
    auto& close = LabelledButton(panel, "Close", "[BUTTON_CLOSE]", { 0.84f, 0.88f }, { 0.98f, 0.97f }, Row, Paper);
    Bind(close, scan, &ScanTrunkObject::Desctivate);

    // Above the middle of the screen, where the AR hints show.
    auto& intro = Panel(panel, "Intro", { 0.28f, 0.57f }, { 0.72f, 0.84f }, Sheet);
    auto& introText = Label(intro.Owner(), "Text", "[TRUNK_SCAN_INTRO]", { 0.06f, 0.35f }, { 0.94f, 0.94f });
    introText.color = Paper;
    introText.fontSize = 30.0f;
    auto& start = LabelledButton(intro.Owner(), "Start", "[TRUNK_SCAN_START]", { 0.3f, 0.08f }, { 0.7f, 0.28f }, Accent, Ink);
    Bind(start, scan, &ScanTrunkObject::ValidIntro);
    scan.popupIntro = &intro.Owner();

    // The end: the three sizes, then validating them.
    auto& sizes = Panel(panel, "Dimensions", { 0.02f, 0.3f }, { 0.26f, 0.7f }, Sheet);
    // The sizes take no input, unlike the outro beside them, whose button has to be pressed.
    sizes.raycastTarget = false;
    scan.widthUI = &SizeRow(sizes.Owner(), "Width", "[TRUNK_SCAN_WIDTH]", 0.7f);
    scan.depthUI = &SizeRow(sizes.Owner(), "Depth", "[TRUNK_SCAN_DEPTH]", 0.4f);
    scan.heightUI = &SizeRow(sizes.Owner(), "Height", "[TRUNK_SCAN_HEIGHT]", 0.1f);
    scan.dimensionsUI = &sizes.Owner();
    auto& outro = Panel(panel, "Outro", { 0.35f, 0.18f }, { 0.65f, 0.4f }, Sheet);
    auto& outroText = Label(outro.Owner(), "Text", "[TRUNK_SCAN_OUTRO]", { 0.06f, 0.5f }, { 0.94f, 0.94f });
    outroText.color = Paper;
    outroText.fontSize = 28.0f;
    auto& validate = LabelledButton(outro.Owner(), "Validate", "[TRUNK_SCAN_VALIDATE]", { 0.25f, 0.1f }, { 0.75f, 0.42f }, Accent, Ink);
    Bind(validate, scan, &ScanTrunkObject::Validate);
    scan.validateButton = &validate;
    scan.popupOutro = &outro.Owner();

    // Switched off only once every field is set, so the component is complete by the time the
    // panel is activated.
    panel.SetActive(false);
    return scan;
}

}
