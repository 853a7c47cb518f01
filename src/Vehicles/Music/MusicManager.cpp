/*
 * Ties car spawns to the music list: the subscription taken in Awake drives CarSpawned until
 * OnDestroy removes it. A spawn with both a car and a list ends in a stop, or in a piece that is
 * set first and then played.
 */
#include "Vehicles/Music/MusicManager.h"

#include "AppManagement/AppManager.h"
#include "Vehicles/CarAnimated.h"
#include "Vehicles/CarsSpawner.h"
#include "Vehicles/Music/MusicList.h"

void MusicManager::Awake()
{
    if (auto* s = spawner.Get()) {
        carSpawnedConnection = s->carSpawned.Add(this, [this](CarAnimated* car) { CarSpawned(car); });
    }
    if (auto* list = musicList.Get()) {
        list->SetMainVolume(mainVolume, 0.0f);
    }
}

void MusicManager::OnDestroy()
{
    if (auto* s = spawner.Get()) {
        s->carSpawned.Remove(carSpawnedConnection);
    }
}

void MusicManager::CarSpawned(CarAnimated* car)
{
    auto* list = musicList.Get();
    if (!car || !list) {
        return;
    }
    auto* app = AppManager::instance();
    if (app && !app->IsMusicActivated()) {
        list->Stop();
        return;
    }
    std::string key = car->carId;
    // The search restarts from the front after each erase, so a suffix formed by an erase goes
    // too: `a_da_dadd` becomes `a_dad`, then `a`.
    for (auto at = key.find("_dad"); at != std::string::npos; at = key.find("_dad")) {
        key.erase(at, 4);
    }
    const auto found = musicsByCar.find(key);
    if (found == musicsByCar.end() || found->second.empty()) {
        list->Stop();
        return;
    }
    list->SetMusicByID(found->second);
    list->Play(0.0f);
}
