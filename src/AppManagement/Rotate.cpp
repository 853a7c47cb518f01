/*
 * Turns the object by speed times axis on each update.
 */
#include "AppManagement/Rotate.h"

#include "engine/core/Transform.h"

void Rotate::Update()
{
    GetTransform().Rotate(speed * axis);
}
