/*
 * Checks the surface points, sill heights, half sections and stations that BodyShape returns
 * against the numbers of the design it was built from, without building a mesh. Each test
 * constructs its own shapes, so nothing is shared between them. In these coordinates z grows
 * toward the nose, the opposite of the glTF models, so a front surface has the larger z.
 */
#include "samplegen/BodyShape.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using tools::BodyShape;
using tools::SampleCarDesigns;

TEST(BodyShape, LampLinesFindTheTipsNotAWheelArch)
{
    // Along a line at lamp height the body is entered, left at a wheel arch
    // and entered again; the surface search must stop at the tip.
    for (const auto& design : SampleCarDesigns()) {
        SCOPED_TRACE(design.id);
        const BodyShape shape(design);
        const float y = 0.5f * (design.sillHeight + design.noseHeight);
        const float x = shape.HalfWidth(0.0f) * 0.6f;
        EXPECT_GT(shape.SurfaceFront(x, y), shape.FrontAxle() + shape.WheelArchRadius()) << "front surface is ahead of the front arch";
        EXPECT_LT(shape.SurfaceRear(x, y), shape.RearAxle() - shape.WheelArchRadius()) << "rear surface is behind the rear arch";
        // A point out beyond the tip would pass both comparisons above; this one ties the front
        // result to the body itself.
        EXPECT_TRUE(shape.Inside(x, y, shape.SurfaceFront(x, y))) << "the found point is on the body";
    }
}

TEST(BodyShape, SillClimbsOverEachWheel)
{
    for (const auto& design : SampleCarDesigns()) {
        SCOPED_TRACE(design.id);
        const BodyShape shape(design);
        for (const float axle : { shape.FrontAxle(), shape.RearAxle() }) {
            EXPECT_NEAR(shape.Sill(axle), design.wheelRadius + shape.WheelArchRadius(), 1e-4f) << "the arch tops the tyre with clearance";
            // One and a half wheel radii is above the axle but below the tyre's top at two radii,
            // so the point has to fall in the arch opening.
            EXPECT_FALSE(shape.Inside(0.9f * shape.HalfWidth(axle), design.wheelRadius * 1.5f, axle)) << "the tyre's top is not inside the body";
        }
        EXPECT_NEAR(shape.Sill(0.5f * (shape.FrontAxle() + shape.RearAxle())), design.sillHeight, 1e-4f) << "between the wheels the sill is level";
    }
}

TEST(BodyShape, SectionsAreClosedAndRoundedAtTheEnds)
{
    for (const auto& design : SampleCarDesigns()) {
        SCOPED_TRACE(design.id);
        const BodyShape shape(design);
        const auto mid = shape.HalfProfile(0.0f);
        ASSERT_EQ(mid.size(), static_cast<std::size_t>(BodyShape::HalfSamples));
        EXPECT_FLOAT_EQ(mid.front().x, 0.0f) << "the half section starts on the centre line";
        EXPECT_NEAR(mid.front().y, design.height, 0.05f) << "mid-car the top is the roof";
        const auto tip = shape.HalfProfile(shape.Nose());
        const auto [lo, hi] = std::minmax_element(tip.begin(), tip.end(), [](auto a, auto b) { return a.y < b.y; });
        EXPECT_LT(hi->y - lo->y, 0.02f) << "the nose closes into a rounded tip";
    }
}

TEST(BodyShape, StationsKeepTheRequestedSplits)
{
    const BodyShape shape(SampleCarDesigns().front());
    // 0.123 and 0.125 lie 0.002 apart, less than the smallest gap accepted below, so they cannot
    // both be stations; the test expects 0.125 to stay.
    const std::vector<float> splits { 0.123f, -0.456f, 0.125f };
    const auto z = shape.Stations(0.03f, splits);
    EXPECT_TRUE(std::is_sorted(z.begin(), z.end())) << "stations run rear to front";
    EXPECT_FLOAT_EQ(z.front(), shape.Tail());
    EXPECT_FLOAT_EQ(z.back(), shape.Nose());
    for (float s : { -0.456f, 0.125f })
        EXPECT_NE(std::find(z.begin(), z.end(), s), z.end()) << "split " << s << " is a station, so panels part exactly there";
    for (std::size_t i = 1; i < z.size(); ++i)
        EXPECT_GE(z[i] - z[i - 1], 0.0059f) << "no sliver rows";
}

}
