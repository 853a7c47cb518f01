#pragma once

#include "AppManagement/TerrainTile.h"

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneObject.h"
#include "engine/render/RenderSettings.h"

#include <functional>
#include <optional>
#include <vector>

// The endless ground of the driving demo: square tiles in a grid of
// (2 × nbTiles + 1)² cells around the driven car. A pass drops the tiles
// that fell out of range and adds the missing ones one cell a frame, so
// no frame builds more than one tile; a new pass starts each time the car
// has gone a third of a tile from where the last one started. While the
// terrain is enabled the sky is the terrain's own.
class DrivingTerrain : public engine::Component {
public:
    // Builds one tile object under `parent`; the terrain places it and sets its marker.
    using TileTemplate = std::function<engine::SceneObject&(engine::SceneObject& parent)>;

    // The rounded tile under a position along one axis: halves go to the even tile.
    static int TileIndex(float metres, float width);

    void RemoveUselessTiles(int x, int y);
    bool CheckExistingTile(int x, int y) const;
    engine::Routine GenerateTilesRoutine();
    bool IsGenerating() const { return tilesRoutine.IsRunning(); }
    // Night and day: the sky's exposure, shown at once while the terrain is enabled.
    void SetSkyExposure(float exposure);

    engine::Ref<engine::SceneObject> startPosition;
    TileTemplate tileTemplate;
    // The tile under the car when a pass finds its cell empty.
    TileTemplate firstTileTemplate;
    engine::Environment skyEnvironment;
    std::vector<engine::Ref<TerrainTile>> tiles;
    float width { 50.0f };
    engine::Ref<engine::SceneObject> target;
    engine::Ref<engine::SceneObject> tilesParent;
    engine::Vec3 lastPositionGeneration { 0.0f };
    int nbTiles { 5 };
    float currentTargetPosOnTilesX { 0.0f };
    float currentTargetPosOnTilesY { 0.0f };

protected:
    void Start() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void StartPass();
    void MakeTile(int x, int y, const TileTemplate& make);

    engine::RoutineHandle tilesRoutine;
    // The render settings the terrain's sky replaces while it is enabled.
    struct SavedSky {
        engine::Environment environment;
        float reflectionIntensity { 1.0f };
        bool imageLighting { false };
    };
    std::optional<SavedSky> oldSky;
};
