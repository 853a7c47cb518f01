#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Color.h"

#include <string>

namespace engine {
class Camera;
class SceneObject;
class World;
namespace ui {
class Text;
}
}

// A measured edge of the AR measuring kit: a line between two point
// objects, its length in centimetres to one decimal (the distance
// rounded to the millimetre), and an optional label over the line's middle
// on screen. The label shows `fixedText` when one is set, otherwise the
// length followed by " cm"; it is visible only while enabled.
//
// The line and the label follow the points after the cameras have moved.
class MeasuringSegment : public engine::Component {
public:
    // The point objects the segment joins.
    engine::Ref<engine::SceneObject> start;
    engine::Ref<engine::SceneObject> end;
    // A text on a screen overlay canvas, placed by the segment.
    engine::Ref<engine::ui::Text> label;
    std::string fixedText;
    // The camera the label is placed for; the main camera when unset.
    engine::Ref<engine::Camera> camera;

    void SetPoints(engine::SceneObject& from, engine::SceneObject& to);
    // Centimetres, one decimal; 0 while a point is missing.
    float Length() const;
    // What the label reads now.
    std::string LabelText() const;
    void EnableLabel(bool enabled);
    bool LabelEnabled() const { return labelEnabled_; }

    // A segment object drawn as a `color` ribbon `width` metres wide, its
    // label a hidden text under `labelCanvas` (no label without one).
    static engine::SceneObject& Create(engine::World& world, std::string name, engine::Color color, float width,
                                       engine::SceneObject* labelCanvas);

protected:
    void LateUpdate() override;
    void OnDisable() override;

private:
    void PlaceLabel();

    bool labelEnabled_ { false };
};
