#include "Vehicles/Driving/DrivingTerrain.h"

#include "engine/core/Transform.h"
#include "engine/core/World.h"

#include <cmath>
#include <cstdlib>

int DrivingTerrain::TileIndex(float metres, float width)
{
    return static_cast<int>(std::nearbyint(metres / width));
}

void DrivingTerrain::Start()
{
    if (auto* parent = tilesParent.Get()) {
        for (auto* child : parent->ChildrenSnapshot()) {
            GetWorld().Destroy(*child);
        }
    }
    tiles.clear();
    StartPass();
}

void DrivingTerrain::StartPass()
{
    StopRoutine(tilesRoutine);
    tilesRoutine = StartRoutine(GenerateTilesRoutine());
}

void DrivingTerrain::Update()
{
    auto* followed = target.Get();
    if (!followed) {
        return;
    }
    const engine::Vec3 at = followed->GetTransform().Position();
    currentTargetPosOnTilesX = at.x / width;
    currentTargetPosOnTilesY = at.z / width;
    if (glm::distance(at, lastPositionGeneration) > width / 3.0f) {
        StartPass();
        lastPositionGeneration = at;
    }
}

void DrivingTerrain::RemoveUselessTiles(int x, int y)
{
    for (auto i = tiles.size(); i-- > 0;) {
        auto* tile = tiles[i].Get();
        if (tile && std::abs(tile->x - x) <= nbTiles && std::abs(tile->y - y) <= nbTiles) {
            continue;
        }
        if (tile) {
            GetWorld().Destroy(tile->Owner());
        }
        tiles.erase(tiles.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

bool DrivingTerrain::CheckExistingTile(int x, int y) const
{
    for (const auto& ref : tiles) {
        if (auto* tile = ref.Get(); tile && tile->x == x && tile->y == y) {
            return true;
        }
    }
    return false;
}

engine::Routine DrivingTerrain::GenerateTilesRoutine()
{
    const int cx = static_cast<int>(std::nearbyint(currentTargetPosOnTilesX));
    const int cy = static_cast<int>(std::nearbyint(currentTargetPosOnTilesY));
    RemoveUselessTiles(cx, cy);
    for (int i = -nbTiles; i <= nbTiles; ++i) {
        for (int j = -nbTiles; j <= nbTiles; ++j) {
            const int x = cx + i;
            const int y = cy + j;
            auto* parent = tilesParent.Get();
            const auto& make = i == 0 && j == 0 && firstTileTemplate ? firstTileTemplate : tileTemplate;
            if (parent && make && !CheckExistingTile(x, y)) {
                auto& object = make(*parent);
                object.GetTransform().SetPositionAndRotation({ width * static_cast<float>(x), 0.0f, width * static_cast<float>(y) },
                                                             engine::Math::Identity());
                auto* tile = object.GetComponent<TerrainTile>();
                if (!tile) {
                    tile = &object.AddComponent<TerrainTile>();
                }
                tile->x = x;
                tile->y = y;
                tiles.emplace_back(tile);
            }
            co_await engine::EndOfFrame {};
        }
    }
    tilesRoutine.Reset();
}

void DrivingTerrain::SetSkyExposure(float exposure)
{
    skyEnvironment.exposure = exposure;
    if (oldSky) {
        engine::RenderSettings::Of(GetWorld()).environment.exposure = exposure;
    }
}

void DrivingTerrain::OnEnable()
{
    auto& settings = engine::RenderSettings::Of(GetWorld());
    oldSky = SavedSky { settings.environment, settings.reflectionIntensity, settings.imageLighting };
    settings.environment = skyEnvironment;
    settings.reflectionIntensity = 1.0f;
    // Outdoors: the sky lights the car, not the studio's soft boxes.
    settings.imageLighting = false;
}

void DrivingTerrain::OnDisable()
{
    if (!oldSky) {
        return;
    }
    auto& settings = engine::RenderSettings::Of(GetWorld());
    settings.environment = oldSky->environment;
    settings.reflectionIntensity = oldSky->reflectionIntensity;
    settings.imageLighting = oldSky->imageLighting;
    oldSky.reset();
}
