/*
 * Fires one animator trigger per call; without an animator both calls do nothing.
 */
#include "UI/ModificationMaskUI.h"

#include "engine/anim/Animator.h"

void ModificationMaskUI::Open()
{
    if (auto* a = animator.Get()) {
        a->SetTrigger("Open");
    }
}

void ModificationMaskUI::Close()
{
    if (auto* a = animator.Get()) {
        a->SetTrigger("Close");
    }
}
