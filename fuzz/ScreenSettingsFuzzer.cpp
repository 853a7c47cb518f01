// The external display panel's screen inputs as typed: each line is read as
// a decimal number, with commas or blanks around it, or refused.
#include "FuzzWorld.h"

#include "Tracking/HalvexPortal/Scripts/Display/ExtendedDisplayManager.h"

#include "engine/core/StringUtil.h"

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (const auto& line : engine::StringUtil::Split(fuzz::Text(data, size), "\n")) {
        if (auto value = ExtendedDisplayManager::ParseDecimal(line); value && !std::isfinite(*value)) {
            std::abort(); // a number the screen's size could not be
        }
    }
    return 0;
}
