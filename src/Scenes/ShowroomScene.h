#pragma once

namespace engine {
class Scene;
}

namespace Scenes {

// The showroom scene "Showroom_AR": the studio, the showroom's controller and
// screens, and the persistent content managers.
void BuildShowroom(engine::Scene& scene);

}
