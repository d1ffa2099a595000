#include "model/GTTaskManager.h"

#include "model/GTEvents.h"

// ---- resource and assignment events ----

void CGTTaskManager::HandleResourceEvent(CQNEventT<CQNEventEnum>*) {}

void CGTTaskManager::HandleAssignmentEvent(CQNEventT<CQNEventEnum>*) {}

// ---- assignment hooks ----

bool CGTTaskManager::OnTaskStartSet(CGTTask*, double)
{
    return false;
}

void CGTTaskManager::OnTaskFinishSet(CGTTask*, double) {}

void CGTTaskManager::OnTaskDurationSet(CGTTask*, double) {}

void CGTTaskManager::OnTaskStartAndDurationSet(CGTTask*, double, double) {}

void CGTTaskManager::OnTaskStartAndFinishSet(CGTTask*, double, double) {}
