/*
 * Three components that switch split screen over sets of portal objects, telling each portal's
 * plugin which strip of the screen it takes. In the two list-based ones, portals are activated
 * first and a delayed call hands out the strips; undoing a split reaches active portals alone, so
 * it has to run before the extra ones are hidden. The four-player component reads its layout from
 * the world's BrickmoorVariables, through small tables indexed by portal, and measures the first
 * portal's screen. The last one handles a fixed pair of player objects.
 */
#include "Tracking/HalvexPortal/Scripts/Plugin/HalvexPortalSplitScreenManager.h"

#include "Tracking/HalvexPortal/Scripts/Config/HalvexPortalConfig.h"
#include "Tracking/HalvexPortal/Scripts/Config/BrickmoorVariables.h"
#include "Tracking/HalvexPortal/Scripts/Plugin/HalvexPortalPlugin.h"
#include "Tracking/HalvexPortal/Scripts/Tracking/HalvexPortalUpdatePlayerFromTracking.h"

#include "BootOrganizer/Voxel/LogFormat.h" // numbers as the log prints them

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

#include <cmath>

namespace Orvalis {

using TrackingRef = HalvexPortalUpdatePlayerFromTracking::TrackingRef;
using BrickmoorType = BrickmoorVariables::BrickmoorType;

namespace {

// Gives null for an unset portal, and callers test the result, so a list entry lacking the object
// or the component is passed over.
template<typename T>
T* On(const engine::Ref<engine::SceneObject>& portal)
{
    return portal ? portal->GetComponent<T>() : nullptr;
}

bool IsActive(const engine::Ref<engine::SceneObject>& portal) { return portal && portal->ActiveSelf(); }

void SetActive(const engine::Ref<engine::SceneObject>& portal, bool active)
{
    if (portal) {
        portal->SetActive(active);
    }
}

void SetTrackingMode(const engine::Ref<engine::SceneObject>& portal, TrackingRef mode)
{
    if (auto* update = On<HalvexPortalUpdatePlayerFromTracking>(portal)) {
        update->trackingMode = mode;
    }
}

// Every active portal back to one player.
void UnsplitActivePortals(const std::vector<engine::Ref<engine::SceneObject>>& portals)
{
    // Inactive portals keep their strip and tracking mode, so this has to run while the portals to
    // be reset are still active.
    for (const auto& portal : portals) {
        if (!IsActive(portal)) {
            continue;
        }
        if (auto* plugin = On<HalvexPortalPlugin>(portal)) {
            plugin->DisableSplitScreenMode();
        }
        SetTrackingMode(portal, TrackingRef::SinglePlayer);
    }
}

// With Unknown the input is not asked at all, so a manager without a key is not toggled from the
// keyboard.
bool KeyPressed(engine::World& world, engine::Key key) { return key != engine::Key::Unknown && world.GetInput().GetKeyDown(key); }

}

// Two players per screen.

void HalvexPortalSplitScreenManager::Start()
{
    isSplitScreen = false;
    ActivateOnlyFirstPortals();
    if (startSplitted) {
        isSplitScreen = true;
        SetSplitScreen(static_cast<int>(portals.size()));
    }
}

void HalvexPortalSplitScreenManager::ActivateOnlyFirstPortals()
{
    for (size_t i = 0; i < portals.size(); ++i) {
        SetActive(portals[i], i % 2 == 0);
    }
}

void HalvexPortalSplitScreenManager::SetSplitScreen(int nbPlayer)
{
    // Set here and not in the delayed call: Update hides the odd portals in every frame in which
    // this is false, which would undo the activation below before the strips are given out.
    isSplitScreen = true;
    // The index is cast so the comparison stays signed: a negative count activates nothing, and a
    // count beyond the list activates the whole list.
    for (size_t i = 0; i < portals.size() && static_cast<int>(i) < nbPlayer; ++i) {
        SetActive(portals[i], true);
    }
    currentNbPlayer = nbPlayer;
    Invoke("ActivateSplitScreen", 0.1f, [this] { ActivateSplitScreen(); });
}

void HalvexPortalSplitScreenManager::ActivateSplitScreen()
{
    // Counts active portals, not list positions. With four active ones the strips run 0, 1, 0, 1;
    // if portal 1 were inactive, portals 0, 2 and 3 would get 0, 1, 0.
    int k = 0;
    for (const auto& portal : portals) {
        if (!IsActive(portal)) {
            continue;
        }
        if (auto* plugin = On<HalvexPortalPlugin>(portal)) {
            plugin->SetSplitScreenMode(k % 2, 2);
        }
        SetTrackingMode(portal, k % 2 == 0 ? TrackingRef::SplitScreenLeftPlayer : TrackingRef::SplitScreenRightPlayer);
        ++k;
    }
}

void HalvexPortalSplitScreenManager::DesactivateSplitScreen()
{
    // The reset comes while the odd portals are still active; once the flag is false, Update hides
    // them and a later reset would skip them.
    UnsplitActivePortals(portals);
    isSplitScreen = false;
}

void HalvexPortalSplitScreenManager::Update()
{
    if (KeyPressed(GetWorld(), key)) {
        if (isSplitScreen) {
            DesactivateSplitScreen();
        } else {
            SetSplitScreen(static_cast<int>(portals.size()));
        }
    }
    // Runs in the same frame as a key press that ends the split, after the reset, and in each
    // unsplit frame after that, so an odd portal activated from elsewhere is hidden again.
    if (!isSplitScreen) {
        ActivateOnlyFirstPortals();
    }
}

// Up to four players.

HalvexPortalSplitScreenManager4p::Shared& HalvexPortalSplitScreenManager4p::SharedOf(engine::World& world) { return world.Service<Shared>(); }

void HalvexPortalSplitScreenManager4p::Start()
{
    isSplitScreen = false;
    doneGotScreenSize = false;
    // The sizes belong to the world, not to this component, so this also clears what another
    // manager stored there until the next successful measurement.
    SharedOf(GetWorld()) = {};
    const auto& globals = BrickmoorVariables::Of(GetWorld());
    engine::Log::Info("HalvexPortalSplitScreenManager4p: nbPlayers=" + std::to_string(globals.nbPlayers) + " / " + std::to_string(globals.maxNbPlayers));
    SetNbPlayers(globals.nbPlayers);
}

void HalvexPortalSplitScreenManager4p::SetNbPlayers(int nb)
{
    // The order matters: the half-screen tracking modes are written first, because
    // DesactivateSplitScreen sets active portals back to SinglePlayer and would otherwise be
    // overwritten. Portals are selected before that too, since the reset skips inactive ones.
    SetPlayersToSystems();
    SelectPortals(nb);
    // Decided from the player count in the globals, while nb picks the portals and scripts, so
    // callers need to keep the two in step.
    if (!IsOrWillBeSplit(GetWorld())) {
        DesactivateSplitScreen();
    } else {
        Invoke("ActivateSplitScreen", delayToActivateSplit, [this] { ActivateSplitScreen(); });
    }
    for (size_t i = 0; i < playerManagersScripts.size(); ++i) {
        if (auto* script = playerManagersScripts[i].Get()) {
            script->SetEnabled(static_cast<int>(i) < nb);
        }
    }
}

bool HalvexPortalSplitScreenManager4p::IsOrWillBeSplit(engine::World& world)
{
    // With Brickmoor2, two players have a system each and need no split; a third makes two share
    // one. Brickmoor2AllSplitted is split whatever the count, and the other kinds with exactly two
    // players.
    const auto& globals = BrickmoorVariables::Of(world);
    if (globals.type == BrickmoorType::Brickmoor2 || globals.type == BrickmoorType::Brickmoor2AllSplitted) {
        return globals.type == BrickmoorType::Brickmoor2AllSplitted || globals.nbPlayers > 2;
    }
    return globals.nbPlayers == 2;
}

void HalvexPortalSplitScreenManager4p::SetPlayersToSystems()
{
    struct Slot {
        int system;
        TrackingRef mode;
    };
    // Rows: portals 0 to 3. Brickmoor2 spreads the first two players over the
    // two systems; the other kinds fill system 0 first.
    const Slot twoSystems[4] = { { 0, TrackingRef::SplitScreenLeftPlayer }, { 1, TrackingRef::SplitScreenLeftPlayer },
        { 0, TrackingRef::SplitScreenRightPlayer }, { 1, TrackingRef::SplitScreenRightPlayer } };
    const Slot systemFirst[4] = { { 0, TrackingRef::SplitScreenLeftPlayer }, { 0, TrackingRef::SplitScreenRightPlayer },
        { 1, TrackingRef::SplitScreenLeftPlayer }, { 1, TrackingRef::SplitScreenRightPlayer } };
    // Brickmoor2AllSplitted takes the system-first rows as well. Portal 1, for example, follows
    // the left half of system 1 under Brickmoor2 but the right half of system 0 under the other
    // kinds.
    const Slot* slots = BrickmoorVariables::Of(GetWorld()).type == BrickmoorType::Brickmoor2 ? twoSystems : systemFirst;
    for (size_t i = 0; i < portals.size() && i < 4; ++i) {
        if (!portals[i]) {
            continue;
        }
        if (auto* update = On<HalvexPortalUpdatePlayerFromTracking>(portals[i])) {
            update->systemID = slots[i].system;
            update->trackingMode = slots[i].mode;
        }
        if (auto* config = On<HalvexPortalConfig>(portals[i])) {
            config->SystemID = slots[i].system;
        }
    }
}

void HalvexPortalSplitScreenManager4p::SelectPortals(int nb)
{
    const BrickmoorType t = BrickmoorVariables::Of(GetWorld()).type;
    const bool all = t == BrickmoorType::Brickmoor2AllSplitted;
    // Brickmoor2 shows portals 0 and 1 for one or two players and all four from three on. The
    // remaining kinds show portal 0, joined by portal 1 for exactly two players.
    const bool active[4] = {
        true,
        all || t == BrickmoorType::Brickmoor2 || nb == 2,
        all || (t == BrickmoorType::Brickmoor2 && nb > 2),
        all || (t == BrickmoorType::Brickmoor2 && nb > 2),
    };
    for (size_t i = 0; i < portals.size() && i < 4; ++i) {
        SetActive(portals[i], active[i]);
    }
}

void HalvexPortalSplitScreenManager4p::ActivateSplitScreen()
{
    engine::Log::Info("HalvexPortalSplitScreenManager4p: Activate Split Screen");
    // The strip each portal takes; -1: not split.
    const BrickmoorType t = BrickmoorVariables::Of(GetWorld()).type;
    // Each row has to agree with the halves given in SetPlayersToSystems: under Brickmoor2,
    // portals 0 and 1 are left players and take strip 0, portals 2 and 3 are right players and
    // take strip 1.
    const int allSplitted[4] = { 0, 1, 0, 1 };
    const int twoSystems[4] = { 0, 0, 1, 1 };
    const int systemFirst[4] = { 0, 1, -1, -1 };
    const int* strips = t == BrickmoorType::Brickmoor2AllSplitted ? allSplitted : (t == BrickmoorType::Brickmoor2 ? twoSystems : systemFirst);
    for (size_t i = 0; i < portals.size() && i < 4; ++i) {
        if (strips[i] < 0) {
            continue;
        }
        if (auto* plugin = On<HalvexPortalPlugin>(portals[i])) {
            plugin->SetSplitScreenMode(strips[i], 2);
        }
    }
    grabScreenSize();
    isSplitScreen = true;
}

void HalvexPortalSplitScreenManager4p::DesactivateSplitScreen()
{
    UnsplitActivePortals(portals);
    isSplitScreen = false;
}

void HalvexPortalSplitScreenManager4p::grabScreenSize()
{
    HalvexPortalConfig* config = portals.empty() ? nullptr : On<HalvexPortalConfig>(portals.front());
    if (!config || config->getWalls().empty()) {
        return;
    }
    const Data::Wall& wall = config->getWalls().front();
    // A is the lower left corner, B the lower right and C the upper left. Width is taken along x
    // alone and height along y alone: Ax = -0.5 and Bx = 0.5 give 1 m.
    screenWidthInMeters = std::fabs(wall.Ax - wall.Bx);
    screenHeightInMeters = std::fabs(wall.Cy - wall.Ay);
    // A zero width does not count as a measurement: the flag stays false, the shared sizes stay
    // untouched and the getters try again on their next call.
    if (screenWidthInMeters > 0.0f) {
        doneGotScreenSize = true;
        SharedOf(GetWorld()) = { screenWidthInMeters, screenHeightInMeters };
        using Packing::Voxel::LogFormat::Fixed;
        engine::Log::Info("HalvexPortalSplitScreenManager4p : display size = " + Fixed(screenWidthInMeters, 2) + " m x " + Fixed(screenHeightInMeters, 2) + " m");
    }
}

float HalvexPortalSplitScreenManager4p::GetScreenWidthInMeters()
{
    // Measured on demand, so a size can be had before any split; after one success the stored
    // value is returned without looking at the walls again.
    if (!doneGotScreenSize) {
        grabScreenSize();
    }
    return doneGotScreenSize ? screenWidthInMeters : -1.0f;
}

float HalvexPortalSplitScreenManager4p::GetScreenHeightInMeters()
{
    if (!doneGotScreenSize) {
        grabScreenSize();
    }
    return doneGotScreenSize ? screenHeightInMeters : -1.0f;
}

void HalvexPortalSplitScreenManager4p::Update()
{
    if (!KeyPressed(GetWorld(), key)) {
        return;
    }
    if (isSplitScreen) {
        DesactivateSplitScreen();
    } else {
        // The flag turns true when the delayed call runs, not at the key press.
        Invoke("ActivateSplitScreen", delayToActivateSplit, [this] { ActivateSplitScreen(); });
    }
}

// Two player objects.

void SplitScreenManager::Start()
{
    isSplitScreen = false;
    SetActive(PortalPlayer1, true);
    SetActive(PortalPlayer2, true);
}

void SplitScreenManager::Update()
{
    if (KeyPressed(GetWorld(), key)) {
        isSplitScreen = !isSplitScreen;
        if (!isSplitScreen) {
            // Both plugins are reset before the second player's object is deactivated further
            // down.
            for (const auto* player : { &PortalPlayer1, &PortalPlayer2 }) {
                if (auto* plugin = On<HalvexPortalPlugin>(*player)) {
                    plugin->DisableSplitScreenMode();
                }
            }
        } else {
            SetActive(PortalPlayer2, true);
        }
    }
    // Applied each frame, so the second object, activated in Start, is hidden again by the first
    // unsplit Update.
    if (!isSplitScreen) {
        SetActive(PortalPlayer2, false);
    }
}

}
