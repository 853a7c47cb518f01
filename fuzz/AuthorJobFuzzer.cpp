// Author job files of the player's authoring run: a list of tools and their fields.
#include "FuzzWorld.h"

#include "Tools/AuthorJob.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string error;
    if (auto job = AuthorJob::Parse(fuzz::Text(data, size), error)) {
        for (const auto& step : job->steps) {
            (void)step.Number("cameraId", 0);
            (void)step.Real("distance", 1.0f);
        }
    }
    return 0;
}
