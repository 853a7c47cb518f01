/*
 * Turns one CarDesign into a complete car model: a .glb with geometry, materials, lights, clips
 * and component data, plus larger PNG textures written beside it. Plan first fixes the shared
 * measurements and samples the body surface into one grid. Classify then assigns each quad of that
 * grid to the body, a door or the boot lid, and the Add methods cut their meshes from it. They
 * also record node ids, paths and positions that later Add methods read, so the call order in
 * Build matters. AddRootComponents comes last and ties the recorded parts together by path, clip
 * name and animator layer number.
 */
#include "samplegen/CarModelBuilder.h"

#include "samplegen/SellingPointArt.h"
#include "samplegen/TextureMaker.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>

// Sections:
//   1. Layout (Plan) and quad classes of the body shell
//   2. Materials
//   3. Body, doors, boot lid
//   4. Wheels
//   5. Interior and seats
//   6. Lamps and lights
//   7. Viewpoints, hotspots, accessories, trunk volume, shadow
//   8. Version parts and the configurator's component data
//   9. Animations and component data

namespace tools {

namespace {

constexpr float Pi = 3.14159265358979f;
constexpr int SegSamples = BodyShape::SamplesPerSegment;
// A half profile starts on the centre line at sample 0, so its last index is also the number of
// columns on either side of the middle. Mirroring it shares the centre column, which is why
// ShellCols is twice this plus one and not twice HalfSamples.
constexpr int CenterCol = BodyShape::HalfSamples - 1;
constexpr int ShellCols = 2 * CenterCol + 1;

// A positive yaw swings +z towards +x, and a positive pitch tips +z downwards. With z running from
// tail to nose, Pitch(6.0f) therefore looks ahead and slightly down, and Yaw(180.0f) looks out
// over the tail.
glm::quat Yaw(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0)); }
glm::quat Pitch(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(1, 0, 0)); }

// Rotation whose +z is `forward` and whose +y leans to world up.
glm::quat LookRotation(glm::vec3 forward)
{
    // The direction must not be zero, since normalising a zero vector gives no usable rotation.
    const glm::vec3 f = glm::normalize(forward);
    glm::vec3 up(0, 1, 0);
    // Within about 2.6 degrees of vertical the cross product with world up becomes too short to
    // give a steady side axis, so z stands in as the up direction there.
    if (std::abs(glm::dot(f, up)) > 0.999f)
        up = glm::vec3(0, 0, 1);
    // The order of the cross products makes x, y and f a right-handed set. Swapping the operands
    // would give a mirrored matrix, which quat_cast can't turn into a rotation.
    const glm::vec3 x = glm::normalize(glm::cross(up, f));
    const glm::vec3 y = glm::cross(f, x);
    return glm::normalize(glm::quat_cast(glm::mat3(x, y, f)));
}

// How far a wheel moves on its spring, from hanging to fully pressed.
constexpr float SuspensionTravel = 0.2f;

// Values rounded to 0.1 mm (or 1e-4) so the files read as authored.
double Num(float v) { return std::round(static_cast<double>(v) * 10000.0) / 10000.0; }
// The conversions go through Num, so a float such as 0.1f is written as 0.1 and not with its
// binary tail. Differences below 0.1 mm are lost here.
nlohmann::json Vec(glm::vec3 v) { return nlohmann::json::array({ Num(v.x), Num(v.y), Num(v.z) }); }
nlohmann::json Rgba(glm::vec4 c) { return nlohmann::json::array({ Num(c.r), Num(c.g), Num(c.b), Num(c.a) }); }

// Builds the one record shape that the component lists in this model use: plain values under
// "fields" and links to nodes, given as paths below the car's root, under "refs". Leaving refs out
// still writes an empty object, so the key is there either way.
nlohmann::json Component(const std::string& type, nlohmann::json fields, nlohmann::json refs = nlohmann::json::object())
{
    // A brace list whose entries are all pairs led by a string becomes a JSON object in this
    // library. That is also why lists elsewhere in the file are spelled out with array().
    return { { "type", type }, { "fields", std::move(fields) }, { "refs", std::move(refs) } };
}

// Describes a trigger together with the animator states and the layer it is to be checked against.
// The layer number is a position in the list AddRootComponents builds, so for example 1 means the
// front-left door and 5 the boot. Reordering those layers means changing the numbers passed here.
nlohmann::json AnimationStep(const std::string& trigger, std::vector<std::string> states, int layer)
{
    return { { "animationToLaunch", trigger }, { "animationStatesToCheck", states }, { "animationLayerToCheck", layer } };
}

// How far the seats' backrests lean back at rest, in degrees.
constexpr float BackrestRake = 12.0f;
// "Seat_RearLeft" folds with "FoldRearLeft" and rises with "UnfoldRearLeft".
std::string FoldTrigger(const std::string& seat) { return "Fold" + seat.substr(seat.find('_') + 1); }
// Both trigger helpers cut after the first underscore. A name without one is used whole, because
// npos + 1 wraps round to 0. TrunkConfiguration and AddRootComponents both build their trigger
// names through these helpers, which keeps the two sides equal.
std::string UnfoldTrigger(const std::string& seat) { return "Unfold" + seat.substr(seat.find('_') + 1); }

// A version id as the car's configuration names it: its letters, lower case.
std::string VersionKey(const std::string& label)
{
    // Digits, spaces and punctuation are dropped, so a label like "sport 2" becomes "sport". Two
    // labels that differ only in such characters get the same key, and the later one then
    // overwrites the earlier in the tables of UspByVersion and TrunkByVersion.
    std::string key;
    // The casts to unsigned char are needed because isalpha and tolower are undefined for negative
    // values, which a plain char can hold for bytes outside ASCII.
    for (const char c : label)
        if (std::isalpha(static_cast<unsigned char>(c)))
            key.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    return key;
}

// A closed volume of quads: a profile in the (z, y) plane, walked so that
// its inside is on the left, swept across x from -hx to +hx. The profile is
// given as rectangles that tile it, listed for the end caps, and as its
// outline for the sides.
nlohmann::json SweptVolume(const std::vector<glm::vec2>& outline, const std::vector<std::array<int, 4>>& caps, float hx)
{
    // Outline point k yields two vertices, number 2k at -hx and number 2k + 1 at +hx. The quads
    // below rely on that numbering. The outline holds (z, y) pairs, hence p.y for the height and
    // p.x for the depth.
    nlohmann::json vertices = nlohmann::json::array();
    for (const glm::vec2& p : outline)
        for (const float x : { -hx, hx })
            vertices.push_back(Vec({ x, p.y, p.x }));
    nlohmann::json quads = nlohmann::json::array();
    auto quad = [&](int a, int b, int c, int e) { quads.push_back({ { "a", a }, { "b", b }, { "c", c }, { "d", e } }); };
    const int n = static_cast<int>(outline.size());
    // One side quad for each outline edge; the modulo joins the last point back to the first and
    // closes the loop. The vertex order makes the faces point outwards when the outline is walked
    // as described above.
    for (int k = 0; k < n; ++k) {
        const int next = (k + 1) % n;
        quad(2 * k, 2 * next, 2 * next + 1, 2 * k + 1);
    }
    // Each cap rectangle is used twice, once at either end. The -hx end takes its corners in
    // reverse order, so that both ends face away from the volume. The indices are outline points,
    // not vertices, and are doubled here.
    for (const auto& c : caps) {
        quad(2 * c[0], 2 * c[3], 2 * c[2], 2 * c[1]);
        quad(2 * c[0] + 1, 2 * c[1] + 1, 2 * c[2] + 1, 2 * c[3] + 1);
    }
    return Component("TrunkVolume", { { "vertices", vertices }, { "quads", quads } });
}

}

// Names the textures that exist in two sizes: a small one embedded by AddMaterials and a large PNG
// written by Build. The two are matched by name only, so a name changed here must change in
// AddMaterials and TextureTint as well.
std::vector<std::string> CarModelBuilder::StreamedTextures() const
{
    std::vector<std::string> names { "interior_fabric", "tyre_tread", "rim_metal" };
    if (d.Configurable())
        names.push_back("rim_sport");
    return names;
}

// Build and AddMaterials both take the tint from here, so the small and the large picture of a
// texture agree in colour. A name that is neither of the two rims falls through to the interior
// colour.
glm::vec4 CarModelBuilder::TextureTint(const std::string& texture) const
{
    return texture == "rim_metal" ? d.rim : texture == "rim_sport" ? d.sportRim : d.interior;
}

// The shape is built from the member d and not from the parameter, which has been moved from by
// then. Members are initialised in the order they are declared, so d has to be declared ahead of
// shape.
CarModelBuilder::CarModelBuilder(CarDesign design)
    : d(std::move(design))
    , shape(d)
{
}

// ---------------------------------------------------------------------------
// 1. Layout
// ---------------------------------------------------------------------------

void CarModelBuilder::Plan()
{
    // All z values run from the tail up to the nose, so "behind" means smaller. The front door
    // starts 5 cm behind the front wheel arch and the rear door ends 5 cm ahead of the rear one,
    // which leaves a strip of fixed body between door and arch.
    const float ra = shape.WheelArchRadius();
    zFrontDoor = shape.FrontAxle() - ra - 0.05f;
    zRearDoor = shape.RearAxle() + ra + 0.05f;
    // The pillar stands 54 percent of the way back along the door opening, so the front door is a
    // little longer than the rear one. With an opening of 2 m the front door gets 1.08 m and the
    // rear door 0.92 m.
    zPillarB = zFrontDoor - 0.54f * (zFrontDoor - zRearDoor);
    zWsBase = shape.FromNose(d.windscreenBase);
    zWsTop = shape.FromNose(d.windscreenTop);
    zRoofRear = shape.FromNose(d.roofRear);
    zRearBase = shape.FromNose(d.rearBase);
    // With a tailgate the lid hinges at the rear end of the roof and takes the window with it.
    // Otherwise it hinges at the foot of the rear window and covers just the deck.
    zLidHinge = d.glassInTailgate ? zRoofRear : zRearBase;

    // The side windows run where the greenhouse stands at least half height.
    float ghMax = 0.0f;
    for (float z = zRearBase; z <= zWsBase; z += 0.005f)
        ghMax = std::max(ghMax, shape.Greenhouse(z));
    // The range starts inside out, with the rear limit at the front and the front limit at the
    // rear, so the first sample that qualifies sets both. The loop then widens it in steps of 5
    // mm.
    zSideRear = zWsBase;
    zSideFront = zRearBase;
    for (float z = zRearBase; z <= zWsBase; z += 0.005f)
        if (shape.Greenhouse(z) >= 0.5f * ghMax) {
            zSideRear = std::min(zSideRear, z);
            zSideFront = std::max(zSideFront, z);
        }

    // Puts the outer face of the tyre 4 cm inside the widest part of the body. With a width of 1.8
    // m and tyres of 0.21 m the wheel centre lies at 0.9 - 0.105 - 0.04 = 0.755 m.
    wheelX = d.width * 0.5f - d.tyreWidth * 0.5f - 0.04f;
    // The wall of the wheel house stands 5 cm inside the tyre's inner face, at 0.60 m in the same
    // example. The trunk's width, the underbody and the wheel liners all take their inner limit
    // from it.
    wheelHouseX = wheelX - d.tyreWidth * 0.5f - 0.05f;
    cabinFloor = d.sillHeight + 0.01f;
    // The hip point is 27 cm above the cabin floor, and cars higher than 1.45 m gain 30 percent of
    // the extra height. With the sill at 0.32 m that gives 0.60 m, and a car 1.65 m high adds
    // another 6 cm. The max keeps low cars from dropping the seats.
    hipY = cabinFloor + 0.27f + std::max(0.0f, d.height - 1.45f) * 0.3f;
    hipFrontZ = zPillarB + 0.10f;
    // Rear passengers sit 72 cm behind the pillar, plus a tenth of the wheelbase beyond 2.4 m. A
    // wheelbase of 2.7 m gives 75 cm. Since the front hip is 10 cm ahead of the pillar, the rows
    // are then 85 cm apart.
    hipRearZ = zPillarB - 0.72f - 0.1f * std::max(0.0f, d.wheelbase - 2.4f);

    // The boot begins 30 cm behind the rear hip point, the same plane where AddInterior ends the
    // cabin floor of cars without a tailgate.
    const float trunkFront = hipRearZ - 0.30f;
    const float trunkRear = shape.Tail() + d.tailRadius + 0.06f;
    const float trunkMid = 0.5f * (trunkFront + trunkRear);
    const float floorY = d.sillHeight + 0.12f;
    // Under a tailgate the load may rise 5 cm above the belt line. Under a deck it has to stay 8
    // cm below it, to leave room for the lid.
    const float topY = d.glassInTailgate ? shape.Belt(trunkMid) + 0.05f : shape.Belt(trunkMid) - 0.08f;
    // Stored as half sizes around trunkCenter. The width keeps 4 cm away from the wheel houses and
    // never exceeds 1.2 m in total. With a wheel house at 0.60 m the half width is 0.56 m.
    trunkHalf = { std::min(wheelHouseX - 0.04f, 0.6f), 0.5f * (topY - floorY), 0.5f * (trunkFront - trunkRear) };
    trunkCenter = { 0.0f, 0.5f * (topY + floorY), trunkMid };

    const float span = shape.ArchHalfSpan();
    // The listed positions are limits that Classify tests, together with the ends of the wheel
    // arches that split the underbody. Rows at these places let a panel edge fall on its limit. A
    // new limit in Classify belongs in this list too, or the edge will jump to whichever row lies
    // nearest.
    stations = shape.Stations(0.03f,
        { zFrontDoor, zFrontDoor - 0.05f, zPillarB + 0.05f, zPillarB, zPillarB - 0.05f, zRearDoor, zRearDoor + 0.05f,
          zLidHinge, zRearBase, zRearBase + 0.06f, zRearBase + 0.01f, zWsBase, zWsBase - 0.05f, zWsTop, zWsTop + 0.03f,
          zRoofRear, zRoofRear - 0.04f, zSideFront - 0.04f, zSideRear + 0.04f, zRearDoor - 0.06f,
          shape.FrontAxle() - span, shape.FrontAxle() + span, shape.RearAxle() - span, shape.RearAxle() + span });
    // One half profile for each station, under the same index; the grid below looks both up by
    // row.
    profiles.clear();
    for (float z : stations)
        profiles.push_back(shape.HalfProfile(z));

    // The whole outer skin is one grid, with rows along the car and columns across it from the
    // left sill over the roof to the right sill. Body, doors and lid are all cut from it, so
    // neighbouring panels share the same edge points and meet without gaps when closed.
    shell = MeshBuilder::MakeGrid(static_cast<int>(stations.size()), ShellCols,
        [&](int r, int c) {
            // Columns left of the centre have a negative j and use the same profile point as their
            // mirror image, with x negated. The two sides are thus exactly symmetric.
            const int j = c - CenterCol;
            const glm::vec2 p = profiles[static_cast<std::size_t>(r)][static_cast<std::size_t>(std::abs(j))];
            return glm::vec3(j < 0 ? -p.x : p.x, p.y, stations[static_cast<std::size_t>(r)]);
        },
        [&](int r, int c) {
            // The first coordinate runs from 0 at the left edge to 1 at the right, and the second
            // from 0 at the tail to 1 at the nose.
            return glm::vec2(static_cast<float>(c) / (ShellCols - 1), (stations[static_cast<std::size_t>(r)] - shape.Tail()) / d.length);
        });
}

// Decides which part and material a quad belongs to, from the middle of its row and its place
// across the profile. The first matching rule wins: the lid is tested before the doors, and the
// doors before the fixed body. The rules below lean on what the earlier ones have already taken,
// so their order must stay.
CarModelBuilder::QuadClass CarModelBuilder::Classify(int row, int col) const
{
    const float z = 0.5f * (stations[static_cast<std::size_t>(row)] + stations[static_cast<std::size_t>(row + 1)]);
    // Takes the column edge nearer the centre line, so mirrored quads get the same number. The
    // quads on either side of CenterCol both give 0, for example.
    const int jmin = std::min(std::abs(col - CenterCol), std::abs(col + 1 - CenterCol));
    // s is the segment of the profile counted from the centre line outwards. Segments 0 and 1 form
    // the top of the car, segment 2 the band of side windows, and 3 and up the body side below the
    // belt. k is the strip within the segment.
    const int s = jmin / SegSamples;
    const int k = jmin % SegSamples;
    const bool right = col >= CenterCol;
    const bool sideZone = z > zSideRear && z < zSideFront;
    const bool sideGlassZone = z > zSideRear + 0.04f && z < zSideFront - 0.04f;
    // The first and last strips of the window band stay painted and make the frame above and below
    // the side glass.
    const bool bandGlass = s == 2 && k >= 1 && k <= SegSamples - 2;
    // The outermost strip of the top surface stays opaque and forms the pillar on each side of the
    // windscreen and the rear window.
    const bool roofFrame = s == 1 && k == SegSamples - 1;

    // Boot lid first: it owns the deck or tailgate and the top of the tail.
    if (z < zLidHinge && (s <= 1 || (s == 2 && z < zRearBase + 0.01f))) {
        // The window in a tailgate starts 6 cm ahead of its foot and ends 4 cm short of the hinge,
        // which leaves a painted frame all round. The same limits are used further down for a rear
        // window fixed in the body.
        const bool glass = d.glassInTailgate && s <= 1 && !roofFrame && z > zRearBase + 0.06f && z < zRoofRear - 0.04f;
        return { Owner::Boot, glass ? "Glass" : "Paint_Primary" };
    }
    // Quads between the two doors and the wheel arches match neither range and fall through to the
    // fixed body.
    const bool inFront = z > zPillarB && z < zFrontDoor;
    const bool inRear = z > zRearDoor && z < zPillarB;
    // Below the belt a door owns its full length. In the window band it owns just the part where
    // side windows stand, so the roots of the front and rear pillars stay on the body.
    if ((inFront || inRear) && (s >= 3 || (s == 2 && sideZone))) {
        const Owner owner = inFront ? (right ? Owner::DoorFR : Owner::DoorFL) : (right ? Owner::DoorRR : Owner::DoorRL);
        const float lo = inFront ? zPillarB : zRearDoor;
        const float hi = inFront ? zFrontDoor : zPillarB;
        // Each door keeps 5 cm of painted frame at either end of its glass, so at the middle
        // pillar two such frames stand side by side.
        const bool glass = bandGlass && sideGlassZone && z > lo + 0.05f && z < hi - 0.05f;
        return { owner, glass ? "Glass" : "Paint_Primary" };
    }
    // The windscreen, with 5 cm of body left at its foot and 3 cm at its top edge.
    if (s <= 1 && !roofFrame && z < zWsBase - 0.05f && z > zWsTop + 0.03f)
        return { Owner::Body, "Glass" };
    // A tailgate has already claimed its window in the lid's branch, so this applies to cars whose
    // rear window is fixed.
    if (!d.glassInTailgate && s <= 1 && !roofFrame && z > zRearBase + 0.06f && z < zRoofRear - 0.04f)
        return { Owner::Body, "Glass" };
    // The small side window behind the rear door. Its front edge keeps 6 cm from the door opening,
    // which serves as the pillar between them.
    if (bandGlass && sideGlassZone && z < zRearDoor - 0.06f)
        return { Owner::Body, "Glass" };
    // The roof panel from the top of the windscreen to its rear end takes the second paint, frame
    // strips included. This is what a two-tone car shows in its second colour, along with the
    // mirrors.
    if (s <= 1 && z > zRoofRear && z < zWsTop + 0.03f)
        return { Owner::Body, "Paint_Secondary" };
    return { Owner::Body, "Paint_Primary" };
}

// ---------------------------------------------------------------------------
// 2. Materials
// ---------------------------------------------------------------------------

void CarModelBuilder::AddMaterials()
{
    // The colour is given both as a plain base colour and as named shader properties, so the two
    // descriptions have to be kept equal.
    auto paint = [&](const std::string& name, glm::vec4 color) {
        GltfBuilder::MaterialDesc m;
        m.name = name;
        m.baseColor = color;
        m.metallic = d.paintMetallic;
        m.roughness = 0.25f;
        // Seen from inside through the door openings too.
        m.doubleSided = true;
        m.shader = "CarPaint";
        // One tint is a third of the way to white and the other halfway to black. For a base of
        // (0.6, 0.05, 0.05) they come to about (0.74, 0.38, 0.38) and (0.30, 0.03, 0.03). Mixing
        // towards an alpha of 1 keeps opaque paint opaque.
        const glm::vec4 fresnel = glm::mix(color, glm::vec4(1.0f), 0.35f);
        const glm::vec4 fresnel2 = glm::mix(color, glm::vec4(0, 0, 0, 1), 0.5f);
        m.properties = {
            { "_Color", Rgba(color) },
            { "_BaseColor", Rgba(color) },
            { "_FresnelColor", Rgba(fresnel) },
            { "_FresnelColor2", Rgba(fresnel2) },
            { "_Fresnel_Power", 2.5 },
            { "_Fresnel_Power2", 5.0 },
            { "_Metallic", Num(d.paintMetallic) },
            { "_Fresnel_Metallic", Num(d.paintMetallic) },
            { "_Glossiness", 0.85 },
            { "_Smoothness", 0.85 },
            { "_Coat_Value", 0.9 },
            { "_Dust", 0.0 },
            // Flake tiling is a 4-vector (x, y, 0, 0), as the paint writer sets it.
            { "_Tiling_Flakes", nlohmann::json::array({ 40.0, 40.0, 0.0, 0.0 }) },
            { "_Fresnel_Flakes", 0.6 },
            { "_FlakesBumpStrength", 0.3 },
            { "_FlakesColor", Rgba(d.flakes) },
        };
        gltf.AddMaterial(m);
    };
    // These two names are also what Classify returns and what AddRootComponents lists as the car's
    // body materials. Renaming one here alone would leave meshes and component data pointing at
    // nothing.
    paint("Paint_Primary", d.paintPrimary);
    paint("Paint_Secondary", d.paintSecondary);

    GltfBuilder::MaterialDesc glass;
    glass.name = "Glass";
    // The alpha of 0.35 needs blending switched on to have an effect. The glass is double-sided so
    // that it also shows from the seats.
    glass.baseColor = { 0.08f, 0.11f, 0.13f, 0.35f };
    glass.metallic = 0.0f;
    glass.roughness = 0.05f;
    glass.blend = true;
    glass.doubleSided = true;
    glass.shader = "Glass";
    glass.properties = { { "_Surface", 1 }, { "_Blend", 0 }, { "_BaseColor", Rgba(glass.baseColor) }, { "_Color", Rgba(glass.baseColor) },
                         { "_Smoothness", 0.95 }, { "_Metallic", 0.0 } };
    gltf.AddMaterial(glass);

    // Shared recipe for the plain materials. An empty texture name means colour only, and the last
    // two parameters default to no glow and one-sided faces.
    auto standard = [&](const std::string& name, glm::vec4 color, float metallic, float roughness,
                        const std::string& texture, glm::vec3 emissive = glm::vec3(0.0f), bool doubleSided = false) {
        GltfBuilder::MaterialDesc m;
        m.name = name;
        m.baseColor = color;
        m.metallic = metallic;
        m.roughness = roughness;
        m.emissive = emissive;
        m.doubleSided = doubleSided;
        m.shader = "Standard";
        // Smoothness is the opposite scale of roughness, so the tyre's roughness of 0.85 is
        // written as a smoothness of 0.15.
        m.properties = { { "_BaseColor", Rgba(color) }, { "_Color", Rgba(color) }, { "_Metallic", Num(metallic) }, { "_Smoothness", Num(1.0f - roughness) } };
        // The emission property is written just for materials that glow, so the others carry no
        // such entry.
        if (glm::length(emissive) > 0.0f)
            m.properties["_EmissionColor"] = Rgba(glm::vec4(emissive, 1.0f));
        if (!texture.empty()) {
            // Light default; the texture bundle holds the heavy one by this name.
            m.baseColorTexture = gltf.AddTexture(texture, TextureMaker::MakePng(texture, 32, TextureTint(texture)));
            // The picture is already tinted, and a base colour is multiplied with its texture.
            // Leaving the colour in place would apply the tint twice and darken the part, so it is
            // reset to white in all three places.
            m.baseColor = glm::vec4(1.0f);
            m.properties["_BaseColor"] = Rgba(glm::vec4(1.0f));
            m.properties["_Color"] = Rgba(glm::vec4(1.0f));
        }
        gltf.AddMaterial(m);
    };
    standard("Tyre", { 0.08f, 0.08f, 0.09f, 1.0f }, 0.0f, 0.85f, "tyre_tread");
    standard("Rim", d.rim, 0.9f, 0.3f, "rim_metal");
    // The sport rim and the chrome bars belong to parts that are placed on configurable cars
    // alone, in AddWheels and AddVersionParts.
    if (d.Configurable()) {
        standard("Rim_Sport", d.sportRim, 0.8f, 0.25f, "rim_sport");
        standard("Grille_Chrome", { 0.8f, 0.81f, 0.83f, 1.0f }, 1.0f, 0.15f, "");
    }
    // Cloth and trim are drawn from both sides, since floor and inner panels are thin sheets that
    // can be seen from either side through an open door.
    standard("Interior", d.interior, 0.0f, 0.8f, "interior_fabric", glm::vec3(0.0f), true);
    standard("Trim", { 0.05f, 0.05f, 0.055f, 1.0f }, 0.1f, 0.6f, "", glm::vec3(0.0f), true);
    standard("Lamp_Front", { 0.95f, 0.95f, 0.9f, 1.0f }, 0.2f, 0.1f, "", { 0.9f, 0.9f, 0.8f });
    standard("Lamp_Rear", { 0.6f, 0.02f, 0.02f, 1.0f }, 0.1f, 0.2f, "", { 0.5f, 0.0f, 0.0f });
    // A stronger red glow than the rear lamps have, so the high stop lamp stands out against them.
    standard("Lamp_Stop", { 0.8f, 0.02f, 0.02f, 1.0f }, 0.1f, 0.2f, "", { 1.0f, 0.05f, 0.05f });
    // The hotspot rings glow the same from every side and in any light.
    GltfBuilder::MaterialDesc ring;
    ring.name = "Hotspot_Ring";
    ring.baseColor = { 0.55f, 0.95f, 1.0f, 1.0f };
    ring.doubleSided = true;
    ring.shader = "Unlit";
    ring.properties = { { "_BaseColor", Rgba(ring.baseColor) }, { "_Color", Rgba(ring.baseColor) } };
    gltf.AddMaterial(ring);
    standard("Accessory_Black", { 0.03f, 0.03f, 0.035f, 1.0f }, 0.3f, 0.45f, "");
    standard("Accessory_Box", { 0.09f, 0.09f, 0.1f, 1.0f }, 0.0f, 0.2f, "");
    // The numbers start at 1 because upholstery 0 is the interior's own cloth. Colour 0 makes
    // "Upholstery_1", which dresses upholsteryIds[1]. AddInterior builds the same names for its
    // covers.
    for (std::size_t i = 0; i < d.configurator.upholsteryColors.size(); ++i) {
        standard("Upholstery_" + std::to_string(i + 1), d.configurator.upholsteryColors[i], 0.0f, 0.6f, "", glm::vec3(0.0f), true);
    }

    GltfBuilder::MaterialDesc shadow;
    shadow.name = "Shadow";
    shadow.baseColor = glm::vec4(1.0f);
    // The white base colour leaves the picture unchanged and blending lets its transparent parts
    // show the ground. Being unlit, the shadow looks the same under any lighting.
    shadow.blend = true;
    shadow.shader = "Unlit";
    shadow.baseColorTexture = gltf.AddTexture("shadow_blob", TextureMaker::MakePng("shadow_blob", 64, glm::vec4(1.0f)));
    shadow.properties = { { "_BaseColor", Rgba(glm::vec4(1.0f)) }, { "_Color", Rgba(glm::vec4(1.0f)) }, { "_Surface", 1 } };
    gltf.AddMaterial(shadow);
}

// ---------------------------------------------------------------------------
// 3. Body, doors, boot lid
// ---------------------------------------------------------------------------

void CarModelBuilder::AddBodyAndOpenings(int bodyNode)
{
    // Cuts the shell grid into the fixed body and five moving panels, and fills openings with
    // their nodes and hinge positions. AddLights, AddAnimations and AddRootComponents read that
    // list afterwards.
    const int rows = shell.rows;
    // Quads are numbered like grid points, so the last row and column hold unused default entries.
    // Classifying once up front saves repeating it for each mesh and material.
    std::vector<QuadClass> classes(static_cast<std::size_t>(rows * ShellCols));
    for (int r = 0; r + 1 < rows; ++r)
        for (int c = 0; c + 1 < ShellCols; ++c)
            classes[static_cast<std::size_t>(r * ShellCols + c)] = Classify(r, c);
    auto cls = [&](int r, int c) -> const QuadClass& { return classes[static_cast<std::size_t>(r * ShellCols + c)]; };
    // The same segment number that Classify calls s, needed again below to pick the quads of the
    // door panels.
    auto segOf = [](int c) { return std::min(std::abs(c - CenterCol), std::abs(c + 1 - CenterCol)) / SegSamples; };

    // The materials Classify can return for a shell quad. A further one would have to be added
    // here, or its quads would end up in no mesh.
    const char* shellMaterials[] = { "Paint_Primary", "Paint_Secondary", "Glass" };

    // Body shell, underbody and wheel houses.
    MeshData body;
    body.name = "Body";
    for (const char* mat : shellMaterials)
        MeshBuilder::EmitGrid(body.Part(mat), shell, [&](int r, int c) { return cls(r, c).owner == Owner::Body && cls(r, c).material == mat; });

    Primitive& trim = body.Part("Trim");
    const float span = shape.ArchHalfSpan();
    const float front = shape.FrontAxle(), rear = shape.RearAxle();
    // The underbody is split from tail to nose into five lengths, where the odd numbers are the
    // wheel arches. That is what the test on p % 2 below relies on.
    const std::vector<std::pair<float, float>> pieces = {
        { shape.Tail(), rear - span }, { rear - span, rear + span }, { rear + span, front - span },
        { front - span, front + span }, { front + span, shape.Nose() },
    };
    for (std::size_t p = 0; p < pieces.size(); ++p) {
        const bool arch = p % 2 == 1;
        std::vector<float> zs;
        // The small tolerance makes a station on the border count for both neighbours, so
        // adjoining pieces share their edge row in z.
        for (float z : stations)
            if (z >= pieces[p].first - 1e-4f && z <= pieces[p].second + 1e-4f)
                zs.push_back(z);
        // A piece needs two rows to form a quad.
        if (zs.size() < 2)
            continue;
        constexpr int cols = 9;
        auto grid = MeshBuilder::MakeGrid(static_cast<int>(zs.size()), cols,
            [&](int r, int c) {
                const float z = zs[static_cast<std::size_t>(r)];
                // Between the arches the sheet is as wide as the lower body edge. At a wheel it
                // narrows to the wheel house wall, which leaves the space for the wheel open from
                // below.
                const float edge = arch ? wheelHouseX : shape.KeyPoints(z)[6].x;
                const float x = -edge + 2.0f * edge * static_cast<float>(c) / (cols - 1);
                return glm::vec3(x, shape.Floor(z), z);
            },
            [&](int r, int c) { return glm::vec2(static_cast<float>(c) / (cols - 1), zs[static_cast<std::size_t>(r)]); });
        // Grid faces point up; the underside faces the road.
        MeshBuilder::EmitGrid(trim, grid, [](int, int) { return true; }, glm::vec3(0.0f), 0.0f, true);
    }
    const float ra = shape.WheelArchRadius();
    // The angle, measured from straight up, at which the arch circle comes down to sill height.
    // With the sill at 0.32 m and the hub at 0.33 m the cosine is just below 0, so the liner
    // covers a little more than a half circle. The clamp keeps acos in its domain for unusual
    // proportions.
    const float theta0 = std::acos(std::clamp((d.sillHeight - d.wheelRadius) / ra, -1.0f, 1.0f));
    for (const float axle : { front, rear }) {
        for (const float side : { -1.0f, 1.0f }) {
            const float outer = shape.KeyPoints(axle)[6].x;
            // x0 is the smaller value on both sides of the car, so the grid runs the same way and
            // one flip setting suits the left and right liners.
            const float x0 = side < 0 ? -outer : wheelHouseX;
            const float x1 = side < 0 ? -wheelHouseX : outer;
            constexpr int steps = 18;
            auto liner = MeshBuilder::MakeGrid(steps + 1, 2,
                [&](int r, int c) {
                    // t sweeps from -theta0 behind the wheel over the top to +theta0 ahead of it,
                    // in 18 steps of the arc.
                    const float t = -theta0 + 2.0f * theta0 * static_cast<float>(r) / steps;
                    return glm::vec3(c == 0 ? x0 : x1, d.wheelRadius + ra * std::cos(t), axle + ra * std::sin(t));
                },
                [&](int r, int c) { return glm::vec2(static_cast<float>(c), static_cast<float>(r) / steps); });
            // Radial normals point away from the axle; the liner faces the tyre.
            MeshBuilder::EmitGrid(trim, liner, [](int, int) { return true; }, glm::vec3(0.0f), 0.0f, true);
            // Inner wall closing the wheel house toward the cabin.
            const float wallX = side * wheelHouseX;
            // The wall uses the same angles as the liner so their edges coincide. Each strip drops
            // from the arc straight down to sill height and faces the wheel.
            for (int r = 0; r < steps; ++r) {
                const float t0 = -theta0 + 2.0f * theta0 * static_cast<float>(r) / steps;
                const float t1 = -theta0 + 2.0f * theta0 * static_cast<float>(r + 1) / steps;
                const glm::vec3 a(wallX, d.wheelRadius + ra * std::cos(t0), axle + ra * std::sin(t0));
                const glm::vec3 b(wallX, d.wheelRadius + ra * std::cos(t1), axle + ra * std::sin(t1));
                MeshBuilder::AddQuad(trim, a, b, { wallX, d.sillHeight, b.z }, { wallX, d.sillHeight, a.z }, { side, 0, 0 });
            }
        }
    }
    // Grille on the nose; a configurable car has one per version instead (AddVersionParts).
    if (!d.Configurable()) {
        // Half way between the sill and the belt line near the nose, raised by 2 cm.
        // AddVersionParts repeats this calculation for its grilles, so a change to the position
        // belongs in both places.
        const float y = 0.5f * (d.sillHeight + shape.Belt(shape.Nose() - 0.1f)) + 0.02f;
        const float z = shape.SurfaceFront(0.0f, y);
        MeshBuilder::AddRoundedBox(trim, { 0.0f, y, z - 0.03f }, { shape.HalfWidth(z - 0.05f) * 0.42f, 0.07f, 0.05f }, 0.03f);
    }
    // The body node was made in Build before its mesh existed, so the mesh is attached here.
    gltf.SetNodeMesh(bodyNode, gltf.AddMesh(body));

    // Doors and the boot lid: their shell quads, moved into hinge space, with
    // an inner panel and (front doors) the mirrors.
    const float midSide = 0.5f * (d.sillHeight + d.beltHeight);
    // The order of this list is a contract. An entry's index plus one is its animator layer, and
    // the steps for the front-left door and the boot use the fixed numbers 1 and 5. The boot must
    // stay last, because other methods take it with openings.back() and the door list leaves out
    // the final entry. The node ids of -1 are filled in by the loop below.
    openings = {
        { "Door_FL", Owner::DoorFL, { -shape.HalfWidth(zFrontDoor), midSide, zFrontDoor }, -1, Yaw(62.0f), "OpenFLDoor", "CloseFLDoor", "Door_FL" },
        { "Door_FR", Owner::DoorFR, { shape.HalfWidth(zFrontDoor), midSide, zFrontDoor }, -1, Yaw(-62.0f), "OpenFRDoor", "CloseFRDoor", "Door_FR" },
        { "Door_RL", Owner::DoorRL, { -shape.HalfWidth(zPillarB), midSide, zPillarB }, -1, Yaw(60.0f), "OpenRLDoor", "CloseRLDoor", "Door_RL" },
        { "Door_RR", Owner::DoorRR, { shape.HalfWidth(zPillarB), midSide, zPillarB }, -1, Yaw(-60.0f), "OpenRRDoor", "CloseRRDoor", "Door_RR" },
        { "Boot", Owner::Boot, { 0.0f, shape.KeyPoints(zLidHinge)[0].y, zLidHinge }, -1,
          Pitch(d.glassInTailgate ? 80.0f : 62.0f), "OpenTrunk", "CloseTrunk", "Boot" },
    };
    for (auto& o : openings) {
        MeshData mesh;
        mesh.name = o.name;
        // Moves the panel so that its hinge lies at the node's origin. The node is then placed at
        // the pivot, and turning it swings the panel about the hinge while the closed panel stays
        // where the shell had it.
        const glm::vec3 toHinge = -o.pivot;
        for (const char* mat : shellMaterials)
            MeshBuilder::EmitGrid(mesh.Part(mat), shell, [&](int r, int c) { return cls(r, c).owner == o.owner && cls(r, c).material == mat; }, toHinge);
        const bool isBoot = o.owner == Owner::Boot;
        // The inner skin repeats the panel's opaque quads 3.5 cm further in, facing the cabin.
        // Doors take just the part below the windows; the boot lid takes all that isn't glass.
        MeshBuilder::EmitGrid(mesh.Part("Interior"), shell,
            [&](int r, int c) {
                const auto& q = cls(r, c);
                return q.owner == o.owner && q.material != "Glass" && (isBoot || segOf(c) >= 3);
            },
            toHinge, -0.035f, true);
        // Doors alone get a handle, 16 cm ahead of their rear edge and 11 cm below the belt.
        // AddHotspotRing computes the same spot, so the two must move together.
        if (!isBoot) {
            const float side = o.pivot.x < 0 ? -1.0f : 1.0f;
            const bool frontDoor = o.owner == Owner::DoorFL || o.owner == Owner::DoorFR;
            const float lo = frontDoor ? zPillarB : zRearDoor;
            const float hi = frontDoor ? zFrontDoor : zPillarB;
            const float w = shape.HalfWidth(0.5f * (lo + hi));
            MeshBuilder::AddRoundedBox(mesh.Part("Trim"), glm::vec3(side * (w + 0.004f), d.beltHeight - 0.11f, lo + 0.16f) + toHinge,
                                       { 0.012f, 0.018f, 0.07f }, 0.01f);
            if (frontDoor) {
                // The mirror goes 4 cm behind the foot of the windscreen or 12 cm behind the
                // door's front edge, whichever lies further back. That way it always sits on the
                // door it turns with.
                const float mz = std::min(zWsBase - 0.04f, zFrontDoor - 0.12f);
                const float mw = shape.KeyPoints(mz)[3].x;
                const float my = shape.Belt(mz) + 0.07f;
                // The mirror housing wears the second paint like the roof, so a two-tone choice
                // colours both.
                MeshBuilder::AddRoundedBox(mesh.Part("Paint_Secondary"), glm::vec3(side * (mw + 0.10f), my, mz) + toHinge,
                                           { 0.075f, 0.05f, 0.04f }, 0.03f, Yaw(side * -8.0f));
                MeshBuilder::AddRoundedBox(mesh.Part("Trim"), glm::vec3(side * (mw + 0.02f), my - 0.03f, mz) + toHinge,
                                           { 0.035f, 0.015f, 0.025f }, 0.01f);
            }
        }
        // The node has to exist before the ring is added, because the ring becomes its child. Its
        // closed pose is no rotation at all, and the clips in AddAnimations start from that.
        o.node = gltf.AddNode(o.name, bodyNode, o.pivot, glm::quat(1, 0, 0, 0), gltf.AddMesh(mesh));
        AddHotspotRing(o);
        // A tap on the panel opens it when it waits or has closed, and closes
        // it when open; its animator layer follows the base layer.
        const int animatorLayer = static_cast<int>(&o - openings.data()) + 1;
        // The path names the node from below the car's root. The ring's name is appended to it for
        // the click action, so the ring must be a direct child of the panel.
        const std::string path = "Body/" + o.name;
        gltf.SetNodeExtras(o.node, { { "components", nlohmann::json::array({
            Component("ClickableAction", { { "firstClickTrigger", o.openTrigger }, { "firstClickStatesToCheck", { "Wait", "Close" } },
                { "secondClickTrigger", o.closeTrigger }, { "secondClickStatesToCheck", { "Open" } }, { "animationLayerToCheck", animatorLayer } },
                { { "circleOutline", path + "/" + HotspotRingName } }),
            Component("InfoPopupReference", nlohmann::json::object(), { { "referenceItem", path } }),
            Component("DoorCollider", nlohmann::json::object()),
        }) } });
    }
}

// The ring that pulses on a door or the boot lid, just off its outer skin:
// round the door handle, and in the middle of the lid. It is a flat band in
// the panel's tangent plane; the hotspot scales it between 8 and 16, so its
// radius here is the pulse's unit (about 6 to 12 cm on the car).
void CarModelBuilder::AddHotspotRing(const Opening& o)
{
    glm::vec3 centre;
    glm::vec3 normal;
    if (o.owner == Owner::Boot) {
        // The lid's centre line (K0): its slope gives the skin's normal.
        const float z = 0.5f * (shape.Tail() + zLidHinge);
        const float dz = 0.02f;
        const float slope = (shape.KeyPoints(z + dz)[0].y - shape.KeyPoints(z - dz)[0].y) / (2.0f * dz);
        normal = glm::normalize(glm::vec3(0.0f, 1.0f, -slope));
        centre = glm::vec3(0.0f, shape.KeyPoints(z)[0].y, z);
    } else {
        const float side = o.pivot.x < 0 ? -1.0f : 1.0f;
        const bool frontDoor = o.owner == Owner::DoorFL || o.owner == Owner::DoorFR;
        // Measured from the rear edge of the door: the middle pillar for a front door, and the
        // rear door line for a rear one.
        const float z = (frontDoor ? zPillarB : zRearDoor) + 0.16f;
        normal = glm::vec3(side, 0.0f, 0.0f);
        centre = glm::vec3(side * shape.HalfWidth(z), d.beltHeight - 0.11f, z);
    }
    MeshData mesh;
    mesh.name = HotspotRingName;
    // Walked inwards, the band's face points along the lathe's axis (+x).
    MeshBuilder::AddLathe(mesh.Part("Hotspot_Ring"), { { 0.0f, 0.0075f }, { 0.0f, 0.0062f } }, 40, glm::vec3(0.0f));
    // The shortest turn from the lathe's axis to the panel's normal. On the left doors the two are
    // exactly opposite, a case this constructor handles by choosing a perpendicular axis for a
    // half turn.
    const glm::quat facing(glm::vec3(1.0f, 0.0f, 0.0f), normal);
    // Lifts the ring 2 cm off the skin and subtracts the pivot, because the position is relative
    // to the panel's hinge and not to the car.
    gltf.AddNode(HotspotRingName, o.node, centre + normal * 0.02f - o.pivot, facing, gltf.AddMesh(mesh));
}

// ---------------------------------------------------------------------------
// 4. Wheels
// ---------------------------------------------------------------------------

void CarModelBuilder::AddWheels(int bodyNode)
{
    // Wheels are modelled around their own centre with the axle along x. The rim takes 64 percent
    // of the wheel radius, about 0.21 m for a wheel of 0.33 m, and c sets how strongly the tyre's
    // shoulders are cut.
    const float hw = d.tyreWidth * 0.5f;
    const float r = d.wheelRadius;
    const float rr = r * 0.64f;
    const float c = 0.035f;

    // Profiles are walked with the outside on their left: the tyre from the
    // inner sidewall over the tread to the outer one, the rim from its barrel
    // over the lip and down the face to the hub. The outer face is at +x.
    MeshData tyre;
    tyre.name = "Tyre";
    MeshBuilder::AddLathe(tyre.Part("Tyre"),
        { { -hw, rr }, { -hw, r - c * 1.6f }, { -hw + c * 0.3f, r - c * 0.5f }, { -hw + c, r }, { hw - c, r },
          { hw - c * 0.3f, r - c * 0.5f }, { hw, r - c * 1.6f }, { hw, rr } },
        40, glm::vec3(0.0f), glm::quat(1, 0, 0, 0), 1.0f);
    MeshData rim;
    rim.name = "Rim";
    // The last profile point has radius 0, which closes the hub in the middle. The tyre's profile
    // ends at the rim's radius instead and stays open.
    MeshBuilder::AddLathe(rim.Part("Rim"),
        { { -hw + 0.02f, rr }, { hw - 0.006f, rr }, { hw - 0.01f, rr * 0.92f }, { hw - 0.04f, rr * 0.80f },
          { hw - 0.035f, rr * 0.30f }, { hw - 0.005f, rr * 0.22f }, { hw - 0.005f, 0.0f } },
        40, glm::vec3(0.0f));
    // Five spokes, 72 degrees apart. Each box is long in y, and the same angle that places it also
    // turns that long side outwards from the hub.
    for (int k = 0; k < 5; ++k) {
        const float a = 2.0f * Pi * static_cast<float>(k) / 5.0f;
        const float radius = rr * 0.56f;
        // The spoke reaches from 26 to 86 percent of the rim radius, so its ends sink into the hub
        // and the lip and no gap shows.
        MeshBuilder::AddRoundedBox(rim.Part("Rim"), { hw - 0.03f, radius * std::cos(a), radius * std::sin(a) },
                                   { 0.018f, rr * 0.30f, 0.024f }, 0.01f, glm::angleAxis(a, glm::vec3(1, 0, 0)), 3);
    }
    // The sport wheel: ten thin spokes in its own material.
    MeshData sportRim;
    sportRim.name = "RimSport";
    MeshBuilder::AddLathe(sportRim.Part("Rim_Sport"),
        { { -hw + 0.02f, rr }, { hw - 0.006f, rr }, { hw - 0.01f, rr * 0.94f }, { hw - 0.02f, rr * 0.88f },
          { hw - 0.025f, rr * 0.25f }, { hw - 0.005f, rr * 0.18f }, { hw - 0.005f, 0.0f } },
        28, glm::vec3(0.0f));
    for (int k = 0; k < 10; ++k) {
        const float a = 2.0f * Pi * static_cast<float>(k) / 10.0f;
        const float radius = rr * 0.55f;
        // These spokes run from 21 to 89 percent of the rim radius, again overlapping the hub and
        // the outer ring at both ends.
        MeshBuilder::AddRoundedBox(sportRim.Part("Rim_Sport"), { hw - 0.012f, radius * std::cos(a), radius * std::sin(a) },
                                   { 0.012f, rr * 0.34f, 0.011f }, 0.005f, glm::angleAxis(a, glm::vec3(1, 0, 0)), 2);
    }
    const int tyreMesh = gltf.AddMesh(tyre);
    const int rimMesh = gltf.AddMesh(rim);
    // The mesh enters the model for configurable cars alone. The value -1 tells the loop below to
    // place no sport rims.
    const int sportRimMesh = d.Configurable() ? gltf.AddMesh(sportRim) : -1;
    // The lists are refilled in the order front left, front right, rear left, rear right.
    // ConfiguratorComponent reads the rim paths, and the animation and driving steps read the
    // springs.
    rimPaths.clear();
    sportRimPaths.clear();
    springs.clear();
    struct WheelPlace {
        const char* name;
        float x, z;
    };
    const WheelPlace places[] = {
        { "Wheel_FL", -wheelX, shape.FrontAxle() }, { "Wheel_FR", wheelX, shape.FrontAxle() },
        { "Wheel_RL", -wheelX, shape.RearAxle() }, { "Wheel_RR", wheelX, shape.RearAxle() },
    };
    for (const auto& p : places) {
        // Left wheels turn half round so their rim face looks outward too. The turn
        // is the parts' own: driving sets the wheel node's rotation to the wheel's.
        const int node = gltf.AddNode(p.name, bodyNode, { p.x, r, p.z });
        // Begins the wheel's record with its node and rest position. The collider node, collider
        // data and follower path are still missing and are filled in by AddDrivingParts, which
        // finds the entry again by name.
        WheelSpring& spring = springs.emplace_back();
        spring.name = p.name;
        spring.wheelNode = node;
        // The hub rests one wheel radius above the origin, so the tyre touches the ground at
        // height 0.
        spring.rest = { p.x, r, p.z };
        const glm::quat face = p.x < 0 ? Yaw(180.0f) : glm::quat(1, 0, 0, 0);
        gltf.AddNode("Tyre", node, glm::vec3(0.0f), face, tyreMesh);
        gltf.AddNode("Rim", node, glm::vec3(0.0f), face, rimMesh);
        rimPaths.push_back(std::string("Body/") + p.name + "/Rim");
        // Both rims sit in the same place under the wheel node. The configurator's two wheel
        // entries each list one set of paths, which is how the choice between them is made.
        if (sportRimMesh >= 0) {
            gltf.AddNode("RimSport", node, glm::vec3(0.0f), face, sportRimMesh);
            sportRimPaths.push_back(std::string("Body/") + p.name + "/RimSport");
        }
    }
}

// ---------------------------------------------------------------------------
// 5. Interior and seats
// ---------------------------------------------------------------------------

void CarModelBuilder::AddInterior(int root)
{
    // Builds the cabin as one fixed mesh and then the seats as separate nodes, so that backrests
    // can fold and upholstery can be switched. It needs the positions from Plan and leaves seat
    // paths and backrest nodes for the steps after it.
    MeshData interior;
    interior.name = "Interior";
    Primitive& trimmed = interior.Part("Interior");
    // Headliner: the roof and pillars seen from inside.
    MeshBuilder::EmitGrid(trimmed, shell,
        [&](int r, int c) {
            const float z = 0.5f * (stations[static_cast<std::size_t>(r)] + stations[static_cast<std::size_t>(r + 1)]);
            const int s = std::min(std::abs(c - CenterCol), std::abs(c + 1 - CenterCol)) / SegSamples;
            const auto q = Classify(r, c);
            // Takes just the opaque quads of the fixed body, from the roof down to the belt. Doors
            // and boot lid carry their own inner skin and move, so a lining for them here would
            // hang in the open doorway.
            return q.owner == Owner::Body && q.material != "Glass" && s <= 2 && z > zRearBase && z < zWsBase;
        },
        glm::vec3(0.0f), -0.03f, true);

    const float floorHalf = shape.HalfWidth(0.0f) * 0.9f;
    // Under a tailgate the cabin floor runs on to the rear end of the boot. Otherwise it stops
    // where the boot begins.
    const float floorRear = d.glassInTailgate ? trunkCenter.z - trunkHalf.z : hipRearZ - 0.30f;
    MeshBuilder::AddQuad(trimmed, { -floorHalf, cabinFloor, floorRear }, { floorHalf, cabinFloor, floorRear },
                         { floorHalf, cabinFloor, zWsBase - 0.05f }, { -floorHalf, cabinFloor, zWsBase - 0.05f }, { 0, 1, 0 });
    // The boot floor lies 5 mm below the base of the trunk volume, so the two surfaces never
    // coincide. With the sill at 0.32 m it sits at 0.435 m, above the cabin floor at 0.33 m.
    const float trunkFloor = trunkCenter.y - trunkHalf.y - 0.005f;
    MeshBuilder::AddQuad(trimmed, { -trunkHalf.x - 0.05f, trunkFloor, shape.Tail() + 0.1f }, { trunkHalf.x + 0.05f, trunkFloor, shape.Tail() + 0.1f },
                         { trunkHalf.x + 0.05f, trunkFloor, trunkCenter.z + trunkHalf.z }, { -trunkHalf.x - 0.05f, trunkFloor, trunkCenter.z + trunkHalf.z },
                         { 0, 1, 0 });

    Primitive& hard = interior.Part("Trim");
    const float dashZ = zWsBase - 0.16f;
    const float dashY = shape.Belt(zWsBase) - 0.08f;
    MeshBuilder::AddRoundedBox(hard, { 0.0f, dashY, dashZ }, { shape.HalfWidth(dashZ) * 0.9f - 0.04f, 0.12f, 0.2f }, 0.05f);
    MeshBuilder::AddRoundedBox(hard, { 0.0f, cabinFloor + 0.15f, hipFrontZ + 0.35f }, { 0.09f, 0.15f, 0.35f }, 0.04f);
    // Steering wheel in front of the driver (left-hand drive), tilted back.
    const float driverX = -d.width * 0.21f;
    const glm::vec3 wheelCenter(driverX, hipY + 0.33f, dashZ - 0.28f);
    // The yaw is applied first and turns the lathe's axis from +x to -z, facing the driver. The
    // pitch then tilts the result.
    const glm::quat wheelRot = Pitch(-20.0f) * Yaw(90.0f);
    std::vector<glm::vec2> ring;
    // Eleven points for ten steps: the last repeats the first, so the tube of the steering wheel
    // closes. Its ring radius is 18 cm and the tube is 1.8 cm thick from centre to skin.
    for (int k = 0; k <= 10; ++k) {
        const float a = 2.0f * Pi * static_cast<float>(k) / 10.0f;
        ring.push_back({ 0.018f * std::cos(a), 0.18f + 0.018f * std::sin(a) });
    }
    // A torus profile walked counter-clockwise has its outside on the right;
    // reversed it is on the left.
    std::reverse(ring.begin(), ring.end());
    MeshBuilder::AddLathe(hard, ring, 32, wheelCenter, wheelRot);
    MeshBuilder::AddRoundedBox(hard, wheelCenter + wheelRot * glm::vec3(0.02f, 0, 0), { 0.04f, 0.07f, 0.07f }, 0.02f, wheelRot, 3);
    MeshBuilder::AddRoundedBox(hard, wheelCenter + glm::vec3(0, 0.04f, 0.14f), { 0.03f, 0.03f, 0.14f }, 0.01f, Pitch(-20.0f), 2);

    const int interiorNode = gltf.AddNode("Interior", root, glm::vec3(0.0f), glm::quat(1, 0, 0, 0), gltf.AddMesh(interior));

    // One seat mesh, placed at each hip point.
    // The rear seats fold: the cushion stays on the seat node and the
    // backrest, with its headrest, turns forward about its lower edge, laid
    // on the cushion as a load floor. Each further upholstery is a cover
    // over each part's cloth, a little larger, that its choice shows. The
    // covers have square edges, which enclose the rounded cloth everywhere
    // and keep the models within their triangle budget.
    struct SeatBox {
        glm::vec3 center, halfSize;
        float radius;
        glm::quat rotation;
    };
    // Positions are relative to the hip point, which is the seat node's origin. The tilt of 12
    // degrees equals BackrestRake, so front seats and upright rear seats lean alike.
    const std::vector<SeatBox> wholeSeat { { { 0.0f, -0.06f, 0.16f }, { 0.24f, 0.07f, 0.25f }, 0.05f, glm::quat(1, 0, 0, 0) },
        { { 0.0f, 0.30f, -0.13f }, { 0.24f, 0.32f, 0.07f }, 0.05f, Pitch(-12.0f) }, { { 0.0f, 0.70f, -0.21f }, { 0.13f, 0.09f, 0.06f }, 0.04f, Pitch(-12.0f) } };
    const std::vector<SeatBox> cushionPart { wholeSeat[0] };
    // The rear backrest is modelled straight up from its own pivot, because its node supplies the
    // lean and the folding. A tilt in the mesh as well would be added on top.
    const std::vector<SeatBox> backrestPart { { { 0.0f, 0.30f, -0.07f }, { 0.24f, 0.30f, 0.07f }, 0.05f, glm::quat(1, 0, 0, 0) },
        { { 0.0f, 0.69f, -0.08f }, { 0.13f, 0.09f, 0.06f }, 0.04f, glm::quat(1, 0, 0, 0) } };
    auto seatMeshOf = [&](const std::string& name, const std::vector<SeatBox>& boxes, const std::string& material, float grow) {
        MeshData seat;
        seat.name = material == "Interior" ? name : name + "_" + material;
        Primitive& cover = seat.Part(material);
        // A grow of exactly 0 marks the cloth itself, which gets round edges. Covers are passed
        // 0.004, and that adds 4 mm on each side with square edges.
        const bool cloth = grow == 0.0f;
        for (const SeatBox& b : boxes) {
            MeshBuilder::AddRoundedBox(cover, b.center, b.halfSize + grow, cloth ? b.radius : 0.0f, b.rotation, cloth ? 6 : 1);
        }
        return gltf.AddMesh(seat);
    };
    // These meshes are shared. Front seats use the one-piece seat, while rear seats use the
    // cushion and the backrest separately.
    const int seatMesh = seatMeshOf("Seat", wholeSeat, "Interior", 0.0f);
    const int cushionMesh = seatMeshOf("SeatCushion", cushionPart, "Interior", 0.0f);
    const int backrestMesh = seatMeshOf("SeatBackrest", backrestPart, "Interior", 0.0f);
    struct Covers {
        int seat, cushion, backrest;
    };
    std::vector<Covers> covers;
    // Each further upholstery gets its own copy of the three seat meshes, in the material
    // AddMaterials made under the same number.
    for (std::size_t i = 0; i < d.configurator.upholsteryColors.size(); ++i) {
        const std::string material = "Upholstery_" + std::to_string(i + 1);
        covers.push_back({ seatMeshOf("Seat", wholeSeat, material, 0.004f), seatMeshOf("SeatCushion", cushionPart, material, 0.004f),
            seatMeshOf("SeatBackrest", backrestPart, material, 0.004f) });
    }
    // There is one more entry than there are covers. Entry 0 stays empty, since the interior's own
    // cloth has no cover to show, and the others line up with upholsteryIds.
    upholsteryPaths.assign(covers.size() + 1, {});
    // Puts each upholstery's cover of a seat part under the part's node.
    auto addCovers = [&](int node, const std::string& path, int Covers::*part) {
        // The pointer to a member picks which of the three cover meshes belongs on this part. Over
        // the four seats each upholstery collects six paths: two whole seats, two cushions and two
        // backrests.
        for (std::size_t i = 0; i < covers.size(); ++i) {
            const std::string trim = "Trim_" + std::to_string(i + 1);
            gltf.AddNode(trim, node, glm::vec3(0.0f), glm::quat(1, 0, 0, 0), covers[i].*part);
            upholsteryPaths[i + 1].push_back(path + "/" + trim);
        }
    };
    struct SeatPlace {
        const char* seat;
        const char* pose;
        float x, z;
    };
    // The front pair mirrors the driver's offset and the rear pair sits 33 cm either side of the
    // middle. The left rear seat comes before the right one, and this order later becomes their
    // order in the animator layers.
    const SeatPlace seats[] = {
        { "Seat_Driver", "SeatPose_Driver", driverX, hipFrontZ },
        { "Seat_Passenger", "SeatPose_Passenger", -driverX, hipFrontZ },
        { "Seat_RearLeft", "SeatPose_RearLeft", -0.33f, hipRearZ },
        { "Seat_RearRight", "SeatPose_RearRight", 0.33f, hipRearZ },
    };
    seatPosePaths.clear();
    rearBackrests.clear();
    // Folded, a backrest lies on its cushion: its 14 cm thickness above the
    // pivot on the cushion's top.
    foldedFloorY = hipY + 0.01f + 0.14f;
    for (const auto& s : seats) {
        // The exact comparison works because s.z is an unchanged copy of hipRearZ. Any adjustment
        // to a seat's z in the table would make it count as a front seat.
        const bool rear = s.z == hipRearZ;
        const int node = gltf.AddNode(s.seat, interiorNode, { s.x, hipY, s.z }, glm::quat(1, 0, 0, 0), rear ? cushionMesh : seatMesh);
        const std::string path = std::string("Interior/") + s.seat;
        addCovers(node, path, rear ? &Covers::cushion : &Covers::seat);
        if (rear) {
            // The pivot lies 1 cm above and 9 cm behind the hip point. The cushion's top is at
            // -0.06 + 0.07 = 0.01 m, so the backrest turns at the height of that surface and can
            // lie down on it.
            const int back = gltf.AddNode("Backrest", node, { 0.0f, 0.01f, -0.09f }, Pitch(-BackrestRake), backrestMesh);
            // The index in this list plus the number of openings and one gives the animator layer.
            // Both TrunkConfiguration and AddRootComponents count that way.
            rearBackrests.push_back({ s.seat, back });
            addCovers(back, path + "/Backrest", &Covers::backrest);
        }
        // Eye of a seated adult, looking ahead and a little down.
        gltf.AddNode(s.pose, node, { 0.0f, 0.66f, -0.10f }, Pitch(6.0f));
        seatPosePaths.push_back(std::string("Interior/") + s.seat + "/" + s.pose);
    }
}

// ---------------------------------------------------------------------------
// 6. Lamps and lights
// ---------------------------------------------------------------------------

void CarModelBuilder::AddLights(int root, int bootNode)
{
    // Lamp bodies and light sources sit under separate nodes, because the car's component data
    // refers to them separately. The positions of the lamps are kept for the hotspots, so this has
    // to run before AddViewpointsAndHotspots.
    const int lights = gltf.AddNode("Lights", root);
    const int headlamps = gltf.AddNode("Headlamps", lights);
    const int headlampsLight = gltf.AddNode("HeadlampsLight", lights);

    MeshData front;
    front.name = "Lamp_Front";
    MeshBuilder::AddRoundedBox(front.Part("Lamp_Front"), glm::vec3(0.0f), { 0.15f, 0.045f, 0.05f }, 0.03f);
    const int frontMesh = gltf.AddMesh(front);
    const float noseZ = shape.Nose() - 0.1f;
    const float noseMid = 0.5f * (d.sillHeight + shape.Belt(noseZ));
    // Places the lamp 55 percent of the way from the middle of the nose up to the belt line. For a
    // sill at 0.32 m and a belt at 0.70 m that is 0.51 + 0.55 * 0.19, about 0.61 m.
    const float frontY = noseMid + 0.55f * (shape.Belt(noseZ) - noseMid);
    for (int i = 0; i < 2; ++i) {
        const float side = i == 0 ? -1.0f : 1.0f;
        const float x = side * shape.HalfWidth(noseZ) * 0.64f;
        // Set 3.5 cm back from the nose surface at this very spot, so the lamp is partly sunk into
        // the body however the nose is rounded.
        headlampPos[i] = { x, frontY, shape.SurfaceFront(x, frontY) - 0.035f };
        // The outward turn of 20 degrees follows the curve of the nose towards the sides.
        gltf.AddNode(i == 0 ? "Lamp_Front_L" : "Lamp_Front_R", headlamps, headlampPos[i], Yaw(side * 20.0f), frontMesh);
        // The light source stands 6 cm ahead of the lamp's centre, outside its mesh, and points 3
        // degrees down at the road.
        const int spot = gltf.AddNode(i == 0 ? "Spot_L" : "Spot_R", headlampsLight, headlampPos[i] + glm::vec3(0, 0, 0.06f), Pitch(3.0f));
        gltf.AddLight(spot, i == 0 ? "Headlamp_L" : "Headlamp_R", "spot", { 1.0f, 0.97f, 0.9f }, 40.0f, 60.0f, 0.25f, 0.55f);
    }

    // Rear lamps, the high stop lamp and the brake light ride on the boot lid.
    const glm::vec3 pivot = openings.back().pivot;
    // Parts on the lid are children of its node and swing with it. Their positions are worked out
    // in car space first and then reduced by the pivot, which is enough because the closed lid has
    // no rotation.
    const int rearLights = gltf.AddNode("RearLights", bootNode);
    const int stopLights = gltf.AddNode("StopLights", bootNode);
    MeshData rear;
    rear.name = "Lamp_Rear";
    MeshBuilder::AddRoundedBox(rear.Part("Lamp_Rear"), glm::vec3(0.0f), { 0.14f, 0.05f, 0.04f }, 0.025f);
    const int rearMesh = gltf.AddMesh(rear);
    const float tailZ = shape.Tail() + 0.1f;
    const float tailMid = 0.5f * (d.sillHeight + shape.Belt(tailZ));
    const float rearY = tailMid + 0.55f * (shape.Belt(tailZ) - tailMid);
    for (int i = 0; i < 2; ++i) {
        const float side = i == 0 ? -1.0f : 1.0f;
        const float x = side * shape.HalfWidth(tailZ) * 0.66f;
        // Kept in car space, without subtracting the pivot, since the hotspot built from it hangs
        // under the car's root and not under the lid.
        rearLampPos[i] = { x, rearY, shape.SurfaceRear(x, rearY) + 0.03f };
        gltf.AddNode(i == 0 ? "Lamp_Rear_L" : "Lamp_Rear_R", rearLights, rearLampPos[i] - pivot, Yaw(side * -20.0f), rearMesh);
    }
    MeshData stop;
    stop.name = "Lamp_Stop";
    MeshBuilder::AddRoundedBox(stop.Part("Lamp_Stop"), glm::vec3(0.0f), { 0.16f, 0.015f, 0.02f }, 0.01f, glm::quat(1, 0, 0, 0), 3);
    glm::vec3 stopPos;
    // With a tailgate the high lamp sits just behind the roof's edge, above the window. Otherwise
    // it lies on the deck close to the tail. Both spots lie behind the lid's hinge, so the lamp
    // really is on the moving part.
    if (d.glassInTailgate) {
        const float z = zRoofRear - 0.06f;
        stopPos = { 0.0f, shape.KeyPoints(z)[0].y - 0.03f, z };
    } else {
        const float z = shape.Tail() + d.tailRadius + 0.05f;
        stopPos = { 0.0f, shape.KeyPoints(z)[0].y + 0.012f, z };
    }
    gltf.AddNode("Lamp_Stop_High", stopLights, stopPos - pivot, glm::quat(1, 0, 0, 0), gltf.AddMesh(stop));
    // Stands 10 cm behind the tail so the body doesn't enclose the light, and faces rearwards.
    const int brake = gltf.AddNode("BrakeLight", bootNode, glm::vec3(0.0f, rearY, shape.SurfaceRear(0.0f, rearY) - 0.1f) - pivot, Yaw(180.0f));
    gltf.AddLight(brake, "BrakeLight", "point", { 1.0f, 0.05f, 0.02f }, 3.0f, 4.0f);
}

// ---------------------------------------------------------------------------
// 7. Viewpoints, hotspots, accessories, trunk volume, shadow
// ---------------------------------------------------------------------------

int CarModelBuilder::AddLookNode(const std::string& name, int parent, glm::vec3 localPos, glm::vec3 lookAtLocal)
{
    // Both points are in the parent's space, and they must differ because LookRotation can't use a
    // zero direction.
    return gltf.AddNode(name, parent, localPos, LookRotation(lookAtLocal - localPos));
}

void CarModelBuilder::AddViewpointsAndHotspots(int root)
{
    // Creates fixed camera places and one hotspot for each selling point, each with its own View
    // child. It fills hotspotPaths, which UspByVersion and the root components read later.
    const int views = gltf.AddNode("Viewpoints", root);
    const float driverX = -d.width * 0.21f;
    // The same eye point as the driver's seat pose: 66 cm above the hip and 10 cm behind it,
    // looking 6 degrees down. A change to one should be made to both.
    gltf.AddNode("Viewpoint_Driver", views, { driverX, hipY + 0.66f, hipFrontZ - 0.10f }, Pitch(6.0f));
    const glm::vec3 trunkTop = trunkCenter + glm::vec3(0.0f, trunkHalf.y, 0.0f);
    // Looks from 1.05 m behind the tail and 65 cm above the load space down to its centre.
    AddLookNode("Viewpoint_Trunk", views, { 0.0f, trunkTop.y + 0.65f, shape.Tail() - 1.05f }, trunkCenter);
    AddLookNode("ChaseCam", views, { 0.0f, d.height + 0.9f, shape.Tail() - 4.5f }, { 0.0f, 0.8f, 0.0f });

    const int hotspots = gltf.AddNode("Hotspots", root);
    struct Hotspot {
        std::string key;
        glm::vec3 pos;
        glm::vec3 viewOffset;
        bool interior;
        nlohmann::json animations;
    };
    const float roofMidZ = 0.5f * (zWsTop + zRoofRear);
    const float dashZ = zWsBase - 0.16f;
    // viewOffset is relative to the hotspot and the camera there looks back at it. The interior
    // entry subtracts the hotspot's own position, so its camera ends up at a fixed place in the
    // cabin, 62 cm above the hip line. The interior and trunk entries also open the front-left
    // door or the boot, on layers 1 and 5.
    const std::vector<Hotspot> list = {
        { "headlights", headlampPos[0] + glm::vec3(0, 0, 0.05f), { -1.2f, 0.35f, 1.7f }, false, nlohmann::json::array() },
        { "wheels", { -(wheelX + d.tyreWidth * 0.5f + 0.02f), d.wheelRadius, shape.FrontAxle() }, { -1.7f, 0.25f, 0.7f }, false,
          nlohmann::json::array() },
        { "interior", { 0.0f, shape.Belt(zWsBase) + 0.05f, dashZ }, { 0.0f, hipY + 0.62f - (shape.Belt(zWsBase) + 0.05f), hipFrontZ - 0.05f - dashZ },
          true, nlohmann::json::array({ AnimationStep("OpenFLDoor", { "Wait", "Close" }, 1) }) },
        { "trunk", trunkTop, { 0.9f, 0.85f, -1.9f }, false, nlohmann::json::array({ AnimationStep("OpenTrunk", { "Wait", "Close" }, 5) }) },
        { "roof", { 0.0f, d.height + 0.03f, roofMidZ }, { -2.4f, 1.5f, 1.6f }, false, nlohmann::json::array() },
        { "rearlights", rearLampPos[0] + glm::vec3(0, 0, -0.05f), { -1.3f, 0.3f, -1.8f }, false, nlohmann::json::array() },
    };
    hotspotPaths.clear();
    nlohmann::ordered_json uspSummary = nlohmann::ordered_json::array();
    for (const auto& h : list) {
        std::string nodeName = "Hotspot_" + h.key;
        // "Hotspot_" has eight characters, so index 8 is the first letter of the key: "wheels"
        // gives "Hotspot_Wheels". The two-word key needs its second capital set by hand just
        // below. UspByVersion compares against these spelled-out names.
        nodeName[8] = static_cast<char>(std::toupper(static_cast<unsigned char>(nodeName[8])));
        if (h.key == "rearlights")
            nodeName = "Hotspot_RearLights";
        const int node = gltf.AddNode(nodeName, hotspots, h.pos);
        AddLookNode("View", node, h.viewOffset, glm::vec3(0.0f));
        const std::string path = "Hotspots/" + nodeName;
        hotspotPaths.push_back(path);
        const std::string title = "usp_" + h.key + "_title";
        const std::string text = "usp_" + h.key + "_text";
        const std::string picture = SellingPointArt::PictureName(h.key);
        // The picture is embedded in the model under the name that the component's "img" field
        // uses to refer to it.
        gltf.AddTexture(picture, SellingPointArt::PicturePng(h.key, SellingPointArt::PictureWidth, SellingPointArt::PictureHeight));
        const std::string video = SellingPointArt::VideoPath(h.key);
        gltf.SetNodeExtras(node, { { "components", nlohmann::json::array({ Component("CarUSP",
            { { "name", title }, { "description", text }, { "videoURL", video }, { "img", picture }, { "isInterior", h.interior },
              { "activated", true }, { "animations", h.animations } },
            { { "target", path } }) }) } });
        // The same texts and media are repeated in the summary, so they can be read without
        // opening the model.
        uspSummary.push_back({ { "name", title }, { "description", text }, { "img", picture }, { "videoURL", video } });
    }
    summary["sellingPoints"] = uspSummary;
}

nlohmann::json CarModelBuilder::UspByVersion() const
{
    // A sport version opens on its sport wheels and leaves the roof out;
    // every other version shows the car's whole list.
    nlohmann::json table = nlohmann::json::object();
    // Needs hotspotPaths to be filled already. A car without versions yields an empty table.
    for (const auto& v : d.configurator.versions) {
        if (!v.sportParts) {
            table[VersionKey(v.id)] = hotspotPaths;
            continue;
        }
        // The wheels are put first by hand, so the loop has to skip them to avoid listing them
        // twice. From the six hotspots a sport version gets five: wheels, headlights, interior,
        // trunk and rear lights.
        nlohmann::json sport = nlohmann::json::array({ "Hotspots/Hotspot_Wheels" });
        for (const auto& path : hotspotPaths)
            if (path != "Hotspots/Hotspot_Wheels" && path != "Hotspots/Hotspot_Roof")
                sport.push_back(path);
        table[VersionKey(v.id)] = sport;
    }
    return table;
}

void CarModelBuilder::AddAccessories(int root)
{
    // Models each accessory as its own node with a view and a component that says what else it
    // switches on or off. Shapes for the roof are built at their full height above the ground,
    // because their nodes stay at height 0.
    const int group = gltf.AddNode("Accessories", root);
    const float roofMidZ = 0.5f * (zWsTop + zRoofRear);
    // Narrows the body's half width to that of the roof, so bars and feet stay within it.
    const float wRoof = shape.HalfWidth(roofMidZ) * d.tumblehome;
    const float top = d.height + 0.03f;

    MeshData bars;
    bars.name = "AXS_RoofBars";
    for (const float dz : { -0.38f, 0.38f }) {
        MeshBuilder::AddRoundedBox(bars.Part("Accessory_Black"), { 0.0f, top + 0.07f, dz }, { 0.92f * wRoof, 0.014f, 0.03f }, 0.012f, glm::quat(1, 0, 0, 0), 3);
        for (const float side : { -1.0f, 1.0f })
            MeshBuilder::AddRoundedBox(bars.Part("Accessory_Black"), { side * 0.85f * wRoof, top + 0.015f, dz }, { 0.03f, 0.05f, 0.04f }, 0.01f,
                                       glm::quat(1, 0, 0, 0), 3);
    }
    MeshData box;
    box.name = "AXS_RoofBox";
    // At most 85 cm to either side, and no longer than the flat part of the roof on shorter cars.
    const float boxHalfZ = std::min(0.85f, 0.5f * (zWsTop - zRoofRear));
    // The box's underside is 9 cm above the roof reference and the bars' upper side 8.4 cm, so the
    // box clears them by 6 mm.
    MeshBuilder::AddRoundedBox(box.Part("Accessory_Box"), { 0.0f, top + 0.28f, 0.0f }, { 0.42f, 0.19f, boxHalfZ }, 0.12f);
    MeshData rack;
    rack.name = "AXS_BikeRack";
    MeshBuilder::AddRoundedBox(rack.Part("Accessory_Black"), { 0.0f, 0.0f, 0.0f }, { 0.55f, 0.025f, 0.22f }, 0.015f, glm::quat(1, 0, 0, 0), 3);
    MeshBuilder::AddRoundedBox(rack.Part("Accessory_Black"), { 0.0f, 0.16f, 0.02f }, { 0.025f, 0.18f, 0.025f }, 0.01f, glm::quat(1, 0, 0, 0), 3);
    MeshBuilder::AddRoundedBox(rack.Part("Accessory_Black"), { 0.0f, -0.18f, 0.2f }, { 0.03f, 0.03f, 0.16f }, 0.01f, glm::quat(1, 0, 0, 0), 3);
    MeshBuilder::AddRoundedBox(rack.Part("Lamp_Rear"), { 0.0f, 0.04f, -0.21f }, { 0.5f, 0.02f, 0.015f }, 0.008f, glm::quat(1, 0, 0, 0), 2);
    // Interior: rubber mats in the four footwells, just above the cabin floor.
    MeshData mats;
    mats.name = "AXS_FloorMats";
    const float driverX = -d.width * 0.21f;
    // The mats are centred 12 mm above the floor and are 16 mm thick, so they float 4 mm over it
    // and don't flicker against it.
    for (const float x : { driverX, -driverX })
        for (const float z : { hipFrontZ + 0.42f, hipRearZ + 0.40f })
            MeshBuilder::AddRoundedBox(mats.Part("Accessory_Black"), { x, cabinFloor + 0.012f, z }, { 0.2f, 0.008f, 0.17f }, 0.006f, glm::quat(1, 0, 0, 0), 2);

    struct Axs {
        std::string node;
        std::string key;
        std::string reference;
        bool interior;
        // Points to one of the local meshes above, which outlive the list because both end with
        // this method.
        MeshData* mesh;
        glm::vec3 pos;
        glm::vec3 viewOffset;
        nlohmann::json fields;
        nlohmann::json refs;
    };
    const std::string barsPath = "Accessories/AXS_RoofBars";
    const std::string boxPath = "Accessories/AXS_RoofBox";
    const std::string rackPath = "Accessories/AXS_BikeRack";
    std::vector<Axs> list = {
        { "AXS_RoofBars", "roofbars", "AXS-ROOFBARS", false, &bars, { 0.0f, 0.0f, roofMidZ }, { -2.6f, top + 1.4f, 2.2f }, nlohmann::json::object(),
          { { "axsToDesactivateAtEnd", { boxPath } } } },
        // The box sits on the bars: they come with it, and go off with it.
        // Box and rack together pass the car's load limit, so each one
        // switches the other off.
        { "AXS_RoofBox", "roofbox", "AXS-ROOFBOX", false, &box, { 0.0f, 0.0f, roofMidZ - 0.05f }, { -2.8f, top + 1.5f, 2.4f }, nlohmann::json::object(),
          { { "objsToActivate", { barsPath } }, { "axsToDesactivateAtStart", { rackPath } } } },
        // The rack blocks the tailgate: close the boot before showing it.
        { "AXS_BikeRack", "bikerack", "AXS-BIKERACK", false, &rack, { 0.0f, 0.62f, shape.Tail() - 0.34f }, { -1.9f, 0.7f, -2.8f },
          { { "animations", nlohmann::json::array({ AnimationStep("CloseTrunk", { "Open" }, 5) }) } }, { { "axsToDesactivateAtStart", { boxPath } } } },
        { "AXS_FloorMats", "floormats", "AXS-FLOORMATS", true, &mats, glm::vec3(0.0f), { 0.25f, hipY + 0.75f, hipRearZ - 0.2f },
          nlohmann::json::object(), nlohmann::json::object() },
    };
    accessoryPaths.clear();
    nlohmann::ordered_json axsSummary = nlohmann::ordered_json::array();
    for (auto& a : list) {
        // Each accessory hangs under its own node, so it can be shown or hidden as a whole.
        const int node = gltf.AddNode(a.node, group, a.pos, glm::quat(1, 0, 0, 0), gltf.AddMesh(*a.mesh));
        // Interior views look at the cabin floor between the seats.
        AddLookNode("View", node, a.viewOffset, a.interior ? glm::vec3(0.0f, cabinFloor, 0.5f * (hipFrontZ + hipRearZ)) : glm::vec3(0.0f));
        const std::string path = "Accessories/" + a.node;
        accessoryPaths.push_back(path);
        // Gives each accessory the full set of fields with neutral values. The update below
        // replaces just the keys an entry brings along, such as the bike rack's animations, and
        // leaves the rest as they are.
        nlohmann::json fields = { { "name", "axs_" + a.key + "_name" }, { "description", "axs_" + a.key + "_text" }, { "url", "" },
                                  { "videoUrl", "" }, { "reference", a.reference }, { "isInterior", a.interior }, { "activated", true },
                                  { "versionFilter", nlohmann::json::array() }, { "animations", nlohmann::json::array() },
                                  { "animationsAtEnd", nlohmann::json::array() } };
        fields.update(a.fields);
        nlohmann::json refs = { { "obj", path }, { "cameraPosition", path + "/View" } };
        // The entry's own links are added to the two that all accessories share, its object and
        // its camera.
        refs.update(a.refs);
        gltf.SetNodeExtras(node, { { "components", nlohmann::json::array({ Component("CarAXS", fields, refs) }) } });
        axsSummary.push_back({ { "name", fields["name"].get<std::string>() }, { "description", fields["description"].get<std::string>() },
                               { "reference", a.reference } });
    }
    summary["accessories"] = axsSummary;
}

void CarModelBuilder::AddTrunkVolume(int root)
{
    // The loading opening is on each volume's +z, so the volumes are turned
    // to face the rear: local z runs from the rear seats (-hz) to the
    // opening (+hz).
    const float hx = trunkHalf.x, hy = trunkHalf.y, hz = trunkHalf.z;
    // Pass 1: the boot behind the upright rear seats, a box.
    const std::vector<glm::vec2> box { { hz, -hy }, { -hz, -hy }, { -hz, hy }, { hz, hy } };
    // Half a turn about the vertical swaps the signs of x and z but leaves the volume centred in
    // the same place. This explains the minus signs in the second pass.
    int node = gltf.AddNode("TrunkVolume", root, trunkCenter, Yaw(180.0f));
    gltf.SetNodeExtras(node, { { "components", nlohmann::json::array({ SweptVolume(box, { { 0, 1, 2, 3 } }, hx) }) } });
    // Half sizes multiplied by 8 give cubic metres, and times 1000 gives litres. Half sizes of
    // 0.56, 0.25 and 0.45 m make 504 litres.
    summary["trunkVolumeLitres"] = std::round(8.0f * hx * hy * hz * 1000.0f);
    summary["trunkSize"] = Vec(2.0f * trunkHalf);

    // Pass 2: with the rear backrests folded, the boot steps up onto them
    // and reaches the front seats' backs.
    const float stepY = std::min(foldedFloorY + 0.01f, trunkCenter.y + hy - 0.15f) - trunkCenter.y;
    // The load space ends 55 cm ahead of the rear hip or 32 cm behind the front hip, whichever
    // comes first. With rows 85 cm apart the front hip decides, as 30 cm would remain otherwise.
    // The outer minus sign converts to the turned volume's own z.
    const float frontZ = -(std::min(hipRearZ + 0.55f, hipFrontZ - 0.32f) - trunkCenter.z);
    // Walks the L-shaped side view once round: along the low floor, up to the step, forward over
    // the folded backrests, up, and back along the top. Point 5 lies on the straight top edge so
    // that the shape can be split there into two rectangles.
    const std::vector<glm::vec2> stepped { { hz, -hy }, { -hz, -hy }, { -hz, stepY }, { frontZ, stepY }, { frontZ, hy }, { -hz, hy }, { hz, hy } };
    node = gltf.AddNode("TrunkVolume_Folded", root, trunkCenter, Yaw(180.0f));
    // The first rectangle is the boot itself and the second the space over the backrests. Together
    // they tile the outline, as SweptVolume requires for its end caps.
    gltf.SetNodeExtras(node, { { "components", nlohmann::json::array({ SweptVolume(stepped, { { 0, 1, 5, 6 }, { 2, 3, 4, 5 } }, hx) }) } });
    // The box from the first pass plus the part above the step. That part is as long as the
    // distance from -hz to frontZ, and hy - stepY is its height.
    summary["trunkVolumeFoldedLitres"] = std::round((8.0f * hx * hy * hz + 2.0f * hx * (hy - stepY) * (-hz - frontZ)) * 1000.0f);

}

nlohmann::json CarModelBuilder::TrunkConfiguration(bool withFamilyDemo) const
{
    // The base layer and the openings come first, so with five openings the first backrest is on
    // layer 6 and the second on 7. AddRootComponents adds its layers in the same order.
    const int firstSeatLayer = static_cast<int>(openings.size()) + 1;
    const std::vector<std::string> front { "Seat_Driver", "Seat_Passenger" };
    nlohmann::json row1 = nlohmann::json::array();
    for (const auto& seat : front)
        row1.push_back({ { "go", "Interior/" + seat } });
    // The estate's rear seats fold one by one; the others' as one bench.
    const bool split = d.bodyStyle == "estate";
    // row2 describes how each rear seat folds, resets collects what brings the car back to its
    // normal state, and foldAll lays both backrests down for the skiing demo.
    nlohmann::json row2 = nlohmann::json::array();
    nlohmann::json resets = nlohmann::json::array({ AnimationStep("CloseTrunk", { "Open" }, 5) });
    nlohmann::json foldAll = nlohmann::json::array();
    for (std::size_t k = 0; k < rearBackrests.size(); ++k) {
        const std::string& seat = rearBackrests[k].seat;
        const int layer = firstSeatLayer + static_cast<int>(k);
        nlohmann::json linked = nlohmann::json::array();
        // Names the other seat of the pair by its index, 1 for seat 0 and 0 for seat 1. The
        // formula holds for exactly two rear backrests, which is what AddInterior makes.
        if (!split)
            linked.push_back(static_cast<int>(1 - k));
        row2.push_back({ { "go", "Interior/" + seat }, { "isBackRestFoldable", true }, { "backrestFoldableLinked", linked },
            { "animationLayerBackFoldable", layer }, { "backFoldableLowAnimationTrigger", FoldTrigger(seat) },
            { "backFoldableHighAnimationTrigger", UnfoldTrigger(seat) } });
        // Raising is asked for just when the backrest is down, and folding just when it is up,
        // whether never moved ("Wait") or raised again ("High"). The state names must match the
        // animator layers.
        resets.push_back(AnimationStep(UnfoldTrigger(seat), { "Low" }, layer));
        foldAll.push_back(AnimationStep(FoldTrigger(seat), { "Wait", "High" }, layer));
    }
    const int used = 0, backrestFolded = 2;
    // Each layout gives one number per seat, in the order of the row lists, and names the volume
    // that fits it. All seats in use goes with the plain boot, folded rear backrests with the
    // stepped one.
    nlohmann::json layouts = nlohmann::json::array({
        { { "row1", { used, used } }, { "row2", { used, used } }, { "row3", nlohmann::json::array() }, { "volume", "TrunkVolume" } },
        { { "row1", { used, used } }, { "row2", { backrestFolded, backrestFolded } }, { "row3", nlohmann::json::array() },
            { "volume", "TrunkVolume_Folded" } },
    });

    // The demos' luggage is spawned under the car's root (where the
    // organiser finds it to outline it), posed here from the middle of the
    // boot floor: x across the boot, z from the rear seats (+) to the
    // opening (-).
    const float hx = trunkHalf.x, hz = trunkHalf.z;
    const glm::vec3 floor(0.0f, trunkCenter.y - trunkHalf.y, trunkCenter.z);
    // Positions are given from the middle of the boot floor and shifted into the car's space here,
    // so the luggage fits itself to cars of different size.
    auto put = [&](const std::string& name, glm::vec3 position, glm::vec3 euler) {
        return nlohmann::json { { "name", name }, { "localPosition", Vec(floor + position) }, { "localEuler", Vec(euler) } };
    };
    // Lying flat on its back, a suitcase's depth becomes its height.
    nlohmann::json weekend = nlohmann::json::array({
        put("LargeSuitcase", { -hx + 0.40f, 0.15f, hz - 0.52f }, { 90.0f, 0.0f, 0.0f }),
        put("CabinSuitcase", { hx - 0.12f, 0.0f, hz - 0.30f }, { 0.0f, 90.0f, 0.0f }),
        put("SportsBag", { -hx + 0.32f, 0.30f, hz - 0.30f }, { 0.0f, 0.0f, 0.0f }),
    });
    nlohmann::json family = nlohmann::json::array({
        put("Pram", { 0.0f, 0.0f, hz - 0.30f }, { 0.0f, 90.0f, 0.0f }),
        put("CabinSuitcase", { 0.0f, 0.10f, -hz + 0.02f }, { 90.0f, 0.0f, 0.0f }),
    });
    // The skis run from the opening up onto the folded backrests.
    const float rise = foldedFloorY - (trunkCenter.y - trunkHalf.y);
    // The skis are taken as 1.7 m long, and the slope lifts their far end by rise. A rise of 0.30
    // m gives about 10 degrees. A folded surface below the boot floor counts as level.
    const float tilt = std::atan2(std::max(rise, 0.0f), 1.7f);
    // The skis are placed by their middle, hence half their length, 0.85 m, along the slope. Their
    // lower end starts 5 cm inside the opening.
    nlohmann::json skiing = nlohmann::json::array({
        put("Skis", { -hx + 0.15f, 0.85f * std::sin(tilt) + 0.01f, -hz + 0.05f + 0.85f * std::cos(tilt) }, { -glm::degrees(tilt), 0.0f, 0.0f }),
        put("SportsBag", { hx - 0.32f, 0.0f, -hz + 0.20f }, { 0.0f, 0.0f, 0.0f }),
    });
    nlohmann::json demos = nlohmann::json::array();
    demos.push_back({ { "name", "[TRUNK_DEMO_WEEKEND]" }, { "accessories", weekend } });
    if (withFamilyDemo)
        demos.push_back({ { "name", "[TRUNK_DEMO_FAMILY]" }, { "accessories", family } });
    // The skiing demo alone brings animations, because its load needs the folded backrests under
    // it.
    demos.push_back({ { "name", "[TRUNK_DEMO_SKI]" }, { "animations", foldAll }, { "accessories", skiing } });

    return {
        { "layoutToSeats", layouts },
        { "demos", demos },
        { "animationsToReset", resets },
        { "objsToHide", nlohmann::json::array() },
        { "seatsDescription", { { "row1Seats", row1 }, { "row2Seats", row2 }, { "row3Seats", nlohmann::json::array() } } },
    };
}

nlohmann::json CarModelBuilder::TrunkByVersion() const
{
    // A configurable car's sport versions carry no pram demo: their set-up
    // is their own, and every other version takes the one of "all".
    nlohmann::json table = { { "all", TrunkConfiguration(true) } };
    // Just the sport versions get an entry of their own, so a car without versions has "all" as
    // its single key. The key is the same cleaned form that UspByVersion uses.
    for (const auto& v : d.configurator.versions)
        if (v.sportParts)
            table[VersionKey(v.id)] = TrunkConfiguration(false);
    return table;
}

void CarModelBuilder::AddShadow(int root)
{
    MeshData shadow;
    shadow.name = "Shadow";
    const float hx = d.width * 0.5f + 0.25f;
    const float hz = d.length * 0.5f + 0.3f;
    // A flat sheet 5 mm above the ground, which keeps it from coinciding with the road. It is 25
    // cm wider on each side and 30 cm longer at each end than the car, to leave room for a soft
    // edge.
    MeshBuilder::AddQuad(shadow.Part("Shadow"), { -hx, 0.005f, -hz }, { hx, 0.005f, -hz }, { hx, 0.005f, hz }, { -hx, 0.005f, hz }, { 0, 1, 0 });
    gltf.AddNode("Shadow", root, glm::vec3(0.0f), glm::quat(1, 0, 0, 0), gltf.AddMesh(shadow));
}

// ---------------------------------------------------------------------------
// 8. Version parts and the configurator's component data
// ---------------------------------------------------------------------------

void CarModelBuilder::AddVersionParts(int bodyNode, int bootNode)
{
    // Repeats the grille position from AddBodyAndOpenings, which skips its own grille on
    // configurable cars so that there aren't two in one place.
    const float y = 0.5f * (d.sillHeight + shape.Belt(shape.Nose() - 0.1f)) + 0.02f;
    const float z = shape.SurfaceFront(0.0f, y);
    const float halfX = shape.HalfWidth(z - 0.05f) * 0.42f;

    // The plain grille: chrome bars on a dark back.
    MeshData grille;
    grille.name = "Grille";
    MeshBuilder::AddRoundedBox(grille.Part("Trim"), { 0.0f, y, z - 0.03f }, { halfX, 0.07f, 0.05f }, 0.03f);
    for (const float dy : { -0.035f, 0.0f, 0.035f })
        MeshBuilder::AddRoundedBox(grille.Part("Grille_Chrome"), { 0.0f, y + dy, z + 0.005f }, { halfX * 0.92f, 0.008f, 0.012f }, 0.006f,
                                   glm::quat(1, 0, 0, 0), 2);
    // Both grilles are placed in the model on top of each other. ConfiguratorComponent refers to
    // them by path and gives each its versions, so the node names must match the ones written
    // there.
    gltf.AddNode("Grille", bodyNode, glm::vec3(0.0f), glm::quat(1, 0, 0, 0), gltf.AddMesh(grille));

    // The sport grille: taller, all black, with a red line across.
    MeshData sport;
    sport.name = "GrilleSport";
    MeshBuilder::AddRoundedBox(sport.Part("Accessory_Black"), { 0.0f, y - 0.02f, z - 0.035f }, { halfX * 1.2f, 0.11f, 0.055f }, 0.04f);
    MeshBuilder::AddRoundedBox(sport.Part("Lamp_Rear"), { 0.0f, y + 0.05f, z + 0.008f }, { halfX * 1.1f, 0.008f, 0.01f }, 0.005f,
                               glm::quat(1, 0, 0, 0), 2);
    gltf.AddNode("GrilleSport", bodyNode, glm::vec3(0.0f), glm::quat(1, 0, 0, 0), gltf.AddMesh(sport));

    // The roof spoiler rides on the tailgate, just behind its hinge.
    const float wRoof = shape.HalfWidth(zLidHinge) * d.tumblehome;
    MeshData spoiler;
    spoiler.name = "RoofSpoiler";
    // The lid's node lies at the hinge, so these offsets count from there: the blade reaches from
    // just ahead of the hinge to about 30 cm behind it and swings up with the lid.
    MeshBuilder::AddRoundedBox(spoiler.Part("Accessory_Black"), { 0.0f, -0.005f, -0.14f }, { 0.95f * wRoof, 0.015f, 0.16f }, 0.012f, Pitch(-6.0f));
    for (const float side : { -1.0f, 1.0f })
        MeshBuilder::AddRoundedBox(spoiler.Part("Accessory_Black"), { side * 0.9f * wRoof, -0.02f, -0.08f }, { 0.02f, 0.02f, 0.09f }, 0.01f,
                                   glm::quat(1, 0, 0, 0), 2);
    gltf.AddNode("RoofSpoiler", bootNode, glm::vec3(0.0f), glm::quat(1, 0, 0, 0), gltf.AddMesh(spoiler));
}

nlohmann::json CarModelBuilder::ConfiguratorComponent() const
{
    // Translates the design's choices into conditions and lists of nodes. It relies on the rim and
    // upholstery paths recorded by AddWheels and AddInterior, and on the nodes of AddVersionParts.
    const ConfiguratorDesign& c = d.configurator;
    nlohmann::json plain = nlohmann::json::array();
    nlohmann::json sporty = nlohmann::json::array();
    nlohmann::json versionIds = nlohmann::json::array();
    nlohmann::json defaultColors = nlohmann::json::object();
    // Splits the versions into two groups by their sport parts. Most of the conditions below are
    // written in terms of these groups and not of single versions.
    for (const auto& v : c.versions) {
        versionIds.push_back(v.id);
        (v.sportParts ? sporty : plain).push_back(v.id);
        defaultColors[v.id] = { { "primaryColor", v.primaryColor }, { "secondaryColor", v.secondaryColor } };
    }
    // A condition lists only what it tests; the reader takes a missing list as empty.
    auto inVersions = [](const nlohmann::json& ids) { return nlohmann::json::array({ { { "versions", ids } } }); };
    // The fields that all choices have in common. Callers then add what their kind needs, such as
    // "objs" for a list of nodes or "obj" for a single one.
    auto element = [](const std::string& id, nlohmann::json conditions) {
        return nlohmann::json { { "name", id }, { "id", id }, { "sprite", "" }, { "conditions", std::move(conditions) } };
    };
    auto withEquipment = [](const std::string& code) { return nlohmann::json::array({ { { "equipment", { code } } } }); };

    nlohmann::json wheels = nlohmann::json::array();
    // Each wheel is tied to the engine's equipment code, not to a version. The two entries list
    // the two sets of rims that share the same wheel nodes.
    auto wheel = element(c.wheelId, withEquipment(c.wheelEquipment));
    wheel["objs"] = rimPaths;
    wheels.push_back(wheel);
    auto sportWheel = element(c.sportWheelId, withEquipment(c.sportWheelEquipment));
    sportWheel["objs"] = sportRimPaths;
    wheels.push_back(sportWheel);

    nlohmann::json upholsteries = nlohmann::json::array();
    for (std::size_t i = 0; i < c.upholsteryIds.size(); ++i) {
        // The first upholstery, the cloth built into the interior, goes with the plain versions
        // and the further ones with the sport versions.
        auto u = element(c.upholsteryIds[i], inVersions(i == 0 ? plain : sporty));
        // An id without a cover gets an empty list and not an out-of-range read. That can happen
        // when the design has more ids than colours.
        u["objs"] = i < upholsteryPaths.size() ? nlohmann::json(upholsteryPaths[i]) : nlohmann::json::array();
        upholsteries.push_back(u);
    }

    nlohmann::json packs = nlohmann::json::array();
    for (const auto& id : c.packIds) {
        // The sport versions have the spoiler already.
        auto pack = element(id, id == c.spoilerPackId ? inVersions(plain) : nlohmann::json::array());
        pack["incompatiblePacks"] = nlohmann::json::array();
        packs.push_back(pack);
    }

    // The second paint is offered in the plain versions alone.
    auto twoTone = element(c.twoToneId, inVersions(plain));
    twoTone["colorCode"] = c.twoToneColor;
    twoTone["incompatibleColors"] = c.twoToneIncompatible;
    twoTone["packIDs"] = nlohmann::json::array();

    nlohmann::json elements = nlohmann::json::array();
    auto grille = element("grille", inVersions(plain));
    // These paths have to match the nodes AddVersionParts creates. The spoiler's path runs through
    // the boot because it is mounted on the lid.
    grille["obj"] = "Body/Grille";
    elements.push_back(grille);
    auto sportGrille = element("grille_sport", inVersions(sporty));
    sportGrille["obj"] = "Body/GrilleSport";
    elements.push_back(sportGrille);
    // Shown in the sport versions, and in the others with the spoiler pack.
    auto spoiler = element("roof_spoiler", nlohmann::json::array({ { { "versions", sporty } }, { { "packs", { c.spoilerPackId } } } }));
    spoiler["obj"] = "Body/Boot/RoofSpoiler";
    elements.push_back(spoiler);

    return Component("CarConfigurator", {
        { "defaultColors", defaultColors },
        { "secondaryColors", nlohmann::json::array({ twoTone }) },
        { "versionIDs", versionIds },
        { "enginesIDs", nlohmann::json::array() },
        { "wheels", wheels },
        { "upholsteries", upholsteries },
        { "packs", packs },
        { "elements", elements },
        { "carTextureSwitchElements", nlohmann::json::array() },
        { "forceCountryLanguage", "FR_fr" },
    });
}

// ---------------------------------------------------------------------------
// 9. Animations and component data
// ---------------------------------------------------------------------------

void CarModelBuilder::AddAnimations()
{
    // Eleven keys over one second, a tenth of a second apart. Doors, lid and backrests all share
    // these times.
    constexpr int keys = 11;
    std::vector<float> times;
    std::vector<float> eased;
    for (int i = 0; i < keys; ++i) {
        const float t = static_cast<float>(i) / (keys - 1);
        times.push_back(t);
        // Eases in and out, with no speed at either end: t = 0.2 becomes 0.104, t = 0.5 stays 0.5
        // and t = 0.8 becomes 0.896.
        eased.push_back(t * t * (3.0f - 2.0f * t));
    }
    // Closing begins at the fully open pose, so its first key matches the last one of opening. The
    // clip names made here are repeated in the animator states of AddRootComponents.
    for (const auto& o : openings) {
        std::vector<glm::quat> opening, closing;
        for (float e : eased) {
            opening.push_back(glm::slerp(glm::quat(1, 0, 0, 0), o.open, e));
            closing.push_back(glm::slerp(o.open, glm::quat(1, 0, 0, 0), e));
        }
        gltf.AddRotationAnimation(o.name + "_Open", o.node, times, opening);
        gltf.AddRotationAnimation(o.name + "_Close", o.node, times, closing);
    }
    // Equals the rest pose AddInterior gave the backrest's node, so folding starts without a jump.
    // From 12 degrees back to 90 forward the backrest turns through 102 degrees.
    const glm::quat upright = Pitch(-BackrestRake);
    const glm::quat folded = Pitch(90.0f);
    for (const auto& b : rearBackrests) {
        std::vector<glm::quat> folding, raising;
        for (float e : eased) {
            folding.push_back(glm::slerp(upright, folded, e));
            raising.push_back(glm::slerp(folded, upright, e));
        }
        gltf.AddRotationAnimation(b.seat + "_Fold", b.node, times, folding);
        gltf.AddRotationAnimation(b.seat + "_Unfold", b.node, times, raising);
    }
    // A wheel's travel, scrubbed rather than played: from half the travel
    // down, through its rest in the middle, to half the travel up.
    const glm::vec3 half { 0.0f, 0.5f * SuspensionTravel, 0.0f };
    for (const auto& w : springs) {
        // With a travel of 0.2 m the wheel goes from 10 cm below its rest position at time 0 to 10
        // cm above it at time 1, and time 0.5 is the rest. The clip moves the wheel node itself,
        // with tyre and rims under it.
        gltf.AddTranslationAnimation(w.name + "_Travel", w.wheelNode, { 0.0f, 1.0f }, { w.rest - half, w.rest + half });
    }
}

// The driving parts: the chassis box and the four wheel colliders on the
// root's rigid body, the followers of the wheels' poses, the engine sound
// and the endless terrain. The body rests on its springs with the tyres on
// the ground at the root's height.
// Dust that rises from the tyre while it rolls on the ground, and skid marks
// it leaves in sharp turns, both laid by the metre so that a car at rest
// piles none. The left wheels mark in turns to the right, the outer side,
// and the right wheels in turns to the left. Both sit where the tyre meets
// the ground, a little above it so the marks never sink into the sand.
void CarModelBuilder::AddWheelEffects(int follower, const std::string& followerPath, const std::string& wheelPath, int rotationWay)
{
    // The follower's origin is the wheel's hub, so going down by one radius reaches the contact
    // point, and 2 cm are added back to stay above the ground.
    const float r = d.wheelRadius;
    const int effects = gltf.AddNode("Effects", follower, { 0.0f, 0.02f - r, 0.0f });
    const int dust = gltf.AddNode("Dust", effects);
    // The emission by time is 0, so just distance covered releases dust. The two sides get
    // different seeds to keep their clouds from looking the same.
    gltf.SetNodeExtras(dust, { { "components", nlohmann::json::array({ Component("ParticleSystem",
        { { "rate", 0.0f }, { "rateOverDistance", 2.0f }, { "lifetime", 1.2f }, { "maxParticles", 60 }, { "startSpeed", 1.0f }, { "spread", 50.0f },
          { "gravity", 0.3f }, { "startSize", 0.2f }, { "endSize", 1.0f }, { "soft", true }, { "color", nlohmann::json::array({ 0.95f, 0.9f, 0.8f, 0.8f }) },
          { "seed", rotationWay > 0 ? 3 : 7 } }) }) } });
    const int marks = gltf.AddNode("Marks", effects);
    // At five marks a metre they lie 20 cm apart while each is 26 cm across, so they overlap into
    // one track. The limit of 400 covers 80 m of it.
    gltf.SetNodeExtras(marks, { { "components", nlohmann::json::array({ Component("ParticleSystem",
        { { "rate", 0.0f }, { "rateOverDistance", 5.0f }, { "lifetime", 8.0f }, { "maxParticles", 400 }, { "startSpeed", 0.0f }, { "spread", 0.0f }, { "gravity", 0.0f },
          { "startSize", 0.26f }, { "endSize", 0.26f }, { "flat", true }, { "color", nlohmann::json::array({ 0.36f, 0.29f, 0.21f, 1.0f }) } }) }) } });
    gltf.SetNodeExtras(effects, { { "components", nlohmann::json::array({ Component("WheelVFXManager", { { "rotationWay", rotationWay } },
        { { "particlesToActivateOnGround", nlohmann::json::array({ followerPath + "/Effects/Dust" }) },
          { "steeringEffect", followerPath + "/Effects/Marks" }, { "wheelCollider", wheelPath } }) }) } });
}

void CarModelBuilder::AddDrivingParts(int root)
{
    constexpr float mass = 1300.0f;
    constexpr float travel = SuspensionTravel;
    constexpr float spring = 35000.0f;
    // How far the car's weight presses each spring: 1300 kg * 9.81 / 4 is about 3188 N, and
    // divided by 35000 N/m that makes 9.1 cm, close to the middle of the 20 cm travel.
    const float sag = mass * 9.81f / 4.0f / spring;
    const float r = d.wheelRadius;
    const int physics = gltf.AddNode("Physics", root);
    const float chassisBottom = d.sillHeight + 0.02f;
    // The box reaches up to 62 percent of the car's height, and is at least 20 cm high whatever
    // the proportions. At 1.45 m that is 0.90 m, with its lower side at 0.34 m for a sill of 0.32
    // m.
    const float chassisTop = std::max(chassisBottom + 0.2f, d.height * 0.62f);
    const int chassis = gltf.AddNode("Chassis", physics, { 0.0f, 0.5f * (chassisBottom + chassisTop), 0.5f * (shape.Nose() + shape.Tail()) });
    gltf.SetNodeExtras(chassis, { { "components", nlohmann::json::array({ Component("BoxCollider",
        { { "size", Vec({ d.width * 0.96f, chassisTop - chassisBottom, std::fabs(shape.Tail() - shape.Nose()) * 0.96f }) } }) }) } });
    const int colliders = gltf.AddNode("WheelColliders", physics);
    const int followers = gltf.AddNode("WheelPhysics", physics);
    // Three lists with one entry per wheel, all filled in the same pass. An index therefore means
    // the same wheel in each, which the car controller's data depends on.
    nlohmann::json colliderPaths = nlohmann::json::array(), meshPaths = nlohmann::json::array(), followerPaths = nlohmann::json::array();
    const std::pair<const char*, glm::vec2> wheels[] = {
        { "FL", { -wheelX, shape.FrontAxle() } }, { "FR", { wheelX, shape.FrontAxle() } },
        { "RL", { -wheelX, shape.RearAxle() } }, { "RR", { wheelX, shape.RearAxle() } },
    };
    for (const auto& [side, at] : wheels) {
        const std::string name = std::string("Wheel_") + side;
        // The collider sits above the hub by the part of the travel still left under load, about
        // 10.9 cm. Once the springs have taken the weight, the wheel hangs that far below it and
        // its hub is at one radius above the ground.
        const int wheel = gltf.AddNode(name, colliders, { at.x, r + travel - sag, at.y });
        // AddWheels has to run first. The record is found by name and used without a check, so
        // these names must equal the ones given there.
        auto& w = *std::find_if(springs.begin(), springs.end(), [&](const WheelSpring& s) { return s.name == name; });
        w.colliderNode = wheel;
        // The collider data is kept as well as written, because AddRootComponents sets this node's
        // components a second time to add the one that needs the animator layer.
        w.collider = Component("WheelCollider",
            { { "radius", Num(r) }, { "suspensionDistance", travel }, { "spring", spring }, { "damper", 4500.0f }, { "mass", 20.0f } });
        w.followerPath = "Physics/WheelPhysics/" + name + "/Follower";
        gltf.SetNodeExtras(wheel, { { "components", nlohmann::json::array({ w.collider }) } });
        // A follower's rest is its parent's origin, so its height is the wheel's rise.
        const int rest = gltf.AddNode(name, followers, { at.x, r, at.y });
        const int follower = gltf.AddNode("Follower", rest);
        // The sign tells left wheels (1) from right wheels (-1), for the marks that belong to the
        // outer side of a turn.
        AddWheelEffects(follower, "Physics/WheelPhysics/" + name + "/Follower", "Physics/WheelColliders/" + name, at.x < 0.0f ? 1 : -1);
        colliderPaths.push_back("Physics/WheelColliders/" + name);
        meshPaths.push_back("Body/" + name);
        followerPaths.push_back("Physics/WheelPhysics/" + name + "/Follower");
    }
    const int sound = gltf.AddNode("EngineSound", root);
    gltf.SetNodeExtras(sound, { { "components", nlohmann::json::array({ Component("EngineSound", nlohmann::json::object()) }) } });
    const int terrain = gltf.AddNode("DrivingTerrain", root);
    gltf.AddNode("StartPosition", terrain);
    gltf.AddNode("Tiles", terrain);
    gltf.SetNodeExtras(terrain, { { "components", nlohmann::json::array({ Component("DrivingTerrain",
        { { "width", 50.0f }, { "nbTiles", 5 } }, { { "startPosition", "DrivingTerrain/StartPosition" }, { "tilesParent", "DrivingTerrain/Tiles" } }) }) } });

    // Collected here, where the wheel paths are known, but placed on the root later, since
    // AddRootComponents writes the root's components all at once.
    drivingComponents = nlohmann::json::array({
        Component("Rigidbody", { { "mass", mass }, { "isKinematic", true } }),
        Component("CarController",
            { { "driveType", 2 }, { "speedType", 0 }, { "maximumSteerAngle", 28.0f }, { "steerHelper", 0.6f }, { "tractionControl", 0.4f },
              { "fullTorqueOverAllWheels", 3200.0f }, { "reverseTorque", 900.0f }, { "downforce", 100.0f }, { "topspeed", 110.0f },
              { "revRangeBoundary", 1.0f }, { "slipLimit", 0.4f }, { "brakeTorque", 20000.0f } },
            { { "wheelColliders", colliderPaths }, { "wheelMeshes", meshPaths }, { "wheelPhysics", followerPaths } }),
        Component("CarUserControl", { { "steeringFactor", 2.0f }, { "activateKeyboard", true } }),
    });
}

void CarModelBuilder::AddRootComponents(int root)
{
    // Layer 0 is the idle base layer; layers 1 to 5 are the front-left,
    // front-right, rear-left and rear-right doors and the boot, each resting
    // in "Wait" until its first open trigger.
    nlohmann::json layers = nlohmann::json::array();
    // Layer numbers are positions in this list. For this car's parts they are 0 for the base, 1 to
    // 5 for the openings, 6 and 7 for the backrests and 8 to 11 for the wheels, so a new layer
    // belongs at the end.
    layers.push_back({ { "name", "Base" }, { "defaultState", "Idle" },
                       { "states", nlohmann::json::array({ { { "name", "Idle" }, { "clip", "" }, { "loop", false } } }) },
                       { "transitions", nlohmann::json::array() } });
    nlohmann::json parameters = nlohmann::json::array();
    for (const auto& o : openings) {
        // There is no way from "Wait" to "Close", so a close trigger has no effect on a panel that
        // was never opened. Clip names must equal those made in AddAnimations.
        layers.push_back({
            { "name", o.layer },
            { "defaultState", "Wait" },
            { "states", nlohmann::json::array({
                { { "name", "Wait" }, { "clip", "" }, { "loop", false } },
                { { "name", "Open" }, { "clip", o.name + "_Open" }, { "loop", false } },
                { { "name", "Close" }, { "clip", o.name + "_Close" }, { "loop", false } },
            }) },
            { "transitions", nlohmann::json::array({
                { { "from", "Wait" }, { "to", "Open" }, { "trigger", o.openTrigger } },
                { { "from", "Close" }, { "to", "Open" }, { "trigger", o.openTrigger } },
                { { "from", "Open" }, { "to", "Close" }, { "trigger", o.closeTrigger } },
            }) },
        });
        // Each trigger used in a transition is also declared as a parameter.
        parameters.push_back({ { "name", o.openTrigger }, { "type", "trigger" } });
        parameters.push_back({ { "name", o.closeTrigger }, { "type", "trigger" } });
    }

    // Then one layer per folding backrest: "Wait" upright at rest, "Low"
    // folded, "High" raised again, as the trunk organiser reads them.
    for (std::size_t k = 0; k < rearBackrests.size(); ++k) {
        const auto& b = rearBackrests[k];
        layers.push_back({
            { "name", b.seat },
            { "defaultState", "Wait" },
            { "states", nlohmann::json::array({
                { { "name", "Wait" }, { "clip", "" }, { "loop", false } },
                { { "name", "Low" }, { "clip", b.seat + "_Fold" }, { "loop", false } },
                { { "name", "High" }, { "clip", b.seat + "_Unfold" }, { "loop", false } },
            }) },
            { "transitions", nlohmann::json::array({
                { { "from", "Wait" }, { "to", "Low" }, { "trigger", FoldTrigger(b.seat) } },
                { { "from", "High" }, { "to", "Low" }, { "trigger", FoldTrigger(b.seat) } },
                { { "from", "Low" }, { "to", "High" }, { "trigger", UnfoldTrigger(b.seat) } },
            }) },
        });
        parameters.push_back({ { "name", FoldTrigger(b.seat) }, { "type", "trigger" } });
        parameters.push_back({ { "name", UnfoldTrigger(b.seat) }, { "type", "trigger" } });
    }

    // Last, one layer per wheel on its spring, resting on no clip until the
    // wheel's travel is scrubbed; the wheel's collider node does the scrubbing.
    for (const auto& w : springs) {
        // Read before the layer is pushed, so it is the index the new layer is about to get: 8 for
        // the first wheel.
        const int layer = static_cast<int>(layers.size());
        layers.push_back({
            { "name", w.name + "_Spring" },
            { "defaultState", "Rest" },
            { "states", nlohmann::json::array({
                { { "name", "Rest" }, { "clip", "" }, { "loop", false } },
                { { "name", "Travel" }, { "clip", w.name + "_Travel" }, { "loop", false } },
            }) },
            { "transitions", nlohmann::json::array() },
        });
        // Writes the collider again together with the component that follows the spring. This had
        // to wait until the layer number was known.
        gltf.SetNodeExtras(w.colliderNode, { { "components", nlohmann::json::array({ w.collider,
            Component("WheelPositionCompute", { { "animationLayer", layer } }, { { "target", w.followerPath }, { "animator", "" } }) }) } });
    }

    nlohmann::json doors = nlohmann::json::array();
    // Stops one short of the end because the last opening is the boot, which has its own entry
    // below. Writing i + 1 < size() also avoids the wrap-round of size() - 1 on an empty list.
    for (std::size_t i = 0; i + 1 < openings.size(); ++i)
        doors.push_back("Body/" + openings[i].name);

    nlohmann::json carFields = {
        { "carId", d.id },
        { "carName", d.name },
        { "carDefinition", d.definition },
        { "defaultColor", d.defaultColor },
        { "defaultColorSecondary", d.defaultColorSecondary },
        { "carBodyMaterials", { "Paint_Primary" } },
        { "carBodyMaterialsSecondary", { "Paint_Secondary" } },
        { "glassMaterial", "Glass" },
    };
    // The paths are plain text and have to match the node names chosen in the other methods.
    // Renaming or moving a node there means changing its path here as well.
    nlohmann::json carRefs = {
        { "carBody", "Body" },
        { "shadow", "Shadow" },
        { "driverView", "Viewpoints/Viewpoint_Driver" },
        { "trunkView", "Viewpoints/Viewpoint_Trunk" },
        { "chaseCamPos", "Viewpoints/ChaseCam" },
        { "seatPoses", seatPosePaths },
        { "bodyAnimator", "" },
        { "carUSPManager", "" },
        { "carAXSManager", "" },
        { "trunkManager", "" },
        { "doors", doors },
        { "bootLid", "Body/Boot" },
        { "headlamps", "Lights/Headlamps" },
        { "headlampsLight", "Lights/HeadlampsLight" },
        { "rearLights", "Body/Boot/RearLights" },
        { "stopLights", { "Body/Boot/StopLights/Lamp_Stop_High" } },
        { "brakeLight", "Body/Boot/BrakeLight" },
        { "interiorMeshes", { "Interior" } },
        { "engineSound", "EngineSound" },
    };
    // Cars that can't be configured carry neither this link nor the component it belongs to, which
    // is added under the same condition below.
    if (d.Configurable())
        carRefs["configurator"] = "";
    // The two tables by version are built at this point, after the hotspots, the seats and the
    // openings they read have been recorded.
    nlohmann::json components = nlohmann::json::array({
        Component("CarAnimated", carFields, carRefs),
        Component("Animator", { { "layers", layers }, { "parameters", parameters } }),
        Component("CarUSPManager", { { "isDisabled", false }, { "uspByVersions", UspByVersion() } }, { { "usps", hotspotPaths } }),
        Component("CarAXSManager", { { "isDisabled", false } }, { { "axsList", accessoryPaths } }),
        Component("TrunkManager",
            { { "trunkAnimation", AnimationStep("OpenTrunk", { "Wait", "Close" }, 5) }, { "trunkByVersion", TrunkByVersion() } },
            { { "volume", "TrunkVolume" } }),
    });
    if (d.Configurable())
        components.push_back(ConfiguratorComponent());
    for (const auto& part : drivingComponents)
        components.push_back(part);
    // One call with the complete list, so components for the root have to be gathered before it.
    gltf.SetNodeExtras(root, { { "components", components } });
}

bool CarModelBuilder::Build(const std::string& glbPath, const std::string& texturesDir)
{
    // Runs the steps in the order their shared data needs, then writes the model and the large
    // textures. It returns false as soon as a file can't be written, and files already written
    // stay on disk.
    summary = nlohmann::ordered_json::object();
    summary["carId"] = d.id;
    summary["carName"] = d.name;
    summary["bodyStyle"] = d.bodyStyle;
    summary["carDefinition"] = d.definition;
    summary["defaultColor"] = d.defaultColor;
    summary["defaultColorSecondary"] = d.defaultColorSecondary;
    // Rounds in double to whole millimetres, so 1.45f appears as 1.45 and not as 1.4500000477.
    auto mm = [](float v) { return std::round(static_cast<double>(v) * 1000.0) / 1000.0; };
    summary["dimensions"] = { { "length", mm(d.length) }, { "width", mm(d.width) }, { "height", mm(d.height) }, { "wheelbase", mm(d.wheelbase) } };
    summary["textures"] = StreamedTextures();
    // Comes before the Add methods that make geometry, as they all take their positions or the
    // shell grid from it.
    Plan();
    AddMaterials();
    // The root is named after the car's id and has no parent, hence -1. Paths in the component
    // data start below it.
    const int root = gltf.AddNode(d.id, -1);
    const int body = gltf.AddNode("Body", root);
    AddBodyAndOpenings(body);
    AddWheels(body);
    // Needs the boot's node for the spoiler, which exists once AddBodyAndOpenings has run.
    if (d.Configurable())
        AddVersionParts(body, openings.back().node);
    AddInterior(root);
    AddLights(root, openings.back().node);
    // Follows AddLights, since two of its hotspots are placed at the lamp positions recorded
    // there.
    AddViewpointsAndHotspots(root);
    AddAccessories(root);
    AddTrunkVolume(root);
    AddShadow(root);
    // The clips need the nodes of the openings, the rear backrests and the wheels, so they come
    // after all three.
    AddAnimations();
    AddDrivingParts(root);
    // Last of the building steps: it reads the collider nodes from AddDrivingParts as well as the
    // recorded paths.
    AddRootComponents(root);

    if (!gltf.WriteGlb(glbPath))
        return false;
    // Draws the same pictures as AddMaterials, under the same names and tints, at 512 pixels and
    // not 32.
    for (const auto& name : StreamedTextures()) {
        const auto png = TextureMaker::MakePng(name, 512, TextureTint(name));
        const std::string path = texturesDir + "/" + name + ".png";
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        // One check covers both cases: a stream that failed to open stays in its failed state
        // through the write, so a missing folder is reported here too.
        if (!out) {
            std::fprintf(stderr, "[samplegen] cannot write %s\n", path.c_str());
            return false;
        }
    }

    return true;
}

}
