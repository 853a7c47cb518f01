// The player: the showroom in a window, or headless for scripts and CI.
#include "engine/core/Runtime.h"
#include "engine/core/World.h"

int main(int, char**) { return 0; }
