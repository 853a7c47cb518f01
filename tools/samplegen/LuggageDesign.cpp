#include "samplegen/LuggageDesign.h"

#include "samplegen/MeshBuilder.h"

#include <algorithm>

namespace tools {

namespace {

GltfBuilder::MaterialDesc Paint(const std::string& name, glm::vec4 color, float roughness = 0.6f)
{
    GltfBuilder::MaterialDesc m;
    m.name = name;
    m.baseColor = color;
    m.roughness = roughness;
    m.shader = "Standard";
    return m;
}

// A model named `name` standing for the built-in object `equivalent`, drawn
// with the two materials.
LuggageModel Begin(const std::string& name, const std::string& equivalent, GltfBuilder::MaterialDesc first, GltfBuilder::MaterialDesc second)
{
    LuggageModel m;
    m.name = name;
    m.userObjectEquivalent = equivalent;
    m.mesh.name = name;
    m.materials = { std::move(first), std::move(second) };
    return m;
}

// A hard-shell suitcase of the given outer size: its shell on four small
// wheels and a carry handle on top. Parts only touch, never overlap, so a
// vertical line through the model crosses each part's surface in pairs.
LuggageModel Suitcase(const std::string& name, const std::string& equivalent, glm::vec3 size, glm::vec4 shell)
{
    const std::string shellName = "Luggage_" + name + "_Shell";
    const std::string trimName = "Luggage_" + name + "_Trim";
    LuggageModel m = Begin(name, equivalent, Paint(shellName, shell, 0.35f), Paint(trimName, { 0.08f, 0.08f, 0.09f, 1.0f }));
    const float wheel = 0.025f;
    const float handle = 0.025f;
    const float body = size.y - wheel - handle;
    MeshBuilder::AddRoundedBox(m.mesh.Part(shellName), { 0.0f, wheel + 0.5f * body, 0.0f }, { 0.5f * size.x, 0.5f * body, 0.5f * size.z },
        0.03f);
    Primitive& trim = m.mesh.Part(trimName);
    const float top = wheel + body;
    for (const float x : { -0.07f, 0.07f }) {
        MeshBuilder::AddRoundedBox(trim, { x, top + 0.005f, 0.0f }, { 0.012f, 0.005f, 0.012f }, 0.003f, glm::quat(1, 0, 0, 0), 2);
    }
    MeshBuilder::AddRoundedBox(trim, { 0.0f, top + 0.01f + 0.0075f, 0.0f }, { 0.085f, 0.0075f, 0.014f }, 0.006f, glm::quat(1, 0, 0, 0), 2);
    for (const float x : { -1.0f, 1.0f }) {
        for (const float z : { -1.0f, 1.0f }) {
            MeshBuilder::AddRoundedBox(trim, { x * (0.5f * size.x - 0.04f), 0.5f * wheel, z * (0.5f * size.z - 0.03f) },
                { 0.02f, 0.5f * wheel, 0.02f }, 0.008f, glm::quat(1, 0, 0, 0), 2);
        }
    }
    return m;
}

// A soft holdall: a rounded cylinder lying along x with a strap on top.
LuggageModel SportsBag()
{
    LuggageModel m = Begin("SportsBag", "Sports bag", Paint("Luggage_SportsBag_Cloth", { 0.72f, 0.12f, 0.10f, 1.0f }, 0.9f),
        Paint("Luggage_SportsBag_Strap", { 0.1f, 0.1f, 0.1f, 1.0f }, 0.8f));
    const float r = 0.14f;
    const std::vector<glm::vec2> profile { { -0.30f, 0.0f }, { -0.30f, 0.11f }, { -0.28f, r }, { 0.28f, r }, { 0.30f, 0.11f }, { 0.30f, 0.0f } };
    MeshBuilder::AddLathe(m.mesh.Part("Luggage_SportsBag_Cloth"), profile, 24, { 0.0f, r, 0.0f });
    MeshBuilder::AddRoundedBox(m.mesh.Part("Luggage_SportsBag_Strap"), { 0.0f, 2.0f * r + 0.01f, 0.0f }, { 0.12f, 0.01f, 0.02f }, 0.004f,
        glm::quat(1, 0, 0, 0), 2);
    return m;
}

// A folded pram: four wheels under a flat folded frame with its push bar
// at the back. The space between the wheels stays empty, so the packer can
// slide a flat object under it.
LuggageModel Pram()
{
    LuggageModel m = Begin("Pram", "Pram", Paint("Luggage_Pram_Frame", { 0.22f, 0.24f, 0.27f, 1.0f }, 0.5f),
        Paint("Luggage_Pram_Tyre", { 0.05f, 0.05f, 0.05f, 1.0f }, 0.9f));
    const float wheelR = 0.09f;
    const std::vector<glm::vec2> tyre { { -0.02f, 0.0f }, { -0.02f, wheelR }, { 0.02f, wheelR }, { 0.02f, 0.0f } };
    for (const float x : { -0.255f, 0.255f }) {
        for (const float z : { -0.33f, 0.33f }) {
            MeshBuilder::AddLathe(m.mesh.Part("Luggage_Pram_Tyre"), tyre, 16, { x, wheelR, z });
        }
    }
    // The frame hangs 12 cm above the floor: low enough to rest on the
    // wheels as a rigid load, high enough to leave room under it.
    Primitive& frame = m.mesh.Part("Luggage_Pram_Frame");
    MeshBuilder::AddRoundedBox(frame, { 0.0f, 0.21f, 0.0f }, { 0.23f, 0.09f, 0.425f }, 0.03f);
    MeshBuilder::AddRoundedBox(frame, { 0.0f, 0.35f, 0.39f }, { 0.23f, 0.05f, 0.03f }, 0.015f, glm::quat(1, 0, 0, 0), 3);
    return m;
}

// A pair of skis side by side, bindings up.
LuggageModel Skis()
{
    LuggageModel m = Begin("Skis", "Skis", Paint("Luggage_Skis_Board", { 0.92f, 0.92f, 0.95f, 1.0f }, 0.3f),
        Paint("Luggage_Skis_Binding", { 0.95f, 0.45f, 0.08f, 1.0f }, 0.5f));
    for (const float x : { -0.05f, 0.05f }) {
        MeshBuilder::AddRoundedBox(m.mesh.Part("Luggage_Skis_Board"), { x, 0.015f, 0.0f }, { 0.045f, 0.015f, 0.85f }, 0.01f, glm::quat(1, 0, 0, 0), 3);
        MeshBuilder::AddRoundedBox(m.mesh.Part("Luggage_Skis_Binding"), { x, 0.065f, 0.0f }, { 0.04f, 0.035f, 0.12f }, 0.015f, glm::quat(1, 0, 0, 0), 3);
    }
    return m;
}

}

std::vector<LuggageModel> SampleLuggageModels()
{
    return {
        Suitcase("CabinSuitcase", "Cabin suitcase", { 0.55f, 0.40f, 0.20f }, { 0.16f, 0.30f, 0.55f, 1.0f }),
        Suitcase("LargeSuitcase", "Large suitcase", { 0.75f, 0.50f, 0.30f }, { 0.55f, 0.57f, 0.60f, 1.0f }),
        SportsBag(),
        Pram(),
        Skis(),
    };
}

std::vector<glm::vec3> TriangleCorners(const MeshData& mesh)
{
    std::vector<glm::vec3> corners;
    for (const Primitive& p : mesh.primitives) {
        for (const std::uint32_t i : p.indices) {
            corners.push_back(p.vertices[i].position);
        }
    }
    return corners;
}

void MeshBounds(const MeshData& mesh, glm::vec3& lo, glm::vec3& hi)
{
    bool first = true;
    lo = hi = glm::vec3(0.0f);
    for (const Primitive& p : mesh.primitives) {
        for (const Vertex& v : p.vertices) {
            lo = first ? v.position : glm::min(lo, v.position);
            hi = first ? v.position : glm::max(hi, v.position);
            first = false;
        }
    }
}

}
