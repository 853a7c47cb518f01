#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

// A position and a rotation, put aside to be given back to an object later.
struct Pose {
    Vec3 position { 0.0f };
    Quat rotation { 1.0f, 0.0f, 0.0f, 0.0f };
};

// Maths of a left-handed world: +x right, +y up, +z forward. Angles are in
// degrees. The quaternion algebra is the usual one; handedness shows only in
// which way "forward" and "right" point and in the projection.
namespace Math {

inline constexpr float Deg2Rad = 0.017453292519943295f;
inline constexpr float Rad2Deg = 57.29577951308232f;
inline constexpr float Epsilon = 1e-6f;

inline constexpr Vec3 Forward { 0.0f, 0.0f, 1.0f };
inline constexpr Vec3 Up { 0.0f, 1.0f, 0.0f };
inline constexpr Vec3 Right { 1.0f, 0.0f, 0.0f };

Quat Identity();
// Rotation of `degrees` about `axis`; positive turns +z toward +x about +y.
Quat AngleAxis(float degrees, Vec3 axis);
// Euler angles applied about z, then x, then y.
Quat Euler(Vec3 degrees);
inline Quat Euler(float x, float y, float z) { return Euler(Vec3 { x, y, z }); }
// The Euler angles of a rotation, each in [0, 360).
Vec3 ToEuler(Quat q);
// Rotation whose +z is `forward` and whose +y is as close to `up` as can be.
// Defined when forward is parallel to up (the shortest arc from +z is used)
// and identity for a zero forward.
Quat LookRotation(Vec3 forward, Vec3 up = Up);
Quat FromToRotation(Vec3 from, Vec3 to);
// Unsigned angle in degrees between two directions; 0 when either is zero.
float Angle(Vec3 from, Vec3 to);
// Signed angle in degrees from `from` to `to` about `axis`; 0 for a zero vector.
float SignedAngle(Vec3 from, Vec3 to, Vec3 axis);
float Angle(Quat a, Quat b);
// Shortest-arc normalised lerp.
Quat Nlerp(Quat a, Quat b, float t);
Quat Slerp(Quat a, Quat b, float t);
Quat RotateTowards(Quat from, Quat to, float maxDegrees);
// A point turned by `degrees` about `axis` through `pivot`.
Vec3 RotateAround(Vec3 point, Vec3 pivot, Vec3 axis, float degrees);

Mat4 TRS(Vec3 position, Quat rotation, Vec3 scale);

float Clamp01(float v);
float Lerp(float a, float b, float t);
float InverseLerp(float a, float b, float v);
float MoveTowards(float current, float target, float maxDelta);
float DeltaAngle(float current, float target);
float Repeat(float t, float length);
bool Approximately(float a, float b);

}

}
