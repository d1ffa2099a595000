/*
 * Creates the popup controller on demand from the installed maker; installing another maker leaves
 * an existing controller in place until a reset.
 */
#include "appdata/QNPopupMenuController.h"

namespace {

struct PopupState {
    QNPopupMenuControllerMaker maker;
    std::unique_ptr<IQNPopupMenuController> controller;
};

PopupState& State()
{
    static PopupState state;
    return state;
}

} // namespace

void SetPopupMenuControllerMaker(QNPopupMenuControllerMaker maker)
{
    State().maker = std::move(maker);
}

IQNPopupMenuController* GetPopupMenuController()
{
    PopupState& state = State();
    // A maker that returned null is asked again on the next call.
    if (!state.controller && state.maker)
        state.controller = state.maker();
    return state.controller.get();
}

void ResetPopupMenuController()
{
    State().controller.reset();
}
