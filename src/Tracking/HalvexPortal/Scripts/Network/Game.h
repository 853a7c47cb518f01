#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <functional>
#include <vector>

namespace engine {
class SceneObject;
namespace ui {
class Text;
}
}

namespace Orvalis {

// An arcade game's life on a portal installation, one portal per player.
//
//   operation        new state    raises
//   start            INTRO        -
//   EndIntro()       RUN          runGame
//   EndCredit()      CONTINUE     displayContinue
//   Continue()       RUN          runGame
//   StopGame()       CONCLUSION   stopGame
//   EndConclusion()  END          -
// Each operation applies from any state; nothing enters WAITING.
class Game : public engine::Component {
public:
    enum class GameState { INTRO = 0, RUN = 1, CONTINUE = 2, WAITING = 3, CONCLUSION = 4, END = 5 };
    using Delegate = std::function<void()>;

    void EndIntro();
    void EndCredit();
    void Continue();
    void StopGame();
    void EndConclusion();

    // Each replaces the matching delegate.
    void ProcessDisplayContinue(Delegate handler) { displayContinue = std::move(handler); }
    void ProcessRunGame(Delegate handler) { runGame = std::move(handler); }
    void ProcessStopGame(Delegate handler) { stopGame = std::move(handler); }

    // Stores the portal when `index` lies within `portalsGame`.
    void SetGamePortal(engine::SceneObject* portal, int index);
    // The portal of a player, or none outside the array.
    engine::SceneObject* GetPortalOfPlayer(int index) const;
    GameState GetState() const { return state; }

    static const char* StateName(GameState state);

    std::vector<engine::Ref<engine::SceneObject>> portalsGame;
    // Shows the state's name when set.
    engine::Ref<engine::ui::Text> textMesh;

protected:
    void Start() override;
    void Update() override;

private:
    void Enter(GameState next, const Delegate& raise);

    GameState state { GameState::INTRO };
    Delegate displayContinue;
    Delegate runGame;
    Delegate stopGame;
};

}
