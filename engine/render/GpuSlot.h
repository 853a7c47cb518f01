#pragma once

#include <cstdint>
#include <memory>

namespace engine {

// Where the renderer keeps the GPU copy of a mesh or texture. It never
// travels with a copy of its asset: a copied mesh or texture uploads afresh.
// The renderer's handle frees its GL names when the asset goes, even when
// the renderer went first.
struct GpuSlot {
    GpuSlot() = default;
    GpuSlot(const GpuSlot&) { }
    GpuSlot& operator=(const GpuSlot&) { return *this; }

    std::shared_ptr<void> handle;
    uint64_t uploadedVersion { 0 };
};

}
