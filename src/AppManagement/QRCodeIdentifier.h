#pragma once

#include "engine/core/Component.h"

#include <string>

// Names a tracked code object, so followers can find it by identifier.
class QRCodeIdentifier : public engine::Component {
public:
    std::string identifier;
};
