#include "views/GTDocumentViews.h"

#include "appdata/GTTimeScaleManager.h"
#include "kernel/QNAssert.h"

CGTDocumentViews::CGTDocumentViews() = default;

// Each item leaves the file's manager as it goes.
CGTDocumentViews::~CGTDocumentViews() = default;

void CGTDocumentViews::RegisterItems(CGTDocument& document, CQNSerializationManager& manager)
{
    if (!QN_ASSERT(m_items.empty()) || !QN_ASSERT(document.GetKernel()))
        return;
    m_timeScales = Add<CGTTimeScaleManager>(manager, *document.GetKernel());
}
