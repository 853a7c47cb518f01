/*
 * Builds the share panel and the hidden set-up that turns a car into a poster picture. The visible
 * part is a small panel with snapshot, poster, PDF and close buttons, all bound to one ShareUI.
 * Besides that, a world-space page and two cameras are created as objects of the scene: one camera
 * frames the page, the other sees the car without the floor and AR planes. The page, both cameras
 * and the templates for its text lines are handed to ShareUI through its fields, and the page and
 * cameras stay off until it uses them.
 */
#include "Scenes/SharePanel.h"

#include "AppManagement/AppUIManager.h"
#include "Scenes/UiKit.h"
#include "UI/ShareUI.h"

#include "engine/ar/ARPlaneManager.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/VerticalLayoutGroup.h"

namespace Scenes {

namespace {

using namespace UiKit;
using namespace UiKit::Palette;
using engine::Vec2;
using engine::ui::Color;
using engine::ui::RectTransform;
using engine::ui::TextAnchor;

// The studio floor's layer: the car camera leaves it out, so the car's
// render holds the car alone. Apart from the hotspots' and markers' layers,
// which belong to the car and its views.
constexpr int StudioFloorLayer = 11;

// Where the poster page hangs, far below the studio, out of every other camera's view.
constexpr engine::Vec3 PageCentre { 0.0f, -5000.0f, 0.0f };

// The poster's own colours: a white sheet, dark ink, the brand's accent.
constexpr Color PageWhite { 1.0f, 1.0f, 1.0f, 1.0f };
constexpr Color PageBand { 0.08f, 0.09f, 0.11f, 1.0f };
constexpr Color PageStage { 0.93f, 0.94f, 0.95f, 1.0f };
constexpr Color PageInk { 0.10f, 0.11f, 0.13f, 1.0f };
constexpr Color PageGrey { 0.42f, 0.44f, 0.48f, 1.0f };
constexpr Color LineEven { 0.965f, 0.968f, 0.975f, 1.0f };
constexpr Color LineOdd { 1.0f, 1.0f, 1.0f, 1.0f };

// The page is laid out from these heights: the stage starts where the header ends, and the specs
// start below both, so changing one moves what follows.
constexpr float PageMargin = 80.0f;
constexpr float HeaderHeight = 330.0f;
constexpr float StageHeight = 560.0f;

// Caption with its raycast target off, since nothing on the poster is there to be touched.
engine::ui::Text& PageText(engine::SceneObject& parent, std::string name, float size, Color color, TextAnchor anchor, Vec2 anchorMin, Vec2 anchorMax)
{
    auto& text = Caption(parent, std::move(name), size, color, anchor, anchorMin, anchorMax);
    text.raycastTarget = false;
    return text;
}

// A poster group: its title over an accent rule, then its lines.
engine::SceneObject& SpecGroup(engine::SceneObject& parent)
{
    // Made anew for each group. With a page 1350 wide and margins of 80, the width is 1350 - 160 =
    // 1190. The pivot is at the top, so a group that is made taller grows downwards and its title
    // stays in place.
    auto& rect = RectTransform::Create(parent, "SpecGroup");
    rect.SetPivot({ 0.5f, 1.0f });
    rect.SetSizeDelta({ ShareUI::PageWidth - 2.0f * PageMargin, 80.0f });
    auto& object = rect.Owner();
    auto& group = object.AddComponent<SpecGroupUI>();
    // Both anchors are on the top edge, so the title keeps its 66 units however tall the group
    // becomes.
    auto& title = Stretched(object, "Title", { 0.0f, 1.0f }, { 1.0f, 1.0f });
    title.SetPivot({ 0.5f, 1.0f });
    title.SetSizeDelta({ 0.0f, 66.0f });
    auto& text = PageText(title.Owner(), "Text", 36.0f, PageInk, TextAnchor::MiddleLeft, { 0.0f, 0.0f }, { 1.0f, 1.0f });
    text.enableWordWrapping = false;
    // The anchors give the rule 18% of the title's width, about 214 of 1190 units, but no height;
    // the size delta adds the 4 units that make it visible.
    auto& rule = Panel(title.Owner(), "Rule", { 0.0f, 0.0f }, { 0.18f, 0.0f }, Accent);
    rule.GetComponent<RectTransform>()->SetSizeDelta({ 0.0f, 4.0f });
    rule.raycastTarget = false;
    auto& lines = Stretched(object, "Lines", { 0.0f, 0.0f }, { 1.0f, 1.0f });
    // Leaves the top 80 units to the title and its rule and takes all that remains of the group.
    // The initial height of 80 thus has no room for lines: five lines of 46 need a group of 80 + 5
    // * 46 = 310.
    lines.SetOffsetMax({ 0.0f, -80.0f });
    auto& column = lines.Owner().AddComponent<engine::ui::VerticalLayoutGroup>();
    column.childControlWidth = true;
    // Lines keep the height set in SpecLine and are only made as wide as the group; stretching
    // them would space a short group's bands unevenly.
    column.childControlHeight = false;
    column.childForceExpandWidth = true;
    column.childForceExpandHeight = false;
    column.childAlignment = TextAnchor::UpperLeft;
    group.specGroupTitle = &text;
    group.linesParent = &lines.Owner();
    return object;
}

// A poster line: a band of the line's colour with its text.
engine::SceneObject& SpecLine(engine::SceneObject& parent)
{
    // Its height of 46 counts, as the column above does not control it; the width here is replaced
    // by the column's.
    auto& rect = RectTransform::Create(parent, "SpecLine");
    rect.SetSizeDelta({ ShareUI::PageWidth - 2.0f * PageMargin, 46.0f });
    auto& object = rect.Owner();
    auto& bg = object.AddComponent<engine::ui::Image>();
    bg.raycastTarget = false;
    auto& line = object.AddComponent<SpecLineUI>();
    // The line component gets the image and both colours, so the banding can be chosen once a
    // line's position is known.
    line.bgUI = &bg;
    line.evenColor = LineEven;
    line.oddColor = LineOdd;
    auto& text = PageText(object, "Text", 28.0f, PageInk, TextAnchor::MiddleLeft, { 0.0f, 0.0f }, { 1.0f, 1.0f });
    // The text is inset by 20 units on both sides while the band behind it runs the full width.
    text.GetComponent<RectTransform>()->SetOffsetMin({ 20.0f, 0.0f });
    text.GetComponent<RectTransform>()->SetOffsetMax({ -20.0f, 0.0f });
    text.enableWordWrapping = false;
    // With wrapping off, a long text shrinks from 28 down to 18 to stay on its one line, because a
    // second line would not fit in 46 units.
    ShrinkToFit(text, 28.0f, 18.0f);
    line.text = &text;
    return object;
}

// The page, 1350 x 1920 world units, one unit a pixel of the poster: a dark
// band with the brand, the car's name and definition; the car on a light
// stage; the groups of lines; a footer.
void BuildPosterPage(engine::Scene& scene, ShareUI& share)
{
    // Created as an object of the scene, not under the share panel, so its layout and its place in
    // the world do not follow the panel's canvas.
    auto& pageObject = scene.Create("PosterPage");
    pageObject.GetTransform().SetPosition(PageCentre);
    auto& page = pageObject.AddComponent<RectTransform>();
    page.SetSizeDelta({ static_cast<float>(ShareUI::PageWidth), static_cast<float>(ShareUI::PageHeight) });
    page.SetPivot({ 0.5f, 0.5f });
    auto& canvas = pageObject.AddComponent<engine::ui::Canvas>();
    canvas.renderMode = engine::ui::RenderMode::WorldSpace;
    // The page is a canvas like any other to the input system, so the whole group is kept from
    // catching touches.
    pageObject.AddComponent<engine::ui::CanvasGroup>().blocksRaycasts = false;
    Panel(pageObject, "Sheet", { 0.0f, 0.0f }, { 1.0f, 1.0f }, PageWhite).raycastTarget = false;

    // Hung from the page's top edge: the anchors stretch it across the width, and the pivot at the
    // top makes the 330 units extend downwards.
    auto& band = Stretched(pageObject, "Header", { 0.0f, 1.0f }, { 1.0f, 1.0f });
    band.SetPivot({ 0.5f, 1.0f });
    band.SetSizeDelta({ 0.0f, HeaderHeight });
    band.Owner().AddComponent<engine::ui::Image>().color = PageBand;
    // The insets leave 1190 units across and 330 - 40 - 44 = 246 up and down. The shares of the
    // texts below refer to this inner area and not to the dark band.
    auto& inner = Stretched(band.Owner(), "Inner", { 0.0f, 0.0f }, { 1.0f, 1.0f });
    inner.SetOffsetMin({ PageMargin, 40.0f });
    inner.SetOffsetMax({ -PageMargin, -44.0f });
    auto& brand = PageText(inner.Owner(), "Brand", 34.0f, Accent, TextAnchor::UpperLeft, { 0.0f, 0.72f }, { 0.6f, 1.0f });
    brand.SetText("VORDI");
    brand.characterSpacing = 12.0f;
    auto& sheetTitle = Label(inner.Owner(), "SheetTitle", "[SHARE_POSTER]", { 0.5f, 0.72f }, { 1.0f, 1.0f });
    sheetTitle.fontSize = 28.0f;
    sheetTitle.color = Color { 0.75f, 0.76f, 0.80f, 1.0f };
    sheetTitle.alignment = TextAnchor::UpperRight;
    sheetTitle.raycastTarget = false;
    // The car's name may be of any length, so it shrinks from 84 to 48 and stays on one line; its
    // share of 0.42 of the inner height is about 103 units.
    auto& title = PageText(inner.Owner(), "CarTitle", 84.0f, PageWhite, TextAnchor::MiddleLeft, { 0.0f, 0.3f }, { 1.0f, 0.72f });
    ShrinkToFit(title, 84.0f, 48.0f);
    title.enableWordWrapping = false;
    auto& definition = PageText(inner.Owner(), "CarDefinition", 34.0f, Color { 0.78f, 0.79f, 0.83f, 1.0f }, TextAnchor::UpperLeft, { 0.0f, 0.0f },
        { 1.0f, 0.3f });
    ShrinkToFit(definition, 34.0f, 22.0f);

    auto& stage = Stretched(pageObject, "Stage", { 0.0f, 1.0f }, { 1.0f, 1.0f });
    stage.SetPivot({ 0.5f, 1.0f });
    stage.SetSizeDelta({ 0.0f, StageHeight });
    // Placed directly under the header: it covers 330 to 890 units from the top of the page.
    stage.SetAnchoredPosition({ 0.0f, -HeaderHeight });
    stage.Owner().AddComponent<engine::ui::Image>().color = PageStage;
    auto& picture = Stretched(stage.Owner(), "CarPicture", { 0.0f, 0.0f }, { 1.0f, 1.0f });
    picture.SetOffsetMin({ PageMargin, 40.0f });
    picture.SetOffsetMax({ -PageMargin, -40.0f });
    // The picture may take up to 1190 by 480 units. Keeping its aspect means a car image of
    // another shape is fitted inside and not distorted.
    auto& carImage = picture.Owner().AddComponent<engine::ui::Image>();
    carImage.preserveAspect = true;
    carImage.raycastTarget = false;

    auto& specs = Stretched(pageObject, "Specs", { 0.0f, 0.0f }, { 1.0f, 1.0f });
    // The bottom inset of 140 clears the footer. The top inset is 330 + 560 + 56 = 946, so 1920 -
    // 946 - 140 = 834 units are left for the groups.
    specs.SetOffsetMin({ PageMargin, 140.0f });
    specs.SetOffsetMax({ -PageMargin, -(HeaderHeight + StageHeight + 56.0f) });
    auto& column = specs.Owner().AddComponent<engine::ui::VerticalLayoutGroup>();
    column.spacing = 20.0f;
    column.childControlWidth = true;
    // Each group keeps its own height, which depends on its number of lines; the column only sets
    // the width and stacks them 20 units apart.
    column.childControlHeight = false;
    column.childForceExpandWidth = true;
    column.childForceExpandHeight = false;
    column.childAlignment = TextAnchor::UpperLeft;

    // Grows upwards from the bottom edge: raised by 20 and 100 high, it ends at 120, which leaves
    // 20 units to the specs above. The negative width takes one margin off each side of the
    // stretched rect.
    auto& footer = Stretched(pageObject, "Footer", { 0.0f, 0.0f }, { 1.0f, 0.0f });
    footer.SetPivot({ 0.5f, 0.0f });
    footer.SetSizeDelta({ -2.0f * PageMargin, 100.0f });
    footer.SetAnchoredPosition({ 0.0f, 20.0f });
    auto& rule = Panel(footer.Owner(), "Rule", { 0.0f, 1.0f }, { 1.0f, 1.0f }, Color { 0.85f, 0.86f, 0.88f, 1.0f });
    rule.GetComponent<RectTransform>()->SetSizeDelta({ 0.0f, 2.0f });
    auto& note = Label(footer.Owner(), "Note", "[SPECS_FOOTER]", { 0.0f, 0.0f }, { 1.0f, 1.0f });
    note.fontSize = 24.0f;
    note.color = PageGrey;
    note.alignment = TextAnchor::MiddleLeft;
    note.raycastTarget = false;

    // The page's camera frames the page exactly: half its height above and below.
    auto& eye = scene.Create("PosterPageCamera");
    // Set back 10 units from the page, which falls between the near plane at 1 and the far plane
    // at 20. Moving the camera means checking those two as well.
    eye.GetTransform().SetPosition(PageCentre - engine::Vec3(0.0f, 0.0f, 10.0f));
    auto& camera = eye.AddComponent<engine::Camera>();
    camera.orthographic = true;
    // An orthographic size is half the visible height: 960 for 1920 units. The width follows from
    // the target's aspect, so only a target of 1350 to 1920 shows the page edge to edge.
    camera.orthographicSize = 0.5f * ShareUI::PageHeight;
    camera.nearClipPlane = 1.0f;
    camera.farClipPlane = 20.0f;
    camera.clearFlags = engine::CameraClearFlags::SolidColor;
    camera.backgroundColor = PageWhite;
    // No layer is drawn by this camera, so scene objects cannot get into the poster; the page
    // reaches it through the canvas, which names it as its world camera.
    camera.cullingMask = 0;
    canvas.worldCamera = &camera;
    // Off until a poster is made, whenever the panel takes its creation step.
    camera.SetEnabled(false);
    pageObject.SetActive(false);

    // ShareUI fills the page through these pointers: the texts, the car's image and the parent for
    // the groups. The two templates are plain functions, to be called for each group and each
    // line.
    share.uiScreenshot = &pageObject;
    share.screenUICam = &camera;
    share.carTitleScreen = &title;
    share.carDefinitionScreen = &definition;
    share.screenshotCarImage = &carImage;
    share.specsGroupUIParent = &specs.Owner();
    share.specGroupTemplate = SpecGroup;
    share.specLineTemplate = SpecLine;
}

// Sees the car alone: every layer but the studio floor's and the AR planes'.
void BuildCarCamera(engine::Scene& scene, ShareUI& share, engine::SceneObject* studioFloor, const engine::ARPlaneManager* planes)
{
    // The floor may be null, and then no object is moved; the camera below leaves the layer out
    // all the same. The move lasts, so any other camera that should show the floor has to include
    // layer 11.
    if (studioFloor) {
        studioFloor->SetLayer(StudioFloorLayer);
    }
    // Collects the layers to leave out, one bit each: layer 11 is 1 << 11 = 2048. The plane layer
    // joins only when there is a plane manager.
    unsigned hidden = 1u << StudioFloorLayer;
    if (planes) {
        hidden |= 1u << planes->planeLayer;
    }
    auto& eye = scene.Create("PosterCarCamera");
    auto& camera = eye.AddComponent<engine::Camera>();
    // Wide enough for a whole car seen from its three-quarter point; the crop trims the rest.
    camera.fieldOfView = 50.0f;
    camera.nearClipPlane = 0.01f;
    camera.farClipPlane = 100.0f;
    camera.clearFlags = engine::CameraClearFlags::SolidColor;
    // Cleared to zero alpha, so the area around the car can stay see-through and let the poster's
    // light stage show behind it.
    camera.backgroundColor = { 0.0f, 0.0f, 0.0f, 0.0f };
    // The inverse of the hidden bits: every other layer is drawn, including any added later, so a
    // new layer that should stay off the poster must be added to the hidden ones.
    camera.cullingMask = ~hidden;
    camera.SetEnabled(false);
    share.screenCarCam = &camera;
}

}

// Takes the floor and the plane manager from the app's UI manager and passes them on. A missing XR
// origin gives a null plane manager, which the other overload accepts.
ShareUI& BuildSharePanel(engine::SceneObject& view, AppUIManager& ui)
{
    return BuildSharePanel(view, ui.studioBackdropCanvas.Get(), ui.xrOrigin ? ui.xrOrigin->GetComponent<engine::ARPlaneManager>() : nullptr);
}

// Does the building, given only what it needs, so it can be used without an AppUIManager. Both
// pointers may be null; each one only affects what the car camera leaves out.
ShareUI& BuildSharePanel(engine::SceneObject& view, engine::SceneObject* studioFloor, const engine::ARPlaneManager* planes)
{
    auto& rect = Placed(view, "SharePanel", { 1.0f, 0.5f }, { 1.0f, 0.5f }, { -24.0f, 40.0f }, { 620.0f, 300.0f });
    auto& object = rect.Owner();
    auto& group = object.AddComponent<engine::ui::CanvasGroup>();
    // What the user sees sits one level below the object that carries ShareUI and the canvas
    // group, so the content can be hidden while the component's own object stays active.
    auto& content = Stretched(object, "MainUI", { 0.0f, 0.0f }, { 1.0f, 1.0f });
    Panel(content.Owner(), "Backdrop", { 0.0f, 0.0f }, { 1.0f, 1.0f }, Sheet);
    auto& heading = Label(content.Owner(), "Heading", "[RADIAL_SHARE]", { 0.05f, 0.74f }, { 0.7f, 0.96f });
    heading.color = Paper;
    heading.alignment = TextAnchor::MiddleLeft;
    auto& close = LabelledButton(content.Owner(), "Close", "[BUTTON_CLOSE]", { 0.7f, 0.76f }, { 0.96f, 0.95f }, Paper, Ink);

    auto& buttons = Stretched(content.Owner(), "Buttons", { 0.03f, 0.08f }, { 0.97f, 0.68f });
    // The row centres its buttons without stretching them. Three of 170 take 510 of the roughly
    // 583 units available, so a fourth of that size would not fit.
    auto& row = buttons.Owner().AddComponent<engine::ui::HorizontalLayoutGroup>();
    row.childForceExpandWidth = false;
    row.childForceExpandHeight = false;
    row.childAlignment = TextAnchor::MiddleCenter;
    // Builds one button of the row. Its label starts at 28 and may shrink to 16, since translated
    // texts differ in length and the plate is only 170 wide.
    auto button = [&](const char* name, const char* key, Color fill, Color ink) -> engine::ui::Button& {
        auto& plate = RectTransform::Create(buttons.Owner(), name);
        plate.SetSizeDelta({ 170.0f, 140.0f });
        plate.Owner().AddComponent<engine::ui::Image>().color = fill;
        auto& b = plate.Owner().AddComponent<engine::ui::Button>();
        auto& label = Label(plate.Owner(), "Label", key, { 0.05f, 0.0f }, { 0.95f, 1.0f });
        label.color = ink;
        label.fontSize = 28.0f;
        ShrinkToFit(label, 28.0f, 16.0f);
        return b;
    };
    auto& snapshot = button("Snapshot", "[SHARE_SNAPSHOT]", Accent, Ink);
    auto& poster = button("Poster", "[SHARE_POSTER]", Row, Paper);
    auto& pdf = button("Pdf", "[SHARE_PDF]", Row, Paper);

    auto& share = object.AddComponent<ShareUI>();
    share.mainUI = &content.Owner();
    share.mainCanvasGroup = &group;
    share.mainButtonsLayout = &row;
    // Only the PDF button is handed over as an object, so ShareUI can show or hide it apart from
    // the others.
    share.pdfButton = &pdf.Owner();
    // Looks for a canvas on the view's direct parent only and then takes its root, so the whole
    // interface can be kept out of the picture. With no parent, or no canvas on it, the list gets
    // no entry here.
    if (auto* canvas = view.Parent() ? view.Parent()->GetComponent<engine::ui::Canvas>() : nullptr) {
        share.canvasesToHideOnShare.push_back(&canvas->RootCanvas());
    }
    Bind(snapshot, share, &ShareUI::Snapshot);
    Bind(poster, share, &ShareUI::SnapshotSpecs);
    Bind(pdf, share, &ShareUI::SpecsPdf);
    Bind(close, share, &ShareUI::Hide);

    // Comes after ShareUI is added, because both helpers write into it. They get the scene and not
    // the view, as the page and the cameras belong in the world.
    auto& scene = view.GetScene();
    BuildPosterPage(scene, share);
    BuildCarCamera(scene, share, studioFloor, planes);
    return share;
}

}
