#pragma once
// A draw kernel after set-up, test drawings and the store/load helpers shared by the
// drawing-kernel tests.

#include "drawing/interaction/QNDActiveZone.h"
#include "drawing/interaction/QNDInnerMessage.h"
#include "drawing/kernel/QNDDrawManager.h"
#include "drawing/kernel/QNDrawKernel.h"
#include "kernel/QNArch.h"
#include "kernel/QNMemoryFile.h"
#include "kernel/QNStateUndoManager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

QN_DECLARE_CLASS_RECORD(CTestDrawing);
QN_DECLARE_CLASS_RECORD(CTestShapeDrawing);
QN_DECLARE_CLASS_RECORD(CTestDrawingFactory);

namespace qn::test {

// Stands in for a drawing: a zone whose record derives CQNDDrawing, counting the inner
// messages it hears.
class CTestDrawing : public CQNDActiveZone {
public:
    QN_RTTI_CLASS(CTestDrawing)
    using CQNDActiveZone::CQNDActiveZone;
    CQNDActiveZone* GetOwnerDrawing() const override { return const_cast<CTestDrawing*>(this); }
    bool OnNotify(CQNBroadcaster*, CQNNotification* n) override
    {
        heard.push_back(n);
        if (auto* m = dynamic_cast<CQNDInnerMessageAZChangeOrigin*>(n))
            moved.push_back({m->GetDX(), m->GetDY()});
        if (auto* m = dynamic_cast<CQNDInnerMessageTextZone*>(n))
            textAt.push_back(m->GetPoint());
        if (n->IsKindOf(&QN_CLASS_RECORD(CQNDInnerMessageClickZone)))
            ++clicks;
        return false;
    }
    std::vector<CQNNotification*> heard; // pointers only compared, never followed
    std::vector<CQNPoint> moved;
    std::vector<CQNPoint> textAt;
    int clicks = 0;
};

class CTestShapeDrawing : public CTestDrawing {
public:
    QN_RTTI_CLASS(CTestShapeDrawing)
    using CTestDrawing::CTestDrawing;
};

// A manager that files the factories of the test drawings.
class CTestDrawingFactory : public CQNDManager {
public:
    QN_RTTI_CLASS(CTestDrawingFactory)
    using CQNDManager::CQNDManager;
    void RegisterClasses(FactoryMap& classes) override
    {
        classes[&QN_CLASS_RECORD(CTestDrawing)] = &MakeObject<CTestDrawing>;
        classes[&QN_CLASS_RECORD(CTestShapeDrawing)] = &MakeObject<CTestShapeDrawing>;
    }
};

inline std::vector<std::uint8_t> StoreKernel(CQNDrawKernel& kernel)
{
    auto file = CQNMemoryFile::MakeGrowable(4096, 1 << 16);
    {
        CQNArch archive(*file, false);
        EXPECT_TRUE(kernel.SerializeObjects(archive));
        archive.Flush();
    }
    const auto size = static_cast<std::size_t>(file->Tell());
    return std::vector<std::uint8_t>(file->GetBuffer(), file->GetBuffer() + size);
}

inline bool LoadKernel(CQNDrawKernel& kernel, const std::vector<std::uint8_t>& bytes)
{
    CQNArch archive(static_cast<const void*>(bytes.data()), bytes.size(), true);
    return kernel.SerializeObjects(archive);
}

// A kernel after InitDefaultStyle, with the test drawing classes registered.
struct DrawKernelFixture {
    explicit DrawKernelFixture(CQNStateUndoManager* undo = nullptr) : kernel(undo)
    {
        kernel.InitDefaultStyle();
        {
            CQNUpdateBracket<CQNDObject> update(Manager());
            kernel.GetObjectManager().RegisterManagerClass(&QN_CLASS_RECORD(CTestDrawingFactory),
                                                           &MakeObject<CTestDrawingFactory>);
        }
        kernel.GetUndoManager().ClearAll(); // tests start from an empty history
    }

    CQNDDrawManager& Manager() { return *kernel.GetDrawManager(); }
    CQNStateUndoManager& Undo() { return kernel.GetUndoManager(); }
    CQNObjectManager_RTTIObject& Table() { return kernel.GetObjectManager(); }

    template <class T = CQNDObject>
    T* Create(const ClassID* record)
    {
        return dynamic_cast<T*>(Table().CreateObject(record));
    }
    // A test drawing at origin with size, made in its own bracket.
    CTestDrawing* Drawing(CQNPoint origin, CQNSize size, const ClassID* record = &QN_CLASS_RECORD(CTestDrawing))
    {
        CQNUpdateBracket<CQNDObject> update(Manager());
        auto* d = Create<CTestDrawing>(record);
        d->SetOrigin(origin);
        d->SetSize(size);
        return d;
    }

    CQNDrawKernel kernel;
};

} // namespace qn::test
