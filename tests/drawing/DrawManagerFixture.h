#pragma once
// A draw kernel shown through a recording view host, with boxes that write down when they
// paint and a connector class.

#include "DrawKernelFixture.h"
#include "RecordingViewHost.h"

#include "drawing/kernel/QNDDrawView.h"
#include "drawing/kernel/QNDDrawing.h"
#include "graphics/TMBrush.h"
#include "graphics/TMGraphics.h"

#include <string>
#include <vector>

QN_DECLARE_CLASS_RECORD(CPaintBox);
QN_DECLARE_CLASS_RECORD(CPaintLink);
QN_DECLARE_CLASS_RECORD(CPaintBoxFactory);

namespace qn::test {

// Fills its rectangle with its colour and notes its name in the paint log.
class CPaintBox : public CQNDDrawing {
public:
    QN_RTTI_CLASS(CPaintBox)
    using CQNDDrawing::CQNDDrawing;
    void DrawContent(ITMGraphics& g) override
    {
        if (log)
            log->push_back(name);
        const CQNSize s = GetSize();
        g.BeginPath();
        g.AddRectangle(0, 0, s.cx, s.cy);
        g.FillPath(CTMBrush(TM_BRUSH_SOLID, color));
    }
    std::string name;
    std::vector<std::string>* log = nullptr;
    TM_COLOR color = TM_COLOR::Rgb(0, 0, 255);
};

// A connector: painted before the other drawings of its layer, never part of the extent.
class CPaintLink : public CPaintBox {
public:
    QN_RTTI_CLASS(CPaintLink)
    using CPaintBox::CPaintBox;
};

class CPaintBoxFactory : public CQNDManager {
public:
    QN_RTTI_CLASS(CPaintBoxFactory)
    using CQNDManager::CQNDManager;
    void RegisterClasses(FactoryMap& classes) override
    {
        classes[&QN_CLASS_RECORD(CPaintBox)] = &MakeObject<CPaintBox>;
        classes[&QN_CLASS_RECORD(CPaintLink)] = &MakeObject<CPaintLink>;
    }
};

struct DrawManagerFixture : DrawKernelFixture {
    explicit DrawManagerFixture(CQNStateUndoManager* undo = nullptr) : DrawKernelFixture(undo)
    {
        {
            CQNUpdateBracket<CQNDObject> update(Manager());
            Table().RegisterManagerClass(&QN_CLASS_RECORD(CPaintBoxFactory), &MakeObject<CPaintBoxFactory>);
        }
        Undo().ClearAll();
        host.AddListener(&Manager().GetView());
        host.Reset();
    }
    ~DrawManagerFixture() { host.RemoveListener(&Manager().GetView()); }

    CPaintBox* Box(const std::string& name, CQNRect rect, const ClassID* cls = &QN_CLASS_RECORD(CPaintBox))
    {
        CQNUpdateBracket<CQNDObject> update(Manager());
        auto* box = dynamic_cast<CPaintBox*>(Manager().CreateDrawing(cls));
        box->name = name;
        box->log = &paintLog;
        box->SetOrigin(rect.TopLeft());
        box->SetSize(rect.Size());
        return box;
    }

    RecordingViewHost host;
    std::vector<std::string> paintLog;
};

} // namespace qn::test
