#pragma once

namespace engine {
class World;
}

namespace Orvalis {

// The arcade installations' globals that the split-screen managers read: the
// kind of installation and the number of players. Kept per world, so two
// worlds in one process stay apart. The game, player and free-camera globals
// come with the control-centre client.
struct BrickmoorVariables {
    enum class BrickmoorType { OneScreen = 0, Brickmoor = 1, Brickmoor2 = 2, Brickmoor2AllSplitted = 3 };

    BrickmoorType type { BrickmoorType::Brickmoor2AllSplitted };
    int nbPlayers { 4 };
    int maxNbPlayers { 4 };

    static BrickmoorVariables& Of(engine::World& world);
};

}
