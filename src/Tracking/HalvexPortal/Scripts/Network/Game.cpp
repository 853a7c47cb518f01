/*
 * A small state machine for one game. The five transitions go through Enter, which stores the new
 * state and then raises the delegate paired with it, while Update writes the current state's name
 * into the text on every call. Portals are kept apart from this, in a vector whose size bounds the
 * index.
 */
#include "Tracking/HalvexPortal/Scripts/Network/Game.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Text.h"

namespace Orvalis {

const char* Game::StateName(GameState state)
{
    switch (state) {
    case GameState::INTRO: return "INTRO";
    case GameState::RUN: return "RUN";
    case GameState::CONTINUE: return "CONTINUE";
    case GameState::WAITING: return "WAITING";
    case GameState::CONCLUSION: return "CONCLUSION";
    case GameState::END: return "END";
    }
    // Reached only by a value cast from outside the six enumerators.
    return "";
}

void Game::Start() { state = GameState::INTRO; }

void Game::Update()
{
    if (engine::ui::Text* text = textMesh.Get()) {
        text->SetText(StateName(state));
    }
}

void Game::Enter(GameState next, const Delegate& raise)
{
    // Stored before the delegate runs, so a handler reads the new state, and a transition it
    // starts itself is not overwritten on return.
    state = next;
    // EndConclusion passes nullptr, which becomes an empty std::function; calling that would
    // throw.
    if (raise) {
        raise();
    }
}

void Game::EndIntro() { Enter(GameState::RUN, runGame); }
void Game::EndCredit() { Enter(GameState::CONTINUE, displayContinue); }
void Game::Continue() { Enter(GameState::RUN, runGame); }
void Game::StopGame() { Enter(GameState::CONCLUSION, stopGame); }
void Game::EndConclusion() { Enter(GameState::END, nullptr); }

void Game::SetGamePortal(engine::SceneObject* portal, int index)
{
    if (index >= 0 && index < static_cast<int>(portalsGame.size())) {
        portalsGame[static_cast<size_t>(index)] = portal;
    }
}

engine::SceneObject* Game::GetPortalOfPlayer(int index) const
{
    if (index < 0 || index >= static_cast<int>(portalsGame.size())) {
        return nullptr;
    }
    return portalsGame[static_cast<size_t>(index)].Get();
}

}
