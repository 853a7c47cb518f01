#pragma once

#include <memory>

namespace engine {

class Object;

namespace detail {
// Shared by an object and every weak handle to it. The object clears
// `target` when it is really destroyed, so handles read as absent from then on.
struct Anchor {
    Object* target { nullptr };
};
}

// Base of everything a weak handle can point at: scene objects and components.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // True once Destroy was asked for; the object still counts until the end of the frame.
    bool IsDestroyRequested() const { return destroyRequested_; }

    const std::shared_ptr<detail::Anchor>& GetAnchor() const { return anchor_; }

protected:
    void MarkDestroyRequested() { destroyRequested_ = true; }
    // Detaches every handle before the memory goes; called by the owner at destruction.
    void ReleaseHandles() { anchor_->target = nullptr; }

private:
    std::shared_ptr<detail::Anchor> anchor_;
    bool destroyRequested_ { false };
};

}
