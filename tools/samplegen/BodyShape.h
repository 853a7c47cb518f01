#pragma once

#include "samplegen/CarDesign.h"

#include <array>
#include <vector>

namespace tools {

// The sculpted outer body of a sample car as a loft of cross-sections along
// z (rear tip at -length/2, nose at +length/2). Each half section runs over
// seven key points from the roof centre down to the sill:
//   K0 roof centre, K1 roof, K2 roof edge, K3 belt line, K4 shoulder,
//   K5 lower side, K6 sill.
// Segment s joins K(s) and K(s+1): 0-1 roof or bonnet, 2 the side glass
// band, 3-5 the body side. Wheel arches lift the sill around each wheel and
// both ends are rounded in plan and in elevation.
class BodyShape {
public:
    static constexpr int KeyCount = 7;
    static constexpr int SamplesPerSegment = 5;
    static constexpr int HalfSamples = (KeyCount - 1) * SamplesPerSegment + 1;

    explicit BodyShape(const CarDesign& design);

    float Nose() const { return zNose; }
    float Tail() const { return zTail; }
    // z of a distance measured rearwards from the nose.
    float FromNose(float distance) const { return zNose - distance; }

    float Belt(float z) const;
    float Roof(float z) const;       // greenhouse top, the belt where there is none
    float Greenhouse(float z) const { return Roof(z) - Belt(z); }
    float HalfWidth(float z) const;
    float Floor(float z) const;      // underside height, end rounding included
    float Sill(float z) const;       // body side lower edge, wheel arches included
    float WheelArchRadius() const { return archRadius; }
    float FrontAxle() const { return zFrontAxle; }
    float RearAxle() const { return zRearAxle; }
    // Half-length of the arch opening along z at the floor line.
    float ArchHalfSpan() const;

    std::array<glm::vec2, KeyCount> KeyPoints(float z) const;
    // HalfSamples points (x >= 0) from the roof centre to the sill.
    std::vector<glm::vec2> HalfProfile(float z) const;
    // Whether (x, y) lies inside the section at z.
    bool Inside(float x, float y, float z) const;
    // The front-most (or rear-most) z of the surface at (x, y); the tip when
    // the line misses the body.
    float SurfaceFront(float x, float y) const;
    float SurfaceRear(float x, float y) const;

    // Station z values, rear to front, with the given splits included.
    std::vector<float> Stations(float spacing, std::vector<float> splits) const;

private:
    // Rounding of the ends: 1 in the middle, falling to 0 at a tip.
    float EndFactor(float z) const;
    float PlanFactor(float z) const;

    CarDesign d;
    float zNose { 0.0f };
    float zTail { 0.0f };
    float zFrontAxle { 0.0f };
    float zRearAxle { 0.0f };
    float archRadius { 0.0f };
    std::vector<glm::vec2> beltCurve;
    std::vector<glm::vec2> roofCurve;
};

}
