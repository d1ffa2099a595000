/*
 * Owns the dialog controllers in a map by id, which is why its loops run in ascending id order.
 */
#include "appdata/NBDialogFactory.h"

CNBDialogFactory::~CNBDialogFactory()
{
    // A map's destruction order is not the key order; the controllers go in id order.
    for (auto& entry : m_controllers)
        entry.second.reset();
    m_controllers.clear();
}

CNBDialogController* CNBDialogFactory::Register(int id, std::unique_ptr<CNBDialogController> controller)
{
    if (!controller) {
        m_controllers.erase(id);
        return nullptr;
    }
    // Kept before the move, which leaves the parameter null.
    CNBDialogController* registered = controller.get();
    // Replacing an entry destroys the earlier controller, whose destructor unbinds its view.
    m_controllers[id] = std::move(controller);
    registered->ResetData();
    return registered;
}

CNBDialogController* CNBDialogFactory::GetController(int id) const
{
    const auto it = m_controllers.find(id);
    return it == m_controllers.end() ? nullptr : it->second.get();
}

void CNBDialogFactory::RefreshAll()
{
    // Entries need no null test, because Register removes an id instead of filing a null
    // controller.
    for (auto& entry : m_controllers)
        entry.second->RefreshDialog();
}

void CNBDialogFactory::ResetAll()
{
    for (auto& entry : m_controllers)
        entry.second->InvalidateData();
}
