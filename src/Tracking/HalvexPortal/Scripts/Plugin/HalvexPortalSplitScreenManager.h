#pragma once

#include "engine/core/Component.h"
#include "engine/core/Input.h"
#include "engine/core/Ref.h"

#include <vector>

namespace engine {
class SceneObject;
}

namespace Orvalis {

class HalvexPortalPlugin;
class HalvexPortalUpdatePlayerFromTracking;

// Two players share each physical screen: portals come in pairs, the first
// of each pair shows while unsplit, and a split gives the k-th active portal
// strip k mod 2 of its screens and the player on that half. A key toggles
// the split. Each portal root carries a plugin and a player update.
class HalvexPortalSplitScreenManager : public engine::Component {
public:
    void SetSplitScreen(int nbPlayer);
    void ActivateSplitScreen();
    void DesactivateSplitScreen();
    // Portal i is active exactly when i is even.
    void ActivateOnlyFirstPortals();
    bool IsSplitScreenActivated() const { return isSplitScreen; }

    std::vector<engine::Ref<engine::SceneObject>> portals;
    engine::Key key { engine::Key::Unknown }; // Unknown: no key
    bool startSplitted { false };
    int currentNbPlayer { 0 };
    bool isSplitScreen { false };

protected:
    void Start() override;
    void Update() override;
};

// Up to four players on one or two tracking systems, laid out from the
// arcade globals (BrickmoorVariables): which portals show, which system and
// half each follows, and which strip each takes when split.
class HalvexPortalSplitScreenManager4p : public engine::Component {
public:
    void SetNbPlayers(int nb);
    void ActivateSplitScreen();
    void DesactivateSplitScreen();
    void SetPlayersToSystems();
    void SelectPortals(int nbPlayers);
    static bool IsOrWillBeSplit(engine::World& world);
    void grabScreenSize();
    // -1 while no screen size could be had.
    float GetScreenWidthInMeters();
    float GetScreenHeightInMeters();
    bool IsSplitScreenActivated() const { return isSplitScreen; }

    // Sizes of the last screen measured by any manager of the world.
    struct Shared {
        float latestScreenWidthInMeters { 0.0f };
        float latestScreenHeightInMeters { 0.0f };
    };
    static Shared& SharedOf(engine::World& world);

    std::vector<engine::Ref<engine::SceneObject>> portals; // at most four are used
    std::vector<engine::Ref<engine::Component>> playerManagersScripts;
    engine::Key key { engine::Key::Unknown };
    float delayToActivateSplit { 0.05f };
    bool isSplitScreen { false };
    float screenWidthInMeters { 0.0f };
    float screenHeightInMeters { 0.0f };
    bool doneGotScreenSize { false };

protected:
    void Start() override;
    void Update() override;
};

// A key toggles split screen on two player objects; their plugins hear
// "DisableSplitScreenMode". NOTE: the one-argument "SetSplitScreenMode"
// message it sends when splitting has no receiver in this system.
class SplitScreenManager : public engine::Component {
public:
    engine::Ref<engine::SceneObject> PortalPlayer1;
    engine::Ref<engine::SceneObject> PortalPlayer2;
    engine::Key key { engine::Key::Unknown };
    bool isSplitScreen { false };

protected:
    void Start() override;
    void Update() override;
};

}
