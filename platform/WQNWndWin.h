#pragma once
// The plain host window inside dialogs that shows a grid or a calendar.

#include "platform/WQNViewPlane.h"

class CWQNWndWin : public CWQNHostWindow {
public:
    explicit CWQNWndWin(QWidget* parent = nullptr);
};
