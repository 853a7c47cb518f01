/*
 * Walks the game through its states and checks the delegate raised on each change, the lookup of
 * portals by player and the text that shows the state. The fixture registers three delegates that
 * write their names to a list, then steps the world once so that the game starts. Operations
 * change the state at once, while the text follows on the next step.
 */
#include "Tracking/HalvexPortal/Scripts/Network/Game.h"

#include "engine/core/SceneObject.h"
#include "engine/testing/TestDriver.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Orvalis::Game;

struct GameTest : ::testing::Test {
    engine::TestDriver d;
    // Lives in the world of d, which therefore has to be declared first.
    Game& game { d.world.CreateObject("Game").AddComponent<Game>() };
    std::vector<std::string> raised;

    GameTest()
    {
        game.ProcessRunGame([this] { raised.push_back("runGame"); });
        game.ProcessDisplayContinue([this] { raised.push_back("displayContinue"); });
        game.ProcessStopGame([this] { raised.push_back("stopGame"); });
        // Starts the game after its delegates are set; the tests begin from the intro state.
        d.Step();
    }
};

}

TEST_F(GameTest, OperationsMoveTheStateAndRaiseTheirDelegate)
{
    EXPECT_EQ(game.GetState(), Game::GameState::INTRO) << "a started game is in its intro";
    struct Case {
        std::function<void(Game&)> operation;
        Game::GameState state;
        const char* raises;
    };
    // The rows run in order on one game, so each starts from the state the row before it left. In
    // the last row EndIntro leads from END to RUN, so it does not require the intro state.
    const Case cases[] = {
        { [](Game& g) { g.EndIntro(); }, Game::GameState::RUN, "runGame" },
        { [](Game& g) { g.EndCredit(); }, Game::GameState::CONTINUE, "displayContinue" },
        { [](Game& g) { g.Continue(); }, Game::GameState::RUN, "runGame" },
        { [](Game& g) { g.EndCredit(); }, Game::GameState::CONTINUE, "displayContinue" },
        { [](Game& g) { g.StopGame(); }, Game::GameState::CONCLUSION, "stopGame" },
        { [](Game& g) { g.EndConclusion(); }, Game::GameState::END, "" },
        { [](Game& g) { g.EndIntro(); }, Game::GameState::RUN, "runGame" },
    };
    for (const auto& c : cases) {
        // Emptied for each row, so the list shows only what this one operation raised.
        raised.clear();
        c.operation(game);
        EXPECT_EQ(game.GetState(), c.state) << "the state after the step towards " << Game::StateName(c.state);
        // An empty name in the table stands for no delegate at all, as on entering END.
        EXPECT_EQ(raised, c.raises[0] ? std::vector<std::string> { c.raises } : std::vector<std::string> {})
            << "the delegate raised on entering " << Game::StateName(c.state);
    }
}

TEST_F(GameTest, ADelegateIsReplacedAndUnsetOnesAreSkipped)
{
    int second = 0;
    // Takes the place of the fixture's delegate instead of joining it, so raised stays empty.
    game.ProcessRunGame([&] { ++second; });
    game.EndIntro();
    EXPECT_EQ(second, 1) << "the newer delegate is called";
    EXPECT_TRUE(raised.empty()) << "the replaced delegate is not";
    // Passing null unsets the delegate; StopGame then skips the call but still changes the state.
    game.ProcessStopGame(nullptr);
    game.StopGame();
    EXPECT_EQ(game.GetState(), Game::GameState::CONCLUSION) << "the state moves without a delegate";
}

TEST_F(GameTest, PortalsAreFoundOnlyWithinTheArray)
{
    std::vector<engine::SceneObject*> portals;
    for (int i = 0; i < 4; ++i) {
        portals.push_back(&d.world.CreateObject("Portal" + std::to_string(i)));
        // SetGamePortal fills existing slots and does not grow the array, so the slots are made
        // first.
        game.portalsGame.emplace_back(nullptr);
    }
    for (int i = 0; i < 4; ++i) {
        game.SetGamePortal(portals[static_cast<size_t>(i)], i);
    }
    // Four slots have the indexes 0 to 3, so 4 is the first one outside and is ignored.
    game.SetGamePortal(portals[0], 4);
    EXPECT_EQ(game.portalsGame.size(), 4u) << "an index past the array adds nothing";
    EXPECT_EQ(game.GetPortalOfPlayer(3), portals[3]) << "the portal of the last player";
    // Out-of-range players give null instead of failing, so a caller has to check the result.
    EXPECT_EQ(game.GetPortalOfPlayer(5), nullptr) << "player 5 of four portals has none";
    EXPECT_EQ(game.GetPortalOfPlayer(-1), nullptr) << "a negative player has none";
}

TEST_F(GameTest, TheTextShowsTheStateName)
{
    auto& text = d.world.CreateObject("State").AddComponent<engine::ui::Text>();
    game.textMesh = &text;
    game.StopGame();
    // The text is written during the step, so without it the new state would not be shown yet.
    d.Step();
    EXPECT_EQ(text.GetText(), "CONCLUSION") << "the text names the state each frame";
}
