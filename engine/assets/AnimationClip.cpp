/*
 * Stores keyframe curves and samples them at a given time. AddCurve checks a curve before keeping
 * it, Evaluate finds the two keys around the time and blends them, and Apply writes the result to
 * a transform.
 */
#include "engine/assets/AnimationClip.h"

#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>

namespace engine {

AnimationClip::AnimationClip(std::string name)
    : name_(std::move(name))
{
}

bool AnimationClip::AddCurve(Curve curve)
{
    if (curve.times.empty() || curve.times.size() != curve.values.size()) {
        return false;
    }
    for (size_t i = 0; i < curve.times.size(); ++i) {
        // Equal neighbouring times are accepted and make a jump: with keys at 0, 1, 1, 2, time 1
        // yields the second of the pair.
        if (!std::isfinite(curve.times[i]) || curve.times[i] < 0.0f || (i > 0 && curve.times[i] < curve.times[i - 1])) {
            return false;
        }
    }
    length_ = std::max(length_, curve.times.back());
    curves_.push_back(std::move(curve));
    return true;
}

Vec4 AnimationClip::Evaluate(const Curve& curve, float time)
{
    const auto& t = curve.times;
    if (time <= t.front()) {
        return curve.values.front();
    }
    // Together with the check above, this leaves a time strictly between the first and last keys,
    // so both `next` and `prev` are valid indices.
    if (time >= t.back()) {
        return curve.values.back();
    }
    // First key after `time`; the one before it starts the segment.
    const size_t next = static_cast<size_t>(std::upper_bound(t.begin(), t.end(), time) - t.begin());
    const size_t prev = next - 1;
    const Vec4& a = curve.values[prev];
    if (curve.interpolation == Interpolation::Step) {
        return a;
    }
    const Vec4& b = curve.values[next];
    const float span = t[next] - t[prev];
    // Between keys at 1 and 3, time 1.5 gives u = 0.25.
    const float u = span > 0.0f ? (time - t[prev]) / span : 0.0f;
    if (curve.property == Property::Rotation) {
        // Curve values store w last, while Quat's constructor takes it first.
        const Quat q = Math::Slerp(Quat(a.w, a.x, a.y, a.z), Quat(b.w, b.x, b.y, b.z), u);
        return { q.x, q.y, q.z, q.w };
    }
    return a + (b - a) * u;
}

void AnimationClip::Apply(const Curve& curve, float time, Transform& target)
{
    const Vec4 v = Evaluate(curve, time);
    switch (curve.property) {
    case Property::Translation:
        target.SetLocalPosition(Vec3(v));
        break;
    case Property::Rotation:
        target.SetLocalRotation(Quat(v.w, v.x, v.y, v.z));
        break;
    case Property::Scale:
        target.SetLocalScale(Vec3(v));
        break;
    }
}

}
