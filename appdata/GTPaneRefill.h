#pragma once
// What the docked panes share when a view pushes a new selection into their controller.
//
// A pane stores a field when it loses the focus, but a click into a view that takes no focus
// moves none: the selection changes and the refill would drop what was typed. So a pane view
// with fields implements IGTPendingEdits, and its controller lets it save before refilling:
//
//     RefillPane(*this, *this, [&] { m_projects = projects; ...fill the data... });
//
// The refill runs with the controller's listener lowered, so that filling the data does not
// write back into the model, and ends by showing the data in the view.

#include <functional>

class CNBDialogController;
class CValueStateListener;

class IGTPendingEdits {
public:
    // Stores whatever the user typed since the last fill, if anything.
    virtual void SavePendingEdits() = 0;

protected:
    ~IGTPendingEdits() = default;
};

void RefillPane(CNBDialogController& controller, CValueStateListener& listener, const std::function<void()>& fill);
