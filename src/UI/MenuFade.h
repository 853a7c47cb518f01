#pragma once

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {
class World;
namespace ui {
class CanvasGroup;
}
}

// The menus' fade of an opacity group, resumed at the end of each frame: the
// alpha goes linearly to 1 (display) or 0 at 3 per second, then the group
// takes pointer hits exactly when displayed. A fade only starts from the
// opposite extreme; otherwise it ends at once. `handle` is reset when it ends.
engine::Routine FadeMenuGroup(engine::World& world, engine::Ref<engine::ui::CanvasGroup> group, bool display, engine::RoutineHandle& handle);

// The hit flag and the alpha at once.
void SetMenuGroup(engine::ui::CanvasGroup* group, bool display);
