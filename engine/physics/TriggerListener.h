#pragma once

namespace engine {

class Collider;

// A component that wants to hear of triggers touching its object's colliders
// derives from this as well as from Component. Both objects of a pair hear
// it, once per pair and change, during the physics step, after Bullet has
// moved everything; so does the object of a collider's Rigidbody when the
// body sits on a parent. Only enabled components hear. A collider disabled
// while touching gives the side that stays its exit; a destroyed one gives
// none, as it is gone before the next step.
//
// Listeners may enable, disable or destroy anything, themselves included:
// the step delivers from a list it took before the first call.
class TriggerListener {
public:
    virtual void OnTriggerEnter(Collider& other) { (void)other; }
    virtual void OnTriggerExit(Collider& other) { (void)other; }

protected:
    ~TriggerListener() = default;
};

}
