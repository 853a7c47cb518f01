#pragma once

#include "engine/core/Ref.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <memory>
#include <string>
#include <vector>

namespace engine {
class Texture;
class World;
}

namespace Orvalis {

class Game;

// One player of an arcade game.
struct PlayerInfo {
    std::string name;
    std::shared_ptr<engine::Texture> picture;
    int score { 0 };
    int percentage { 0 };
    int position { 0 };
    glm::vec3 cameraPosition { 0.0f };
    glm::quat cameraRotation { 1.0f, 0.0f, 0.0f, 0.0f };
};

// A camera the staff move by hand.
struct FreeCam {
    glm::vec3 position { 0.0f };
    glm::quat rotation { 0.0f, 0.0f, 0.0f, 0.0f };
    bool isActivated { false };
};

// The arcade installations' globals, read by the split-screen managers.
// Kept per world, so two worlds in one process stay apart.
struct BrickmoorVariables {
    enum class BrickmoorType { OneScreen = 0, Brickmoor = 1, Brickmoor2 = 2, Brickmoor2AllSplitted = 3 };
    enum class CreditMode { Normal = 0, Infinite = 1, InfiniteNoContinue = 2 };

    BrickmoorType type { BrickmoorType::Brickmoor2AllSplitted };
    engine::Ref<Game> game;
    int nbPlayers { 4 };
    int maxNbPlayers { 4 };
    std::vector<PlayerInfo> playersInGame;
    std::vector<PlayerInfo> playersOfLastGame;
    FreeCam freeCam;
    CreditMode creditMode { CreditMode::InfiniteNoContinue };

    // Those of the current world; a world must be current.
    static BrickmoorVariables& Get();
    static BrickmoorVariables& Of(engine::World& world);
};

}
