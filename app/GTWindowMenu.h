#pragma once
// The list of open windows at the foot of the Window menu: one item per window of the MDI
// area, in the order the windows were opened, the active one checked; choosing an item
// brings its window to the front. The list is built again each time the menu opens, so it
// never shows a window that has gone or misses one that came.

class QMdiArea;
class QMenu;

// Call once with the menu and the area; the list follows whatever items the menu has.
void AttachWindowList(QMenu& menu, QMdiArea& area);
