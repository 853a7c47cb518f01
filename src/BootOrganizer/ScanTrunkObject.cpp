/*
 * Turns four taps into a wireframe box and its size. AddPoint carries the state from FIRSTPOINT to
 * END, adding corners and segments on the way, while each Update casts the aim ray, reads segment
 * lengths, moves the corners the current state leaves free and refreshes the panels. The segment
 * tables, ReadDimensions and FollowAim all rely on the index order of `points` and `lines`, so it
 * has to stay as built. FollowAim works from the positions stored at the last tap, not from the
 * previous frame.
 */
#include "BootOrganizer/ScanTrunkObject.h"

#include "AppManagement/AppManager.h"
#include "AppManagement/AppUIManager.h"
#include "AppManagement/TranslationManager.h"
#include "BootOrganizer/MeasuringSegment.h"
#include "BootOrganizer/TrunkUserObject.h"
#include "Vehicles/CarAnimated.h"

#include "engine/ar/ARPlaneManager.h"
#include "engine/core/ScreenSize.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PrimitiveColliders.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

#include <cmath>

namespace {

// Longest reach of the aim ray in world units; a plane farther away counts as a miss.
constexpr float AimRange = 10.0f;

// Segments 0 to 11 of the box: the corners they join and the dimension
// whose initial they show, if any.
using SegmentLabel = ScanTrunkObject::SegmentLabel;
struct SegmentSpec {
    // Indices into `points`: 0 to 3 are the bottom corners, and corner k + 4 stands above corner
    // k.
    int from, to;
    SegmentLabel label;
};
// Bottom edges first (made at the second tap), then the verticals and the top (at the third).
constexpr SegmentSpec BottomSegments[] = {
    { 0, 1, SegmentLabel::Width }, { 0, 3, SegmentLabel::None }, { 2, 3, SegmentLabel::None }, { 1, 2, SegmentLabel::Depth },
};
// These follow the four bottom entries, so the first one becomes lines[4], which ReadDimensions
// reads as the height. Reordering either table changes which edge is measured.
constexpr SegmentSpec UpperSegments[] = {
    { 0, 4, SegmentLabel::Height }, { 1, 5, SegmentLabel::None }, { 2, 6, SegmentLabel::None }, { 3, 7, SegmentLabel::None },
    { 4, 5, SegmentLabel::None }, { 5, 6, SegmentLabel::AsMade }, { 6, 7, SegmentLabel::None }, { 7, 4, SegmentLabel::None },
};

// Translation key of a dimension's name; None and AsMade have no key and give an empty string.
const char* LabelKey(SegmentLabel label)
{
    switch (label) {
    case SegmentLabel::Width:
        return "largeur";
    case SegmentLabel::Depth:
        return "profondeur";
    case SegmentLabel::Height:
        return "hauteur";
    default:
        return "";
    }
}

// The first character of UTF-8 text (one code point), empty for empty text.
std::string FirstCharacter(const std::string& text)
{
    if (text.empty()) {
        return {};
    }
    const auto lead = static_cast<unsigned char>(text[0]);
    // The lead byte tells the length: "É" is stored as C3 89, and C3 falls in the two-byte range,
    // so both bytes are kept. substr stops at the end of a text shorter than that.
    const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return text.substr(0, length);
}

// Calls SetActive on a change only, because UpdatePanels and Aim ask for the same state frame
// after frame.
void SetShown(engine::SceneObject& object, bool shown)
{
    if (object.ActiveSelf() != shown) {
        object.SetActive(shown);
    }
}

void SetShown(engine::Ref<engine::SceneObject>& object, bool shown)
{
    if (auto* o = object.Get()) {
        SetShown(*o, shown);
    }
}

}

// A quarter of the way across at mid-height in landscape, otherwise centred at 65% of the height:
// a 1080 x 1920 screen gives (540, 1248).
engine::Vec2 ScanTrunkObject::AimPoint(engine::World& world)
{
    const auto& screen = engine::ScreenSize::Of(world);
    if (screen.IsLandscape()) {
        return { screen.size.x * 0.25f, std::floor(screen.size.y / 2.0f) };
    }
    return { std::floor(screen.size.x / 2.0f), screen.size.y * 0.65f };
}

engine::SceneObject& ScanTrunkObject::CreateScanPlane(engine::World& world, std::string name, int layer, engine::Quat rotation)
{
    auto& plane = world.CreateObject(std::move(name));
    plane.SetLayer(layer);
    plane.GetTransform().SetRotation(rotation);
    // Wide enough for any box in a room. The slab lies behind the plane, as
    // an AR plane's collider lies under it, so a ray from the side it faces
    // hits the plane itself; a thinner slab lets the physics rays slip through.
    auto& slab = plane.AddComponent<engine::BoxCollider>();
    slab.SetSize({ 40.0f, 40.0f, ScanPlaneThickness });
    // With a thickness of 0.02 the slab spans local z from -0.02 to 0, so its front face is the
    // plane itself.
    slab.SetCenter({ 0.0f, 0.0f, -ScanPlaneThickness * 0.5f });
    plane.SetActive(false);
    return plane;
}

// Operations.

void ScanTrunkObject::Activate()
{
    // Only the state goes back to INTRO here; ValidIntro then opens the measurement.
    currentState = INTRO;
    Owner().SetActive(true);
    if (auto* ui = AppUIManager::instance()) {
        ui->ChangeMode(AppUIManager::ScanObject, false);
    }
}

void ScanTrunkObject::ValidIntro()
{
    currentState = FIRSTPOINT;
    auto* target = targetObject.Get();
    // The visual is made once and then reused, as Reset leaves it alone. Being a child of the
    // marker at zero offset, it moves with it.
    if (!targetObjectVisual && target && pointTemplate) {
        auto& visual = pointTemplate(GetWorld());
        visual.SetParent(target, false);
        visual.GetTransform().SetLocalPosition(engine::Vec3 { 0.0f });
        visual.GetTransform().SetLocalRotation(engine::Math::Identity());
        targetObjectVisual = &visual;
    }
}

// Handles one tap at the marker's position. Corners are added before the segments that join them,
// since AddSegment dereferences both ends.
void ScanTrunkObject::AddPoint()
{
    const engine::Vec3 aim = targetObject ? targetObject->GetTransform().Position() : engine::Vec3 { 0.0f };
    switch (currentState) {
    case FIRSTPOINT:
        AddCorner(aim);
        if (auto* plane = horizontalPlane.Get()) {
            // Aim switches to the scan planes in the next state, so this plane must be in place by
            // then. It keeps the second corner and the depth at the height of the first corner.
            plane->GetTransform().SetPosition(aim);
            plane->SetActive(true);
        }
        currentState = SECONDPOINT;
        break;
    case SECONDPOINT: {
        AddCorner(aim);
        AddSegment(BottomSegments[0].from, BottomSegments[0].to, BottomSegments[0].label);
        // Corners 2 and 3 start on top of corners 1 and 0, so the box has no depth until FollowAim
        // moves them apart.
        const engine::Vec3 corner0 = points[0]->GetTransform().Position();
        AddCorner(aim);
        AddCorner(corner0);
        for (size_t k = 1; k < std::size(BottomSegments); ++k) {
            AddSegment(BottomSegments[k].from, BottomSegments[k].to, BottomSegments[k].label);
        }
        // Saved once all four corners exist. Together with the aim stored next, this makes the
        // offset in FollowAim start at zero, so the box does not jump at the tap.
        SavePositions();
        initTargetPos = aim;
        currentState = THIRDPOINT;
        break;
    }
    case THIRDPOINT: {
        // The top corners start on the bottom ones, giving a height of zero that FollowAim then
        // changes.
        for (int k = 0; k < 4; ++k) {
            AddCorner(points[static_cast<size_t>(k)]->GetTransform().Position());
        }
        for (const auto& spec : UpperSegments) {
            AddSegment(spec.from, spec.to, spec.label);
        }
        // The scan planes share one mask, so this one could still catch the ray and hold the aim
        // at the first corner's height, leaving no height to read.
        SetShown(horizontalPlane, false);
        const engine::Vec3 c0 = points[0]->GetTransform().Position();
        const engine::Vec3 c1 = points[1]->GetTransform().Position();
        const engine::Vec3 c2 = points[2]->GetTransform().Position();
        // Two upright planes through the aim, one facing along the width and one along the depth,
        // so a ray running edge-on to one can still meet the other.
        const std::pair<engine::Ref<engine::SceneObject>*, engine::Vec3> walls[] = { { &verticalPlane, c1 - c0 }, { &verticalPlane2, c1 - c2 } };
        for (const auto& [wall, facing] : walls) {
            if (auto* plane = wall->Get()) {
                plane->GetTransform().SetPositionAndRotation(aim, engine::Math::LookRotation(facing, engine::Math::Up));
                plane->SetActive(true);
            }
        }
        SavePositions();
        initTargetPos = aim;
        currentState = LASTPOINT;
        break;
    }
    case LASTPOINT:
        // Leaving LASTPOINT is what freezes the box, as FollowAim moves nothing in END.
        currentState = END;
        break;
    case INTRO:
    case END:
        break;
    }
}

// Removes the measurement and goes back to the first corner, not to the intro. `dimensions` keeps
// its value, which Validate relies on.
void ScanTrunkObject::Reset()
{
    targetAsHittedAPlane = false;
    SetShown(horizontalPlane, false);
    SetShown(verticalPlane, false);
    SetShown(verticalPlane2, false);
    auto& world = GetWorld();
    for (auto& segment : lines) {
        if (auto* s = segment.Get()) {
            // The label is destroyed through its own owner, before the segment that holds the
            // reference to it.
            if (auto* text = s->label.Get()) {
                world.Destroy(text->Owner());
            }
            world.Destroy(s->Owner());
        }
    }
    for (auto& point : points) {
        if (auto* p = point.Get()) {
            world.Destroy(*p);
        }
    }
    lines.clear();
    points.clear();
    for (auto* label : { widthUI.Get(), depthUI.Get(), heightUI.Get() }) {
        if (label) {
            label->SetText("-");
        }
    }
    currentState = FIRSTPOINT;
}

// Closes the screen and reports the sizes last, once the car and the display mode are restored.
// The measurement is cleared first, but `dimensions` outlives Reset and is what listeners receive.
void ScanTrunkObject::Validate()
{
    // The handle keeps us safe if a listener below tears the panel down.
    engine::Ref<ScanTrunkObject> self(this);
    Reset();
    Owner().SetActive(false);
    if (auto* app = AppManager::instance(); app && app->currentCar) {
        app->currentCar->Owner().SetActive(true);
    }
    if (auto* ui = AppUIManager::instance()) {
        ui->RestoreDisplayMode();
    }
    if (self) {
        scanDone(dimensions);
    }
}

// Closes the screen without firing scanDone or calling Reset; OnDisable hides the corners and
// segments.
void ScanTrunkObject::Desctivate()
{
    Owner().SetActive(false);
    if (auto* ui = AppUIManager::instance()) {
        ui->RestoreDisplayMode();
    }
}

// Frame steps.

void ScanTrunkObject::Start()
{
    SetShown(horizontalPlane, false);
    SetShown(verticalPlane, false);
    SetShown(verticalPlane2, false);
    if (auto* button = validateButton.Get()) {
        button->interactable = false;
    }
    if (auto* bar = progress.Get()) {
        bar->SetValue(0.0f);
    }
    if (auto* help = helpTextUI.Get()) {
        help->SetText("");
    }
}

// Aim comes first so that FollowAim uses this frame's hit. The sizes are read before the corners
// move, so they do not include this frame's move.
void ScanTrunkObject::Update()
{
    Aim();
    ReadDimensions();
    FollowAim();
    UpdatePanels();
}

void ScanTrunkObject::OnEnable() { ShowMeasurement(true); }

void ScanTrunkObject::OnDisable()
{
    // Nothing here parents the corners and segments to this object, so they are switched along
    // with it by hand.
    ShowMeasurement(false);
    SetShown(targetObject, false);
}

// Pass 1: the aim ray, at the floor first and at the scan planes once a corner is down.
void ScanTrunkObject::Aim()
{
    auto* eye = engine::Camera::Main(GetWorld());
    const uint32_t mask = currentState <= FIRSTPOINT ? planeLayerMask : scanPlanesLayerMask;
    engine::RaycastHit hit;
    if (eye && engine::Physics::Raycast(eye->ScreenPointToRay(AimPoint(GetWorld())), hit, AimRange, mask)) {
        SetShown(targetObject, true);
        if (auto* target = targetObject.Get()) {
            target->GetTransform().SetPosition(hit.point);
        }
        targetAsHittedAPlane = true;
    } else {
        // A miss, or no main camera, hides the marker but leaves its position at the last hit.
        SetShown(targetObject, false);
    }
}

// Pass 2: the sizes as the segments measure them, in whole centimetres on screen.
void ScanTrunkObject::ReadDimensions()
{
    struct Reading {
        size_t segment;
        engine::Ref<engine::ui::Text>& label;
        float& value;
    };
    const Reading readings[] = { { 0, widthUI, dimensions.x }, { 1, depthUI, dimensions.z }, { 4, heightUI, dimensions.y } };
    for (const auto& r : readings) {
        if (lines.size() <= r.segment || !lines[r.segment]) {
            continue;
        }
        const float centimetres = lines[r.segment]->Length();
        if (auto* label = r.label.Get()) {
            label->SetText(RoundedDecimal(centimetres));
        }
        // Only the label is rounded; the stored value keeps its fraction, so 55.4 centimetres
        // becomes 0.554 metres.
        r.value = centimetres / 100.0f;
    }
}

// Pass 3: the depth, then the height, follow the aim from where the last tap left them.
void ScanTrunkObject::FollowAim()
{
    if (!targetObject || initPoints.size() < 4) {
        return;
    }
    const engine::Vec3 aim = targetObject->GetTransform().Position();
    if (currentState == THIRDPOINT && points.size() >= 4) {
        // The depth direction is the bottom edge 0-1 turned a quarter turn about the vertical. An
        // edge of almost no length gives a zero direction, and corners 2 and 3 stay put.
        const engine::Vec3 d = engine::Math::AngleAxis(90.0f, engine::Math::Up) * (initPoints[1] - initPoints[0]);
        const float length = glm::length(d);
        const engine::Vec3 n = length > 1e-5f ? d / length : engine::Vec3 { 0.0f };
        const engine::Vec3 o { aim.x - initTargetPos.x, 0.0f, aim.z - initTargetPos.z };
        // The sign picks the side of the edge and the whole horizontal aim offset gives the
        // distance. For an edge along +x, d points to -z; an offset of (0.3, 0, 0.4) has a
        // negative dot product, so the corners move 0.5 towards +z.
        const float side = glm::dot(o, d) >= 0.0f ? 1.0f : -1.0f;
        for (size_t k : { size_t { 2 }, size_t { 3 } }) {
            if (auto* corner = points[k].Get()) {
                corner->GetTransform().SetPosition(initPoints[k] + side * glm::length(o) * n);
            }
        }
    } else if (currentState == LASTPOINT && points.size() >= 8 && initPoints.size() >= 8) {
        // Only the vertical part of the aim's move counts, and an aim below the starting point
        // gives a negative height.
        const float h = aim.y - initTargetPos.y;
        for (size_t k = 4; k < 8; ++k) {
            if (auto* corner = points[k].Get()) {
                corner->GetTransform().SetPosition(initPoints[k] + engine::Vec3 { 0.0f, h, 0.0f });
            }
        }
    }
}

// Pass 4: what each state shows.
void ScanTrunkObject::UpdatePanels()
{
    const bool measuring = currentState >= FIRSTPOINT && currentState <= LASTPOINT;
    SetShown(popupIntro, currentState == INTRO);
    SetShown(popupOutro, currentState == END);
    SetShown(dimensionsUI, currentState == END);
    if (auto* button = addButton.Get()) {
        SetShown(button->Owner(), measuring);
    }
    if (auto* button = validateButton.Get()) {
        // ReadDimensions has already run in this Update, with the corners no longer moving, so
        // `dimensions` is filled before the button can be pressed.
        button->interactable = currentState == END;
    }
    SetShown(targetObjectVisual, currentState == FIRSTPOINT || currentState == SECONDPOINT);
    if (auto* bar = progress.Get()) {
        // Runs from 0 at INTRO to 1 at END; THIRDPOINT gives 3 / 5 = 0.6.
        bar->SetValue(static_cast<float>(currentState) / 5.0f);
    }
    if (auto* help = helpTextUI.Get()) {
        // The state is the index, so the six STATE values must stay 0 to 5, in step with the key
        // array.
        help->SetText(TranslationManager::Translate(stepsHelpText[static_cast<size_t>(currentState)]));
        SetShown(help->Owner(), measuring);
    }
    if (auto* planes = planeManager.Get()) {
        const bool onFloor = currentState >= FIRSTPOINT && currentState <= THIRDPOINT;
        if (planes->TrackablesActive() != onFloor) {
            planes->SetTrackablesActive(onFloor);
        }
    }
}

// The measurement's parts.

engine::SceneObject& ScanTrunkObject::AddCorner(engine::Vec3 position)
{
    auto& corner = pointTemplate ? pointTemplate(GetWorld()) : GetWorld().CreateObject("Corner");
    corner.GetTransform().SetPosition(position);
    // The order of these calls is the corner numbering used everywhere else.
    points.emplace_back(&corner);
    return corner;
}

void ScanTrunkObject::AddSegment(int from, int to, SegmentLabel label)
{
    auto& object = lineTemplate ? lineTemplate(GetWorld()) : GetWorld().CreateObject("Segment");
    auto* segment = object.GetComponent<MeasuringSegment>();
    if (!segment) {
        segment = &object.AddComponent<MeasuringSegment>();
    }
    // Both corners must already be in `points` and alive.
    segment->SetPoints(*points[static_cast<size_t>(from)], *points[static_cast<size_t>(to)]);
    if (label == SegmentLabel::None) {
        segment->EnableLabel(false);
    } else if (label != SegmentLabel::AsMade) {
        segment->EnableLabel(true);
        // An empty translation leaves the label's text as the template made it.
        if (const std::string initial = FirstCharacter(TranslationManager::Translate(LabelKey(label))); !initial.empty()) {
            segment->fixedText = initial;
        }
    }
    lines.emplace_back(segment);
}

void ScanTrunkObject::ShowMeasurement(bool shown)
{
    for (auto& point : points) {
        SetShown(point, shown);
    }
    for (auto& segment : lines) {
        if (auto* s = segment.Get()) {
            SetShown(s->Owner(), shown);
        }
    }
}

void ScanTrunkObject::SavePositions()
{
    initPoints.clear();
    for (auto& point : points) {
        // A corner that is gone still takes a slot, so index k means the same corner in both
        // lists.
        initPoints.push_back(point ? point->GetTransform().Position() : engine::Vec3 { 0.0f });
    }
}
