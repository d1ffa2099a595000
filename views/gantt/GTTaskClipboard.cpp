// Payload, in order: the model kernel's object block (the copied subtrees' tree items in
// pre-order and what the model's managers add to them), the grid kernel's block (the row
// styles that are not the default style), the draw kernel's block (likewise the bar styles),
// then the pairs {item id, row style id} and {item id, bar style id} in ascending item id.
// Ids are those of the copying workspace; a paste maps them to the new objects.

#include "views/gantt/GTTaskClipboard.h"

#include "controls/grid/QNGridControl.h"
#include "controls/grid/QNGridControlNode.h"
#include "controls/grid/QNGridControlRow.h"
#include "controls/grid/QNGridKernel.h"
#include "controls/styles/QNGridControlStyle.h"
#include "drawing/kernel/QNDDrawing.h"
#include "drawing/kernel/QNDStyle.h"
#include "kernel/QNArch.h"
#include "kernel/QNKernel.h"
#include "kernel/QNStateUndoManager.h"
#include "kernel/QNUpdateBracket.h"
#include "model/GTDocument.h"
#include "model/GTProject.h"
#include "model/GTTask.h"
#include "model/GTTreeItem.h"
#include "model/GTTreeItemManager.h"
#include "views/GTClipboardPayload.h"
#include "views/gantt/GTGanttController.h"
#include "views/drawings/NBDTaskDrawing.h"
#include "views/drawings/NBDrawKernel.h"
#include "views/drawings/NBGanttDrawManager.h"

#include <algorithm>
#include <map>
#include <unordered_set>

namespace {

using IdMap = std::map<std::int32_t, std::int32_t>;

void CollectSubtreeIds(const IGTTreeItem* item, std::vector<std::int32_t>& ids)
{
    ids.push_back(item->GetID());
    for (std::int32_t i = 0; i < item->GetChildCount(); ++i)
        if (const IGTTreeItem* child = item->GetChild(i))
            CollectSubtreeIds(child, ids);
}

bool HasAncestorIn(const CGTTreeItem* item, const std::unordered_set<const IGTTreeItem*>& items)
{
    for (const IGTTreeItem* parent = item->GetParent(); parent; parent = parent->GetParent())
        if (items.count(parent))
            return true;
    return false;
}

CQNDDrawing* DrawingOf(INBDTaskDrawing* bar)
{
    return dynamic_cast<CQNDDrawing*>(bar);
}

// The style ids the pairs name, each with how many pairs name it.
std::map<std::int32_t, int> CountStyles(const GTIdPairs& pairs)
{
    std::map<std::int32_t, int> counts;
    for (const auto& [item, style] : pairs)
        ++counts[style];
    return counts;
}

// The entry of an item in this chart: its own, else the first of its linked copies that has
// one (the task is shown here as a copy of another project's task).
const SGTGanttItemEntry* EntryOf(const CGTGanttControllerFields& maps, const IGTTreeItem* item)
{
    if (!item)
        return nullptr;
    if (const SGTGanttItemEntry* entry = maps.items.find(item->GetID()))
        return entry;
    for (std::int32_t i = 0; i < item->GetLinkedCount(); ++i)
        if (const IGTTreeItem* copy = item->GetLinked(i))
            if (const SGTGanttItemEntry* entry = maps.items.find(copy->GetID()))
                return entry;
    return nullptr;
}

} // namespace

bool CGTTaskClipboard::CanCopy() const
{
    return m_owner.Commands().CanDeleteTasks();
}

bool CGTTaskClipboard::CanPaste() const
{
    return m_owner.IsIdle() && IsClipboardPayloadAvailable(RegisterTaskClipboardFormat());
}

void CGTTaskClipboard::CopyTasks()
{
    const CGTGanttControllerFields* maps = m_owner.ReadMaps();
    CQNKernel* kernel = m_owner.m_document ? m_owner.m_document->GetKernel() : nullptr;
    CQNGridKernel* gridKernel = m_owner.GetGridKernel();
    CNBDrawKernel* drawKernel = m_owner.m_drawKernel;
    if (!CanCopy() || !maps || !kernel || !gridKernel || !drawKernel)
        return;

    // The selected rows' items, each as this chart shows it; a subtree whose root is copied
    // is not copied again for a selected descendant.
    std::vector<const CGTTreeItem*> selected;
    for (CGTTreeItem* item : m_owner.TaskGrid().GetSelectedItems())
        if (const SGTGanttItemEntry* entry = EntryOf(*maps, item->GetTask() ? item->GetTask()->GetTreeItem() : item))
            selected.push_back(entry->item);
    const std::unordered_set<const IGTTreeItem*> chosen(selected.begin(), selected.end());
    std::vector<std::int32_t> ids;
    for (const CGTTreeItem* item : selected)
        if (!HasAncestorIn(item, chosen))
            CollectSubtreeIds(item, ids);
    if (ids.empty())
        return;

    const CQNGridControlStyle* gridStyle = gridKernel->GetDefaultStyle();
    const std::int32_t gridDefault = gridStyle ? gridStyle->GetID() : -1;
    const std::int32_t drawDefault = drawKernel->GetDefaultStyle() ? drawKernel->GetDefaultStyle()->GetID() : -1;
    std::vector<std::int32_t> rowStyles;
    std::vector<std::int32_t> barStyles;
    GTIdPairs rowPairs;
    GTIdPairs barPairs;
    for (std::int32_t id : ids) {
        const SGTGanttItemEntry* entry = maps->items.find(id);
        if (!entry)
            continue;
        CQNGridControlRow* row = entry->node && !entry->node->IsDeleted() ? entry->node->GetRow() : nullptr;
        if (auto* style = row ? dynamic_cast<CQNGridControlStyle*>(row->GetStyle()) : nullptr;
            style && style->GetID() != gridDefault) {
            rowStyles.push_back(style->GetID());
            rowPairs.emplace_back(id, style->GetID());
        }
        CQNDDrawing* bar = DrawingOf(entry->bar);
        if (CQNDStyle* style = bar ? bar->GetStyle(false) : nullptr; style && style->GetID() != drawDefault) {
            barStyles.push_back(style->GetID());
            barPairs.emplace_back(id, style->GetID());
        }
    }
    std::sort(rowPairs.begin(), rowPairs.end());
    std::sort(barPairs.begin(), barPairs.end());

    WriteClipboardPayload(RegisterTaskClipboardFormat(), [&](CQNArch& out) {
        return kernel->GetObjectManager()->CopyObjects(out, ids) &&
               gridKernel->GetObjectManager().CopyObjects(out, rowStyles) &&
               drawKernel->CopyObjects(out, barStyles) &&
               (StoreIdPairs(out, rowPairs), StoreIdPairs(out, barPairs), true);
    });
}

void CGTTaskClipboard::CutTasks()
{
    if (!CanCopy())
        return;
    CopyTasks();
    m_owner.Commands().DeleteSelectedTasks();
}

bool CGTTaskClipboard::PasteTasks()
{
    CQNKernel* kernel = m_owner.m_document ? m_owner.m_document->GetKernel() : nullptr;
    CQNStateUndoManager* undo = m_owner.m_document ? m_owner.m_document->GetStateUndoManager() : nullptr;
    IGTTreeItemManager* tree = m_owner.m_project ? m_owner.m_project->GetTreeItemManager() : nullptr;
    CQNGridControl* grid = m_owner.GetGridControl();
    CNBGanttDrawManager* drawing = m_owner.GetDrawManager();
    CQNGridKernel* gridKernel = m_owner.GetGridKernel();
    CNBDrawKernel* drawKernel = m_owner.m_drawKernel;
    if (!m_owner.IsIdle() || !kernel || !undo || !tree || !tree->GetRootItem() || !grid || !drawing)
        return false;

    return ReadClipboardPayload(RegisterTaskClipboardFormat(), [&](CQNArch& in) {
        CGTTreeItem* focus = m_owner.TaskGrid().GetFocusItem();
        const IGTTreeItem* parent = focus && focus->GetParent() ? focus->GetParent() : tree->GetRootItem();
        const std::int32_t position = focus && focus->GetParent() ? focus->GetIndex() : parent->GetChildCount();
        const std::map<std::uint32_t, std::uint32_t> context{
            {0u, static_cast<std::uint32_t>(parent->GetID())}, {1u, static_cast<std::uint32_t>(position)}};

        // Everything is read before the model's events go out: a payload that fails anywhere
        // is cancelled whole, and no view has seen any of it.
        CQNUpdateBracket<CQNStateUndoManager> step(*undo);
        CQNUpdateBracket<CQNKernel> update(*kernel);
        IdMap items;
        IdMap rowStyles;
        IdMap barStyles;
        GTIdPairs rowPairs;
        GTIdPairs barPairs;
        bool ok = kernel->GetObjectManager()->PasteObjects(in, items, context);
        if (ok) {
            CQNUpdateBracket<CQNGridControl> gridUpdate(*grid);
            ok = gridKernel->GetObjectManager().PasteObjects(in, rowStyles, {});
        }
        if (ok) {
            CQNUpdateBracket<CNBGanttDrawManager> drawUpdate(*drawing);
            ok = drawKernel->PasteObjects(in, nullptr, &barStyles);
        }
        ok = ok && LoadIdPairs(in, rowPairs) && LoadIdPairs(in, barPairs);
        // A pair names a pasted item and a pasted style, or the payload is damaged.
        auto within = [&items](const GTIdPairs& pairs, const IdMap& styles) {
            return std::all_of(pairs.begin(), pairs.end(), [&](const auto& pair) {
                return items.count(pair.first) && styles.count(pair.second);
            });
        };
        ok = ok && within(rowPairs, rowStyles) && within(barPairs, barStyles);
        if (!ok) {
            update.Cancel();
            step.Cancel();
            return false;
        }
        update.End(); // the new tasks' rows and bars are made now

        const CGTGanttControllerFields* maps = m_owner.ReadMaps();
        if (!maps)
            return true;
        CQNObjectManager_RTTITyped& model = *kernel->GetObjectManager();
        auto entryOf = [&](std::int32_t storedItem) {
            auto* item = dynamic_cast<IGTTreeItem*>(model.FindObject(PastedId(items, storedItem)));
            return EntryOf(*maps, item);
        };
        // A style that several rows share is theirs by id: as one row's own style it would
        // leave with that row.
        {
            CQNUpdateBracket<CQNGridControl> gridUpdate(*grid);
            const std::map<std::int32_t, int> shared = CountStyles(rowPairs);
            for (const auto& [storedItem, storedStyle] : rowPairs) {
                const SGTGanttItemEntry* entry = entryOf(storedItem);
                CQNGridControlRow* row = entry && entry->node ? entry->node->GetRow() : nullptr;
                const std::int32_t style = PastedId(rowStyles, storedStyle);
                auto* object = dynamic_cast<CQNGridControlStyle*>(gridKernel->GetObjectManager().FindObject(style));
                if (!row || !object)
                    continue;
                if (shared.at(storedStyle) > 1)
                    row->SetStyleId(style);
                else
                    row->SetStyle(object);
            }
        }
        {
            CQNUpdateBracket<CNBGanttDrawManager> drawUpdate(*drawing);
            const std::map<std::int32_t, int> shared = CountStyles(barPairs);
            for (const auto& [storedItem, storedStyle] : barPairs) {
                const SGTGanttItemEntry* entry = entryOf(storedItem);
                CQNDDrawing* bar = entry ? DrawingOf(entry->bar) : nullptr;
                const std::int32_t style = PastedId(barStyles, storedStyle);
                auto* object = dynamic_cast<CQNDStyle*>(drawKernel->GetObjectManager().FindObject(style));
                if (!bar || !object)
                    continue;
                if (shared.at(storedStyle) > 1)
                    bar->SetStyleId(style);
                else
                    bar->SetOwnStyle(object);
            }
        }
        return true;
    });
}
