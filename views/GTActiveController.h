#pragma once
// Which view controller is the active one: the controller of the active workspace window. The
// main frame owns one; its child frames report their activation to it, so that exactly one
// controller is active (the old one gets OnDeactivate before the new one gets OnActivate).
//
// Lifetime: a controller it has activated may go first (it is forgotten); when this goes
// first, the active controller is deactivated and every controller it knew forgets it.

#include <vector>

class CGTViewController;

class CGTActiveController {
public:
    CGTActiveController() = default;
    ~CGTActiveController();
    CGTActiveController(const CGTActiveController&) = delete;
    CGTActiveController& operator=(const CGTActiveController&) = delete;

    // The active controller (if any) is deactivated, and controller (if not null) becomes
    // the active one.
    void Activate(CGTViewController* controller);
    // Only when controller is the active one: it is deactivated, leaving none.
    void Deactivate(CGTViewController* controller);
    CGTViewController* Get() const { return m_active; }

private:
    friend class CGTViewController;
    void Forget(CGTViewController* controller);

    CGTViewController* m_active = nullptr;
    std::vector<CGTViewController*> m_known; // each points back here
};
