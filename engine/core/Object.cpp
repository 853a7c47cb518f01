/*
 * Ties each object to the anchor its weak handles read.
 */
#include "engine/core/Object.h"

namespace engine {

Object::Object()
    : anchor_(std::make_shared<detail::Anchor>())
{
    anchor_->target = this;
}

Object::~Object()
{
    anchor_->target = nullptr;
}

}
