/*
 * Keeps a square of ground tiles laid around a followed object, and swaps the scene's sky for its
 * own while enabled. Movement of the target starts a pass, a routine that first removes far tiles
 * and then fills empty cells over several frames. The list of tiles is shared by all passes: a
 * cell found in it is skipped, so a new pass carries on where a stopped one left off.
 */
#include "Vehicles/Driving/DrivingTerrain.h"

#include "engine/core/Transform.h"
#include "engine/core/World.h"

#include <cmath>
#include <cstdlib>

int DrivingTerrain::TileIndex(float metres, float width)
{
    // Rounds to the nearest cell, as a tile is placed at its index times the width. With a width
    // of 100, 149 gives 1, 151 gives 2 and -60 gives -1.
    return static_cast<int>(std::nearbyint(metres / width));
}

void DrivingTerrain::Start()
{
    if (auto* parent = tilesParent.Get()) {
        // Walks a snapshot, so destroying a child cannot disturb the loop.
        for (auto* child : parent->ChildrenSnapshot()) {
            GetWorld().Destroy(*child);
        }
    }
    tiles.clear();
    // The first pass is laid around the car, not around the origin.
    if (auto* followed = target.Get()) {
        currentTargetPosOnTilesX = followed->GetTransform().Position().x / width;
        currentTargetPosOnTilesY = followed->GetTransform().Position().z / width;
    }
    StartPass();
}

void DrivingTerrain::StartPass()
{
    // The running pass is stopped first, so two passes never lay tiles side by side around
    // different centres.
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
    // With a width of 90, a new pass starts once the target is more than 30 from where the last
    // one was started here.
    if (glm::distance(at, lastPositionGeneration) > width / 3.0f) {
        StartPass();
        lastPositionGeneration = at;
    }
}

void DrivingTerrain::RemoveUselessTiles(int x, int y)
{
    // Goes backwards so that an erase does not shift entries still to be visited. Entries whose
    // tile no longer exists are erased too.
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

void DrivingTerrain::MakeTile(int x, int y, const TileTemplate& make)
{
    auto* parent = tilesParent.Get();
    if (!parent || !make || CheckExistingTile(x, y)) {
        return;
    }
    auto& object = make(*parent);
    // On the grid of the world, at the height where the car model placed the terrain.
    const float ground = parent->GetTransform().Position().y;
    object.GetTransform().SetPositionAndRotation({ width * static_cast<float>(x), ground, width * static_cast<float>(y) }, engine::Math::Identity());
    // A template may bring its own `TerrainTile`; otherwise one is added, since the cell lookup
    // depends on it.
    auto* tile = object.GetComponent<TerrainTile>();
    if (!tile) {
        tile = &object.AddComponent<TerrainTile>();
    }
    tile->x = x;
    tile->y = y;
    tiles.emplace_back(tile);
}

engine::Routine DrivingTerrain::GenerateTilesRoutine()
{
    // The centre is fixed for the whole pass, even if the target moves on meanwhile.
    const int cx = static_cast<int>(std::nearbyint(currentTargetPosOnTilesX));
    const int cy = static_cast<int>(std::nearbyint(currentTargetPosOnTilesY));
    RemoveUselessTiles(cx, cy);
    // The car's own cell first: the walk reaches it only halfway, and the car
    // must not fall through a missing tile meanwhile.
    if (!CheckExistingTile(cx, cy)) {
        MakeTile(cx, cy, firstTileTemplate ? firstTileTemplate : tileTemplate);
        co_await engine::EndOfFrame {};
    }
    for (int i = -nbTiles; i <= nbTiles; ++i) {
        for (int j = -nbTiles; j <= nbTiles; ++j) {
            MakeTile(cx + i, cy + j, tileTemplate);
            // Waits after each cell, also one already filled: with `nbTiles` 2 the walk covers 5 x
            // 5 cells in 25 waits.
            co_await engine::EndOfFrame {};
        }
    }
    tilesRoutine.Reset();
}

void DrivingTerrain::SetSkyExposure(float exposure)
{
    skyEnvironment.exposure = exposure;
    // `oldSky` is set only between enabling and disabling; outside that time the value is just
    // kept for the next `OnEnable`.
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
    // Emptied so that a second call cannot restore outdated settings.
    oldSky.reset();
}
