/*
 * Picks a collection kind from successive heap readings, using a drop between two of them as the
 * sign that memory was freed.
 */
#include "AppManagement/GCManualControl.h"

GCManualControl::Collection GCManualControl::Pace(int64_t usedBytes)
{
    if (usedBytes < lastFrameMemory) {
        // A collection freed memory.
        nextCollectAt = usedBytes + kCollectAfterAllocating;
    }
    Collection asked = Collection::None;
    if (usedBytes > kHighWater) {
        asked = Collection::Immediate;
    } else if (usedBytes >= nextCollectAt) {
        // After a drop the threshold is at least 500 MiB, which the high-water branch catches
        // first.
        asked = Collection::Incremental;
    }
    lastFrameMemory = usedBytes;
    return asked;
}
