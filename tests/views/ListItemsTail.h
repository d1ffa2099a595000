#pragma once
// The file's last items follow the Gantt views (330): the resource sheet (360) and the project
// list (390). Tests that damage the bytes of an earlier item count back past them.

#include "kernel/QNArch.h"
#include "kernel/QNMemoryFile.h"
#include "views/GTDocumentViews.h"
#include "views/lists/GTProjectController.h"
#include "views/lists/GTResourceController.h"

#include <cstddef>
#include <memory>

namespace qn::test {

// Each item's id (4 bytes) and its data, as the views store them now.
inline std::size_t ListItemsTailBytes(CGTDocumentViews& views)
{
    std::size_t total = 0;
    for (IQNSerializationItem* item : {static_cast<IQNSerializationItem*>(views.GetResourceSheet()),
                                       static_cast<IQNSerializationItem*>(views.GetProjectList())}) {
        std::unique_ptr<CQNMemoryFile> file = CreateQNMemoryFile(4096, 4096);
        CQNArch archive(*file, false);
        item->Serialize(archive);
        archive.Flush();
        total += 4 + static_cast<std::size_t>(archive.Tell());
    }
    return total;
}

} // namespace qn::test
