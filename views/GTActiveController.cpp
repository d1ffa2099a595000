/*
 * Keeps one active controller and a back pointer from each controller it has activated, so
 * whichever side is destroyed first can clear the other's pointer.
 */
#include "views/GTActiveController.h"

#include "views/GTViewController.h"

#include <algorithm>

CGTActiveController::~CGTActiveController()
{
    Deactivate(m_active);
    for (CGTViewController* controller : m_known)
        controller->m_activeSlot = nullptr;
}

void CGTActiveController::Activate(CGTViewController* controller)
{
    if (m_active)
        m_active->OnDeactivate();
    m_active = controller;
    if (!controller)
        return;
    // Skipped when the controller already points here, so m_known gets no duplicates. One held by
    // another slot is forgotten there first.
    if (controller->m_activeSlot != this) {
        if (controller->m_activeSlot)
            controller->m_activeSlot->Forget(controller);
        controller->m_activeSlot = this;
        m_known.push_back(controller);
    }
    controller->OnActivate();
}

void CGTActiveController::Deactivate(CGTViewController* controller)
{
    if (!controller || controller != m_active)
        return;
    // Called while Get still answers this controller.
    controller->OnDeactivate();
    m_active = nullptr;
}

void CGTActiveController::Forget(CGTViewController* controller)
{
    if (m_active == controller)
        m_active = nullptr;
    m_known.erase(std::remove(m_known.begin(), m_known.end(), controller), m_known.end());
    controller->m_activeSlot = nullptr;
}
