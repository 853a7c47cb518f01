/*
 * Turns a car's design measurements into a body surface that can be sampled at any z. The
 * constructor places the axles and builds two side-view curves, belt and roof. From these
 * KeyPoints shapes the section at one z, HalfProfile smooths it into a list of points, and Inside
 * tests against that outline, which SurfaceFront and SurfaceRear step through. Nothing changes
 * after construction, so the queries can be called in any order. The end factors fall to 0 at a
 * tip, where the section flattens to a single height.
 */
#include "samplegen/BodyShape.h"

#include <algorithm>
#include <cmath>

namespace tools {

namespace {

// Monotone cubic (Fritsch-Carlson) through points sorted by x: smooth
// profiles without overshoot between the designer's heights.
float Pchip(const std::vector<glm::vec2>& pts, float x)
{
    const std::size_t n = pts.size();
    if (n == 0)
        return 0.0f;
    if (x <= pts.front().x)
        return pts.front().y;
    if (x >= pts.back().x)
        return pts.back().y;
    // At least two points remain here, since the range checks above catch a single one. Their x
    // values must differ, because h[i] is a divisor.
    std::vector<float> h(n - 1), delta(n - 1), m(n);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        h[i] = pts[i + 1].x - pts[i].x;
        delta[i] = (pts[i + 1].y - pts[i].y) / h[i];
    }
    m[0] = delta[0];
    m[n - 1] = delta[n - 2];
    for (std::size_t i = 1; i + 1 < n; ++i) {
        // A flat or turning point gets slope 0, so a peak in the points stays the peak of the
        // curve. Elsewhere a weighted harmonic mean leans to the gentler side: with equal spacing
        // and slopes 1 and 3, m = 6 / (3 / 1 + 3 / 3) = 1.5, not 2.
        if (delta[i - 1] * delta[i] <= 0.0f) {
            m[i] = 0.0f;
        } else {
            const float w1 = 2 * h[i] + h[i - 1];
            const float w2 = h[i] + 2 * h[i - 1];
            m[i] = (w1 + w2) / (w1 / delta[i - 1] + w2 / delta[i]);
        }
    }
    std::size_t i = 0;
    while (i + 2 < n && x > pts[i + 1].x)
        ++i;
    const float t = (x - pts[i].x) / h[i];
    const float t2 = t * t, t3 = t2 * t;
    return (2 * t3 - 3 * t2 + 1) * pts[i].y + (t3 - 2 * t2 + t) * h[i] * m[i]
        + (-2 * t3 + 3 * t2) * pts[i + 1].y + (t3 - t2) * h[i] * m[i + 1];
}

// Passes through p1 at t = 0 and p2 at t = 1; p0 and p3 only steer the tangents, so neighbouring
// segments join without a kink.
glm::vec2 CatmullRom(glm::vec2 p0, glm::vec2 p1, glm::vec2 p2, glm::vec2 p3, float t)
{
    const float t2 = t * t, t3 = t2 * t;
    return 0.5f * ((2.0f * p1) + (-p0 + p2) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 + (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * t3);
}

// A quarter circle, steep at 0 and level at 1: t = 0.5 gives sqrt(0.75) = 0.87. The clamp gives 0
// beyond a tip and 1 past the rounding.
float Quarter(float t)
{
    t = std::clamp(t, 0.0f, 1.0f);
    return std::sqrt(std::max(0.0f, 1.0f - (1.0f - t) * (1.0f - t)));
}

}

BodyShape::BodyShape(const CarDesign& design)
    : d(design)
{
    zNose = d.length * 0.5f;
    zTail = -d.length * 0.5f;
    zFrontAxle = zNose - d.frontOverhang;
    zRearAxle = zFrontAxle - d.wheelbase;
    archRadius = d.wheelRadius + 0.06f;

    const float zWsBase = FromNose(d.windscreenBase);
    const float zWsTop = FromNose(d.windscreenTop);
    const float zRoofRear = FromNose(d.roofRear);
    const float zRearBase = FromNose(d.rearBase);
    const float zCabinMid = 0.5f * (zWsBase + zRearBase);
    beltCurve = {
        { zTail, d.tailHeight },
        { zRearBase, d.tailHeight + 0.02f },
        { zCabinMid, d.beltHeight },
        { zWsBase, d.bonnetHeight },
        { zNose - 0.30f, d.noseHeight + 0.03f },
        { zNose, d.noseHeight },
    };
    // Pchip needs ascending x, and roofCurve below samples this curve, so it has to be sorted
    // first.
    std::sort(beltCurve.begin(), beltCurve.end(), [](glm::vec2 a, glm::vec2 b) { return a.x < b.x; });
    // Both ends take the belt's own height, so the roof grows out of the body without a step.
    roofCurve = {
        { zRearBase, Pchip(beltCurve, zRearBase) },
        { zRoofRear, d.height - 0.03f },
        { 0.5f * (zRoofRear + zWsTop), d.height },
        { zWsTop, d.height - 0.02f },
        { zWsBase, Pchip(beltCurve, zWsBase) },
    };
    std::sort(roofCurve.begin(), roofCurve.end(), [](glm::vec2 a, glm::vec2 b) { return a.x < b.x; });
}

float BodyShape::Belt(float z) const { return Pchip(beltCurve, z); }

float BodyShape::Roof(float z) const
{
    if (z <= roofCurve.front().x || z >= roofCurve.back().x)
        return Belt(z);
    // The max keeps the roof from dipping under the belt, so Greenhouse() does not go negative.
    return std::max(Pchip(roofCurve, z), Belt(z));
}

float BodyShape::EndFactor(float z) const
{
    const float front = (zNose - z) / d.noseRadius;
    const float rear = (z - zTail) / d.tailRadius;
    return std::min(Quarter(front), Quarter(rear));
}

// Works like EndFactor over longer distances, so the width tapers before the height does: a
// noseRadius of 0.22 rounds the plan over 0.352.
float BodyShape::PlanFactor(float z) const
{
    const float front = (zNose - z) / (d.noseRadius * 1.6f);
    const float rear = (z - zTail) / (d.tailRadius * 1.8f);
    return std::min(Quarter(front), Quarter(rear));
}

float BodyShape::HalfWidth(float z) const
{
    // A tip keeps 74% of the width, so the ends stay blunt: a width of 1.70 gives 0.629 at the
    // tips and 0.85 in the middle.
    return d.width * 0.5f * (0.74f + 0.26f * PlanFactor(z));
}

float BodyShape::Floor(float z) const
{
    const float mid = 0.5f * (d.sillHeight + Belt(z));
    return mid + (d.sillHeight - mid) * EndFactor(z);
}

float BodyShape::Sill(float z) const
{
    float sill = d.sillHeight;
    for (const float axle : { zFrontAxle, zRearAxle }) {
        const float dz = z - axle;
        // The arch is a circle about the wheel centre, at height wheelRadius. Right above an axle
        // with wheelRadius 0.30 the edge rises to 0.30 + 0.36 = 0.66; the max keeps the plain sill
        // where the circle lies lower.
        if (std::abs(dz) < archRadius)
            sill = std::max(sill, d.wheelRadius + std::sqrt(archRadius * archRadius - dz * dz));
    }
    const float mid = 0.5f * (d.sillHeight + Belt(z));
    return mid + (sill - mid) * EndFactor(z);
}

float BodyShape::ArchHalfSpan() const
{
    const float dy = d.sillHeight - d.wheelRadius;
    return std::sqrt(std::max(0.0f, archRadius * archRadius - dy * dy));
}

std::array<glm::vec2, BodyShape::KeyCount> BodyShape::KeyPoints(float z) const
{
    const float w = HalfWidth(z);
    const float belt = Belt(z);
    const float roof = Roof(z);
    const float gh = roof - belt;
    const float wRoof = w * d.tumblehome;
    const float crown = gh > 0.05f ? 0.03f : 0.035f;
    const float sill = Sill(z);
    const float base = d.sillHeight;
    // Has to match the mid height in Sill(), or the seven points would not meet at one height at a
    // tip.
    const float mid = 0.5f * (base + belt);
    const float e = EndFactor(z);
    auto squash = [&](float y) { return mid + (y - mid) * e; };

    std::array<glm::vec2, KeyCount> k;
    k[0] = { 0.0f, roof + crown };
    k[1] = { 0.55f * wRoof, roof + crown * 0.6f };
    // The drop shrinks with the greenhouse, so without a cabin the roof edge sits at belt height,
    // not below it.
    k[2] = { wRoof, roof - std::min(0.06f, gh * 0.35f) };
    k[3] = { 0.97f * w, belt };
    k[4] = { w, belt - 0.13f };
    k[5] = { 0.99f * w, std::max(base + 0.12f, sill + 0.10f) };
    k[6] = { 0.94f * w, sill };
    // The arch can push the lower side above the shoulder on low cars.
    k[5].y = std::min(k[5].y, k[4].y - 0.02f);
    for (int i = 0; i < 6; ++i)
        k[static_cast<std::size_t>(i)].y = squash(k[static_cast<std::size_t>(i)].y);
    k[6].y = sill; // Sill() is already rounded at the ends.
    // Ends narrow the roof and the sill too, toward a rounded tip.
    return k;
}

std::vector<glm::vec2> BodyShape::HalfProfile(float z) const
{
    const auto k = KeyPoints(z);
    std::vector<glm::vec2> out;
    out.reserve(HalfSamples);
    for (int s = 0; s + 1 < KeyCount; ++s) {
        const glm::vec2 p1 = k[static_cast<std::size_t>(s)];
        const glm::vec2 p2 = k[static_cast<std::size_t>(s + 1)];
        // Mirrored neighbour at the centre keeps the roof level across it.
        const glm::vec2 p0 = s == 0 ? glm::vec2(-k[1].x, k[1].y) : k[static_cast<std::size_t>(s - 1)];
        const glm::vec2 p3 = s + 2 < KeyCount ? k[static_cast<std::size_t>(s + 2)] : p2 + (p2 - p1);
        // t stops at 0.8 and the next segment adds the shared key point, so none is doubled. Key
        // point s therefore sits at index 5 * s, and 6 * 5 + 1 = 31 points come out.
        for (int i = 0; i < SamplesPerSegment; ++i) {
            const float t = static_cast<float>(i) / SamplesPerSegment;
            glm::vec2 p = CatmullRom(p0, p1, p2, p3, t);
            p.x = std::max(p.x, 0.0f);
            out.push_back(p);
        }
    }
    out.push_back(k[KeyCount - 1]);
    return out;
}

bool BodyShape::Inside(float x, float y, float z) const
{
    if (z > zNose || z < zTail)
        return false;
    auto poly = HalfProfile(z);
    // Runs level from the sill to the centre line; the wrap from last to first point then closes
    // the half section along x = 0.
    poly.push_back({ 0.0f, poly.back().y });
    x = std::abs(x);
    bool inside = false;
    for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const glm::vec2 a = poly[i], b = poly[j];
        // Counts the edges crossed by a ray toward +x; an odd count means inside. The half-open
        // test counts a shared corner once and skips level edges, which would divide by zero.
        if ((a.y > y) != (b.y > y)) {
            const float xi = a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
            if (x < xi)
                inside = !inside;
        }
    }
    return inside;
}

// Marched in from the tip: the wheel arches make "inside" change more than
// once along a line, so a bisection over the whole length could stop at an arch.
float BodyShape::SurfaceFront(float x, float y) const
{
    // Searches the front half only, so the result can lie one 2 mm step behind the surface. Each
    // step rebuilds a profile, up to about 930 of them for a length of 3.72, so calls are costly.
    for (float z = zNose; z > 0.0f; z -= 0.002f)
        if (Inside(x, y, z))
            return z;
    return zNose;
}

float BodyShape::SurfaceRear(float x, float y) const
{
    for (float z = zTail; z < 0.0f; z += 0.002f)
        if (Inside(x, y, z))
            return z;
    return zTail;
}

std::vector<float> BodyShape::Stations(float spacing, std::vector<float> splits) const
{
    std::vector<float> z;
    // Rounding up keeps the step within spacing, which must be above 0: 3.72 at 0.1 gives 38
    // intervals.
    const int n = static_cast<int>(std::ceil((zNose - zTail) / spacing));
    for (int i = 0; i <= n; ++i)
        z.push_back(zTail + (zNose - zTail) * static_cast<float>(i) / n);
    // Extra stations bunch toward both tips, where the rounding is tight.
    for (const float r : { 0.01f, 0.03f, 0.06f }) {
        z.push_back(zNose - r * d.noseRadius / 0.22f);
        z.push_back(zTail + r * d.tailRadius / 0.18f);
    }
    for (float s : splits)
        if (s > zTail + 0.01f && s < zNose - 0.01f)
            z.push_back(s);
    std::sort(z.begin(), z.end());
    // Merge near neighbours, keeping the split positions exact.
    std::vector<float> out;
    for (float v : z) {
        if (!out.empty() && v - out.back() < 0.006f) {
            // Exact comparison works because the splits were copied into z unchanged.
            const bool isSplit = std::find(splits.begin(), splits.end(), v) != splits.end();
            if (isSplit && out.back() != zTail)
                out.back() = v;
            continue;
        }
        out.push_back(v);
    }
    return out;
}

}
