// A recording of pose detector results, as the replaying detector reads it.
#include "FuzzWorld.h"

#include "Tracking/Pose/LandmarkFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string error;
    (void)Pose::LandmarkFile::Parse(fuzz::Text(data, size), error);
    return 0;
}
