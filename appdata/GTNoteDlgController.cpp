/*
 * Gathers the notes of the selected tasks or resources into one text field and sends an edited
 * text back to them. Both selection methods replace the held pointers, collect notes from the live
 * objects and pass them to Fill. OnValueChanged later walks the same pointers and checks again for
 * deleted objects, since they may have been deleted in between.
 */
#include "appdata/GTNoteDlgController.h"

#include "appdata/GTPaneRefill.h"
#include "kernel/QNKernel.h"
#include "kernel/QNUpdateBracket.h"
#include "model/GTResource.h"
#include "model/GTTask.h"
#include "model/GTTreeItem.h"

#include <memory>

namespace {

// Both the tree item and its task must exist and be undeleted. Reading and writing share this
// test.
IGTTask* LiveTask(const IGTTreeItem* item)
{
    IGTTask* task = item && !item->IsDeleted() ? item->GetTask() : nullptr;
    return task && !task->IsDeleted() ? task : nullptr;
}

} // namespace

std::unique_ptr<CNBDlgData> CGTNoteDlgController::CreateData()
{
    auto data = std::make_unique<CGTNoteDlgData>();
    data->SetListener(this);
    return data;
}

void CGTNoteDlgController::SetSelection(const std::vector<IGTTreeItem*>& items, IQNKernel* kernel)
{
    RefillPane(*this, *this, [&] {
        m_resources.clear();
        m_items = items;
        m_kernel = kernel;
        std::vector<std::u16string> notes;
        // Skipped items add no entry, so for a deleted item followed by A and B the pane shows A's
        // note.
        for (const IGTTreeItem* item : m_items)
            if (const IGTTask* task = LiveTask(item))
                notes.push_back(task->GetNote());
        Fill(notes);
    });
}

void CGTNoteDlgController::SetResourceSelection(const std::vector<IGTResource*>& resources, IQNKernel* kernel)
{
    RefillPane(*this, *this, [&] {
        m_items.clear();
        m_resources = resources;
        m_kernel = kernel;
        std::vector<std::u16string> notes;
        for (const IGTResource* resource : m_resources)
            if (resource && !resource->IsDeleted())
                notes.push_back(resource->GetNote());
        Fill(notes);
    });
}

// No notes at all makes the data invalid and leaves the old text in place. An empty note is still
// an entry, so it keeps the pane valid and can differ from others.
void CGTNoteDlgController::Fill(const std::vector<std::u16string>& notes)
{
    CGTNoteDlgData* data = GetData();
    if (!data)
        return;
    data->SetValid(!notes.empty());
    if (notes.empty())
        return;
    data->note.Fill(notes.front());
    for (std::size_t i = 1; i < notes.size(); ++i)
        if (notes[i] != notes.front()) {
            data->SetState(0, ValueStateSelectionDiffers);
            break;
        }
}

void CGTNoteDlgController::OnValueChanged(CBaseValueState*, int id)
{
    CGTNoteDlgData* data = GetData();
    if (id != 0 || !data)
        return;
    // The end of the update refills the pane from the views: the lists may change under us.
    const std::u16string note = data->note.Get();
    const std::vector<IGTTreeItem*> items = m_items;
    const std::vector<IGTResource*> resources = m_resources;
    // Stays null without a kernel, and the notes are then set without a bracket. Declared after
    // the copied lists, it is destroyed before them, once both loops are done.
    std::unique_ptr<CQNUpdateBracket<IQNKernel>> update;
    if (m_kernel)
        update = std::make_unique<CQNUpdateBracket<IQNKernel>>(*m_kernel);
    for (const IGTTreeItem* item : items)
        if (IGTTask* task = LiveTask(item))
            task->SetNote(note);
    for (IGTResource* resource : resources)
        if (resource && !resource->IsDeleted())
            resource->SetNote(note);
}
