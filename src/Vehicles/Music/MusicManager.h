#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

#include <map>
#include <string>

class CarAnimated;
class CarsSpawner;
class MusicList;

// Plays each car's own music: on every spawned car it looks the car up in
// `musicsByCar` (ids without their "_dad" suffix) and has the music list
// play that piece, or stop when the car has none or the user turned music
// off. Turning music back on waits for the next car.
class MusicManager : public engine::Component {
public:
    void CarSpawned(CarAnimated* car);

    engine::Ref<CarsSpawner> spawner;
    engine::Ref<MusicList> musicList;
    std::map<std::string, std::string> musicsByCar;
    float mainVolume { 0.05f };

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    engine::Connection carSpawnedConnection;
};
