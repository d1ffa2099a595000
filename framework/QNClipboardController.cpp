/*
 * Keeps one process-wide, unowned controller pointer that the setter replaces and the getter
 * returns.
 */
#include "framework/QNClipboardController.h"

namespace {
IQNClipboardController* g_controller = nullptr;
}

IQNClipboardController* GetClipboardController()
{
    return g_controller;
}

void SetClipboardController(IQNClipboardController* controller)
{
    g_controller = controller;
}
