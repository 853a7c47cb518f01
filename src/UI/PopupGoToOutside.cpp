/*
 * Hides the popup first, so its listeners run with it inactive.
 */
#include "UI/PopupGoToOutside.h"

#include "engine/core/SceneObject.h"

void PopupGoToOutside::OnClickGoToOutside()
{
    Owner().SetActive(false);
    onGoToOutside();
}
