/*
 * Builds a host window and leaves the base class's behaviour unchanged.
 */
#include "platform/WQNWndWin.h"

CWQNWndWin::CWQNWndWin(QWidget* parent) : CWQNHostWindow(parent) {}
