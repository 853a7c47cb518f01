// The content server helper belongs to the engine's network tests; this
// program compiles that one source rather than a copy of it.
#include "../engine/net/ContentServerProcess.cpp"
