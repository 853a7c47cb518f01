#include "Vehicles/Driving/GroundTile.h"

#include "engine/core/SceneObject.h"
#include "engine/image/Image.h"
#include "engine/physics/PrimitiveColliders.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture2D.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

namespace {

constexpr int TextureSize = 512;
// The texture repeats this many times along a tile's edge.
constexpr float Repeats = 5.0f;

// Sand with ripples and darker patches. Every wave has a whole number of
// periods over the texture, so its left edge continues its right one.
std::shared_ptr<engine::Texture2D> SandTexture()
{
    static std::weak_ptr<engine::Texture2D> shared;
    if (auto existing = shared.lock()) {
        return existing;
    }
    engine::Image image;
    image.width = image.height = TextureSize;
    image.pixels.resize(static_cast<std::size_t>(TextureSize) * TextureSize * 4);
    constexpr float Tau = 6.28318530718f;
    for (int y = 0; y < TextureSize; ++y) {
        for (int x = 0; x < TextureSize; ++x) {
            const float u = static_cast<float>(x) / TextureSize;
            const float v = static_cast<float>(y) / TextureSize;
            const float ripples = std::sin(Tau * (7.0f * u + 3.0f * v) + 1.5f * std::sin(Tau * 2.0f * v));
            const float patches = std::sin(Tau * 2.0f * u) * std::cos(Tau * 3.0f * v) + 0.5f * std::sin(Tau * (5.0f * u - 4.0f * v));
            const uint32_t hash = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u;
            const float grain = static_cast<float>((hash >> 8) & 0xff) / 255.0f - 0.5f;
            const float shade = 0.82f + 0.05f * ripples + 0.07f * patches + 0.06f * grain;
            auto* p = image.pixels.data() + (static_cast<std::size_t>(y) * TextureSize + static_cast<std::size_t>(x)) * 4;
            p[0] = static_cast<uint8_t>(std::clamp(shade * 222.0f, 0.0f, 255.0f));
            p[1] = static_cast<uint8_t>(std::clamp(shade * 184.0f, 0.0f, 255.0f));
            p[2] = static_cast<uint8_t>(std::clamp(shade * 132.0f, 0.0f, 255.0f));
            p[3] = 255;
        }
    }
    auto texture = engine::Texture2D::FromImage(image, true);
    texture->name = "Sand";
    shared = texture;
    return texture;
}

std::shared_ptr<engine::Mesh> TileMesh(float width)
{
    auto mesh = std::make_shared<engine::Mesh>(engine::Mesh::Plane(width));
    for (auto& uv : mesh->uv) {
        uv *= Repeats;
    }
    return mesh;
}

}

engine::SceneObject& MakeGroundTile(engine::SceneObject& parent, float width)
{
    auto& tile = parent.CreateChild("Tile");
    tile.AddComponent<engine::MeshFilter>().mesh = TileMesh(width);
    auto material = std::make_shared<engine::Material>("Standard");
    material->name = "Ground";
    material->SetColor("_Color", { 1.0f, 1.0f, 1.0f, 1.0f });
    material->SetTexture("_MainTex", SandTexture());
    material->SetFloat("_Smoothness", 0.05f);
    material->SetFloat("_Metallic", 0.0f);
    auto& renderer = tile.AddComponent<engine::MeshRenderer>();
    renderer.SetSharedMaterial(material);
    renderer.castShadows = false;
    auto& ground = tile.AddComponent<engine::BoxCollider>();
    ground.SetSize({ width, 1.0f, width });
    ground.SetCenter({ 0.0f, -0.5f, 0.0f });
    return tile;
}
