/*
 * Lists each enabled outline in its world's registry, and on disable leaves without creating a
 * registry.
 */
#include "engine/render/Outline.h"

#include "engine/render/RenderRegistry.h"

namespace engine {

void Outline::OnEnable() { RenderRegistry::Add(RenderRegistry::Of(GetWorld()).outlines, this); }

void Outline::OnDisable()
{
    if (auto* r = RenderRegistry::Find(GetWorld())) {
        RenderRegistry::Remove(r->outlines, this);
    }
}

}
