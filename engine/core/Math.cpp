/*
 * Rotation, angle and scalar helpers on top of GLM, taking and returning degrees while the
 * trigonometry runs in radians. ToEuler reverses the turn order that Euler composes, and
 * LookRotation, RotateTowards and RotateAround build on the simpler functions. Directions too
 * short to normalise give the identity instead of a division by zero.
 */
#include "engine/core/Math.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace engine::Math {

Quat Identity() { return Quat(1.0f, 0.0f, 0.0f, 0.0f); }

Quat AngleAxis(float degrees, Vec3 axis)
{
    float len = glm::length(axis);
    if (len < Epsilon) {
        return Identity();
    }
    return glm::angleAxis(degrees * Deg2Rad, axis / len);
}

Quat Euler(Vec3 degrees)
{
    // Applied to a vector: first z, then x, then y.
    return AngleAxis(degrees.y, Up) * AngleAxis(degrees.x, Right) * AngleAxis(degrees.z, Forward);
}

static float Wrap360(float deg)
{
    float r = std::fmod(deg, 360.0f);
    if (r < 0.0f) {
        r += 360.0f;
    }
    // Adding 360 to a tiny negative remainder can round to exactly 360, which must become 0. An
    // ordinary case: -90 gives 270.
    if (r >= 360.0f) {
        r -= 360.0f;
    }
    return r;
}

Vec3 ToEuler(Quat q)
{
    // For R = Ry * Rx * Rz: m[2][1] (row 1, column 2) = -sin(x).
    glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // The asin keeps x within -90 to 90 degrees, so after wrapping it lies in 0 to 90 or 270 to
    // 360.
    float sx = -m[2][1];
    sx = std::clamp(sx, -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    if (std::fabs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: fold all of the turn into y.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    return { Wrap360(x * Rad2Deg), Wrap360(y * Rad2Deg), Wrap360(z * Rad2Deg) };
}

Quat FromToRotation(Vec3 from, Vec3 to)
{
    float lf = glm::length(from), lt = glm::length(to);
    if (lf < Epsilon || lt < Epsilon) {
        return Identity();
    }
    Vec3 f = from / lf, t = to / lt;
    float d = glm::dot(f, t);
    if (d > 1.0f - 1e-6f) {
        return Identity();
    }
    // Opposite vectors have a zero cross product and so no unique axis; any perpendicular one
    // serves for the half turn. Up steps in when f lies along Right.
    if (d < -1.0f + 1e-6f) {
        Vec3 axis = glm::cross(Right, f);
        if (glm::length(axis) < 1e-4f) {
            axis = glm::cross(Up, f);
        }
        return glm::angleAxis(glm::pi<float>(), glm::normalize(axis));
    }
    Vec3 c = glm::cross(f, t);
    // (1 + dot, cross) points along the half-angle quaternion. At 90 degrees it is (1, c) with c
    // of length 1, and normalising gives w = 0.707, the cosine of 45 degrees.
    Quat q(1.0f + d, c.x, c.y, c.z);
    return glm::normalize(q);
}

Quat LookRotation(Vec3 forward, Vec3 up)
{
    float lf = glm::length(forward);
    if (lf < Epsilon) {
        return Identity();
    }
    Vec3 z = forward / lf;
    Vec3 x = glm::cross(up, z);
    float lx = glm::length(x);
    // With up parallel to forward there is no sideways axis, so the shortest turn from Forward is
    // used and up has no say.
    if (lx < 1e-6f) {
        return FromToRotation(Forward, z);
    }
    x /= lx;
    Vec3 y = glm::cross(z, x);
    glm::mat3 m(x, y, z);
    return glm::normalize(glm::quat_cast(m));
}

float Angle(Vec3 from, Vec3 to)
{
    float denom = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
    if (denom < 1e-15f) {
        return 0.0f;
    }
    // Rounding can push the cosine just past 1, where acos would return NaN.
    float d = std::clamp(glm::dot(from, to) / denom, -1.0f, 1.0f);
    return std::acos(d) * Rad2Deg;
}

float SignedAngle(Vec3 from, Vec3 to, Vec3 axis)
{
    float unsignedAngle = Angle(from, to);
    float s = glm::dot(axis, glm::cross(from, to));
    return s < 0.0f ? -unsignedAngle : unsignedAngle;
}

float Angle(Quat a, Quat b)
{
    float d = std::min(std::fabs(glm::dot(a, b)), 1.0f);
    // q and -q are the same rotation, hence the absolute value. Turns below about 0.16 degrees
    // count as 0, which makes RotateTowards land on its target.
    return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * Rad2Deg;
}

Quat Nlerp(Quat a, Quat b, float t)
{
    t = Clamp01(t);
    // Flipping b to the same hemisphere makes the blend take the shorter way round.
    if (glm::dot(a, b) < 0.0f) {
        b = -b;
    }
    Quat r(a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
    float len = glm::length(r);
    return len < Epsilon ? Identity() : r / len;
}

Quat Slerp(Quat a, Quat b, float t)
{
    return glm::slerp(a, b, Clamp01(t));
}

Quat RotateTowards(Quat from, Quat to, float maxDegrees)
{
    float angle = Angle(from, to);
    if (angle <= 0.0f) {
        return to;
    }
    // For rotations 90 degrees apart and a limit of 30, this goes a third of the way.
    return glm::slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

Vec3 RotateAround(Vec3 point, Vec3 pivot, Vec3 axis, float degrees)
{
    return pivot + AngleAxis(degrees, axis) * (point - pivot);
}

Mat4 TRS(Vec3 position, Quat rotation, Vec3 scale)
{
    Mat4 m = glm::mat4_cast(rotation);
    // Scaling the rotation's columns applies the scale before the rotation, along the object's own
    // axes.
    m[0] *= scale.x;
    m[1] *= scale.y;
    m[2] *= scale.z;
    m[3] = Vec4(position, 1.0f);
    return m;
}

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
float InverseLerp(float a, float b, float v) { return a == b ? 0.0f : Clamp01((v - a) / (b - a)); }
float MoveTowards(float current, float target, float maxDelta)
{
    if (std::fabs(target - current) <= maxDelta) {
        return target;
    }
    return current + (target > current ? maxDelta : -maxDelta);
}
float Repeat(float t, float length) { return std::clamp(t - std::floor(t / length) * length, 0.0f, length); }
float DeltaAngle(float current, float target)
{
    // From 350 to 10 the difference -340 repeats to 20; from 10 to 350 it is 340, which becomes
    // -20.
    float d = Repeat(target - current, 360.0f);
    return d > 180.0f ? d - 360.0f : d;
}
bool Approximately(float a, float b)
{
    // The tolerance is 8e-6 up to a magnitude of 8 and grows with the larger value beyond that.
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f * 8.0f);
}

}
