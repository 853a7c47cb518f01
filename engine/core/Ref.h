#pragma once

#include "engine/core/Object.h"

#include <memory>
#include <type_traits>

namespace engine {

// Weak handle to a scene object or component. It reads as absent (null) once
// its target has been destroyed, even while the handle itself is still held.
template<typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) { }
    Ref(T* target)
        : anchor_(target ? static_cast<const Object*>(target)->GetAnchor() : nullptr)
        , ptr_(target)
    {
    }
    Ref(T& target)
        : Ref(&target)
    {
    }
    template<typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other)
        : anchor_(other.anchor_)
        , ptr_(other.ptr_)
    {
    }

    T* Get() const { return (anchor_ && anchor_->target) ? ptr_ : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }

    // Identity of the target, alive or not: two handles made from one object compare equal.
    bool SameTarget(const Ref& other) const { return anchor_ == other.anchor_; }
    bool operator==(const Ref& other) const { return Get() == other.Get(); }
    bool operator==(const T* other) const { return Get() == other; }
    void Reset() { anchor_.reset(); ptr_ = nullptr; }

    // Casts to a derived type; absent when the target is of another type.
    template<typename U>
    Ref<U> As() const
    {
        Ref<U> out;
        if (auto* p = dynamic_cast<U*>(Get())) {
            out.anchor_ = anchor_;
            out.ptr_ = p;
        }
        return out;
    }

private:
    template<typename U> friend class Ref;
    std::shared_ptr<detail::Anchor> anchor_;
    T* ptr_ { nullptr };
};

}
