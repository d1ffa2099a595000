#pragma once
// The link manager's per-task lists against a scan of its whole list: what the index must
// answer whichever way it was kept (built again, filed step by step, followed through undo).

#include "model/GTLink.h"
#include "model/GTLinkManager.h"
#include "model/GTTaskManager.h"
#include "tests/model/ModelKernel.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

namespace LinkTest {

// The live links of the task on the side asked, in list order: read from the whole list, not
// from the index.
inline std::vector<CGTLink*> ScannedLinks(CGTLinkManager& links, const CGTTask* task, EGTLinkSide side)
{
    std::vector<CGTLink*> out;
    for (std::size_t i = 0; i < links.GetLinkCount(); ++i) {
        CGTLink* link = links.GetLinkAt(i);
        if (!link || link->IsDeleted() || !link->GetFromTask() || !link->GetToTask())
            continue;
        const bool from = link->GetFromTask() == task;
        const bool to = link->GetToTask() == task;
        if (side == GTLinksFrom ? from : side == GTLinksTo ? to : from || to)
            out.push_back(link);
    }
    return out;
}

// W: a workspace with links() and tasks().
template <class W>
void ExpectIndexAsScanned(W& w, const std::string& where)
{
    for (std::size_t i = 0; i < w.tasks().GetTaskCount(); ++i) {
        const CGTTask* task = w.tasks().GetTaskAt(i);
        const std::string what = where + " task " + Narrow(task->GetName());
        const std::span<CGTLink* const> from = w.links().GetLinksFromTask(task);
        const std::span<CGTLink* const> to = w.links().GetLinksToTask(task);
        ASSERT_EQ(std::vector<CGTLink*>(from.begin(), from.end()), ScannedLinks(w.links(), task, GTLinksFrom)) << what;
        ASSERT_EQ(std::vector<CGTLink*>(to.begin(), to.end()), ScannedLinks(w.links(), task, GTLinksTo)) << what;
        ASSERT_EQ(w.links().GetLinksOfTask(task), ScannedLinks(w.links(), task, GTLinksOf)) << what;
    }
}

} // namespace LinkTest
