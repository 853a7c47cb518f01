// Player scripts (--script FILE), parsed as the player reads them.
#include "FuzzWorld.h"

#include "ScriptRunner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string error;
    (void)ParseScript(fuzz::Text(data, size), error);
    return 0;
}
