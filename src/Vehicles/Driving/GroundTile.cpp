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

// Every tile of one width draws the same mesh with the same material, so
// that laying a tile while driving makes no new geometry or texture. The
// tiles own them; the cache only finds them while tiles exist.
struct TileLook {
    std::shared_ptr<engine::Mesh> mesh;
    std::shared_ptr<engine::Material> material;
};

TileLook Look(float width)
{
    static float cachedWidth = 0.0f;
    static std::weak_ptr<engine::Mesh> cachedMesh;
    static std::weak_ptr<engine::Material> cachedMaterial;
    TileLook look { cachedMesh.lock(), cachedMaterial.lock() };
    if (look.mesh && look.material && cachedWidth == width) {
        return look;
    }
    look.mesh = std::make_shared<engine::Mesh>(engine::Mesh::Plane(width));
    for (auto& uv : look.mesh->uv) {
        uv *= Repeats;
    }
    look.material = std::make_shared<engine::Material>("Standard");
    look.material->name = "Ground";
    look.material->SetColor("_Color", { 1.0f, 1.0f, 1.0f, 1.0f });
    look.material->SetTexture("_MainTex", SandTexture());
    look.material->SetFloat("_Smoothness", 0.05f);
    look.material->SetFloat("_Metallic", 0.0f);
    cachedWidth = width;
    cachedMesh = look.mesh;
    cachedMaterial = look.material;
    return look;
}

}

engine::SceneObject& MakeGroundTile(engine::SceneObject& parent, float width)
{
    auto& tile = parent.CreateChild("Tile");
    const auto look = Look(width);
    tile.AddComponent<engine::MeshFilter>().mesh = look.mesh;
    auto& renderer = tile.AddComponent<engine::MeshRenderer>();
    renderer.SetSharedMaterial(look.material);
    renderer.castShadows = false;
    auto& ground = tile.AddComponent<engine::BoxCollider>();
    ground.SetSize({ width, 1.0f, width });
    ground.SetCenter({ 0.0f, -0.5f, 0.0f });
    return tile;
}
