#pragma once

#include "engine/core/Math.h"

#include <string>
#include <vector>

namespace engine {

class Transform;

// Keyframed local poses of the nodes of a model: translation, rotation and
// scale curves, each on a node found by its path of names from the binding
// root ("Body/Door_FL"; "" is the root itself). Made by the model importer
// from glTF animations, or in code.
class AnimationClip {
public:
    enum class Property { Translation, Rotation, Scale };
    enum class Interpolation { Linear, Step };

    struct Curve {
        std::string path;
        Property property { Property::Translation };
        Interpolation interpolation { Interpolation::Linear };
        // Ascending key times in seconds, and one value each: xyz for
        // translation and scale, a quaternion (x, y, z, w) for rotation.
        std::vector<float> times;
        std::vector<Vec4> values;
    };

    explicit AnimationClip(std::string name = {});

    const std::string& Name() const { return name_; }
    // The time of the last key of any curve; 0 for an empty clip.
    float Length() const { return length_; }

    // False (nothing added) when the curve is empty, its times do not
    // ascend, or times and values differ in count.
    bool AddCurve(Curve curve);
    const std::vector<Curve>& Curves() const { return curves_; }

    // The curve's value at `time`, held at the first and last keys.
    static Vec4 Evaluate(const Curve& curve, float time);
    // Writes the curve's value at `time` into a transform's local pose.
    static void Apply(const Curve& curve, float time, Transform& target);

private:
    std::string name_;
    std::vector<Curve> curves_;
    float length_ { 0.0f };
};

}
