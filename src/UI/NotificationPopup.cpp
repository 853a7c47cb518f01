#include "UI/NotificationPopup.h"

#include "engine/core/SceneObject.h"

void NotificationPopup::OnEnable()
{
    if (delay > 0.0f) {
        Invoke("Desactivate", delay, [this] { Desactivate(); });
    }
}

void NotificationPopup::Desactivate()
{
    Owner().SetActive(false);
}
