#include "views/GTDocumentViews.h"

#include "appdata/GTProjectData.h"
#include "appdata/GTResourceData.h"
#include "appdata/GTTaskData.h"
#include "appdata/GTTimeScaleManager.h"
#include "kernel/QNAssert.h"

CGTDocumentViews::CGTDocumentViews() = default;

// Each item leaves the file's manager as it goes.
CGTDocumentViews::~CGTDocumentViews() = default;

void CGTDocumentViews::RegisterItems(CGTDocument& document, CQNSerializationManager& manager)
{
    if (!QN_ASSERT(m_items.empty()) || !QN_ASSERT(document.GetKernel()))
        return;
    CQNKernel& kernel = *document.GetKernel();
    m_timeScales = Add<CGTTimeScaleManager>(manager, kernel);
    m_taskRows = &RegisterTaskRows(kernel, manager);
    m_resourceRows = &RegisterResourceRows(kernel, manager);
    m_projectRows = &RegisterProjectRows(kernel, manager);
}
