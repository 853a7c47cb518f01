#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {
class ARPlaneManager;
class SceneObject;
class World;
namespace ui {
class Button;
class Slider;
class Text;
}
}
class MeasuringSegment;

// Measures a box-shaped object (a suitcase, a box) in AR, so that the user's
// luggage gets its real width, depth and height. The user aims at the floor
// and taps four times: two corners of one bottom edge, a point that sets
// the depth, then a point that sets the height. A wireframe box of
// measuring points and segments follows the aim marker between the taps;
// three labels show the sizes in centimetres, and Validate reports them in
// metres through `scanDone`.
//
// After the first corner the aim ray no longer looks at the floor but at
// three invisible scan planes: a horizontal one through the first corner
// (for the second corner and the depth) and two vertical ones through the
// box's edges (for the height).
//
// | state       | a tap                                        | aim moves             |
// |-------------|----------------------------------------------|-----------------------|
// | INTRO       | nothing (ValidIntro leaves it)               | -                     |
// | FIRSTPOINT  | corner 0; the horizontal scan plane          | -                     |
// | SECONDPOINT | corner 1, segment 0, corners 2 and 3         | -                     |
// | THIRDPOINT  | corners 4-7, segments 4-11; vertical planes  | corners 2, 3 (depth)  |
// | LASTPOINT   | END                                          | corners 4-7 (height)  |
// | END         | nothing (Validate reports and closes)        | -                     |
class ScanTrunkObject : public engine::Component {
public:
    enum STATE : int { INTRO = 0, FIRSTPOINT = 1, SECONDPOINT = 2, THIRDPOINT = 3, LASTPOINT = 4, END = 5 };
    // Makes a measuring point or a measuring segment object.
    using Template = std::function<engine::SceneObject&(engine::World&)>;
    // Which dimension's initial a segment's label shows; AsMade leaves the label as the template made it.
    enum class SegmentLabel { None, Width, Depth, Height, AsMade };
    // The layer the showroom puts the scan planes on.
    static constexpr int ScanPlaneLayer = 12;
    static constexpr float ScanPlaneThickness = 0.02f;

    // Width, height and depth in metres (x, y, z); listeners may not destroy the component.
    engine::Event<engine::Vec3> scanDone;

    Template pointTemplate;
    Template lineTemplate;
    uint32_t planeLayerMask { 0 };
    uint32_t scanPlanesLayerMask { 0 };

    // The measurement: corners 0-7, their positions at the last tap, segments in creation order.
    std::vector<engine::Ref<engine::SceneObject>> points;
    std::vector<engine::Vec3> initPoints;
    std::vector<engine::Ref<MeasuringSegment>> lines;

    // The aim marker and its visual.
    engine::Ref<engine::SceneObject> targetObject;
    engine::Ref<engine::SceneObject> targetObjectVisual;
    engine::Ref<engine::SceneObject> horizontalPlane;
    engine::Ref<engine::SceneObject> verticalPlane;
    engine::Ref<engine::SceneObject> verticalPlane2;
    engine::Ref<engine::ARPlaneManager> planeManager;

    // Panels and controls.
    engine::Ref<engine::ui::Text> widthUI;
    engine::Ref<engine::ui::Text> depthUI;
    engine::Ref<engine::ui::Text> heightUI;
    engine::Ref<engine::ui::Button> validateButton;
    engine::Ref<engine::ui::Button> addButton;
    engine::Ref<engine::SceneObject> dimensionsUI;
    engine::Ref<engine::SceneObject> popupIntro;
    engine::Ref<engine::SceneObject> popupOutro;
    // Translation keys of the help text, one per state.
    std::array<std::string, 6> stepsHelpText;
    engine::Ref<engine::ui::Text> helpTextUI;
    engine::Ref<engine::ui::Slider> progress;

    STATE currentState { INTRO };
    // Metres: x width, y height, z depth.
    engine::Vec3 dimensions { 0.0f };
    engine::Vec3 initTargetPos { 0.0f };
    bool targetAsHittedAPlane { false };

    // Operations, started by the scene's controls.
    void Activate();
    void ValidIntro();
    void AddPoint();
    void Reset();
    void Validate();
    void Desctivate();

    // The screen point the aim ray goes through.
    static engine::Vec2 AimPoint(engine::World& world);
    // A scan plane: the object's local xy plane, facing its forward, with an
    // invisible slab behind it; hidden until a tap places it.
    static engine::SceneObject& CreateScanPlane(engine::World& world, std::string name, int layer, engine::Quat rotation);

protected:
    void Start() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Aim();
    void ReadDimensions();
    void FollowAim();
    void UpdatePanels();
    engine::SceneObject& AddCorner(engine::Vec3 position);
    void AddSegment(int from, int to, SegmentLabel label);
    // The corner objects and segments shown while the component is.
    void ShowMeasurement(bool shown);
    void SavePositions();
};
