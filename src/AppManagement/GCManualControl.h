#pragma once

#include "engine/core/Component.h"

#include <cstdint>

// Paces the collections of a garbage-collected heap: an incremental step
// each frame until a collection is seen to free memory, then collections
// only while the heap stays above the high-water mark.
//
// NOTE: this native build has no managed heap, so the component reads no
// heap and asks for nothing each frame; `Pace` holds the pacing rule for a
// platform that has one.
class GCManualControl : public engine::Component {
public:
    enum class Collection { None, Immediate, Incremental };

    static constexpr int64_t kCollectAfterAllocating = 524'288'000; // 500 MiB
    static constexpr int64_t kHighWater = 134'217'728; // 128 MiB

    // One frame's decision for `usedBytes` in use on the heap.
    Collection Pace(int64_t usedBytes);

    int64_t lastFrameMemory { 0 };
    int64_t nextCollectAt { 0 };
};
