// The class-record instantiation of the kernel templates, as the grid and draw kernels use it.
#include "kernel/QNObjectManager.h"
#include "kernel/QNStateUndoManager.h"
#include "kernel/QNUpdateBracket.h"

#include <gtest/gtest.h>

namespace {

QN_DECLARE_CLASS_RECORD(TestCell);
QN_DECLARE_CLASS_RECORD(TestSheet);
QN_DECLARE_CLASS_RECORD(TestSheetBase);
// Each record lists its bases by address. TestSheetBase has a record but no C++ class behind it,
// while TestSheet names it as its base although the class derives straight from
// CQNObject_RTTIObject. So a lookup by TestSheetBase can succeed only through the records.
QN_DEFINE_CLASS_RECORD(TestCell, &QN_CLASS_RECORD(CQNObject_RTTIObject));
QN_DEFINE_CLASS_RECORD(TestSheetBase, &QN_CLASS_RECORD(CQNObject_RTTIObject));
QN_DEFINE_CLASS_RECORD(TestSheet, &QN_CLASS_RECORD(TestSheetBase));

struct CellFields {
    double width = 0;
    bool operator==(const CellFields&) const = default;
};

class TestCell : public CQNObject_RTTIObject, public CQNStateUndoObject {
public:
    QN_RTTI_CLASS(TestCell)
    explicit TestCell(CQNContext_RTTIObject& c) : CQNObject_RTTIObject(c), CQNStateUndoObject(c.GetUndoManager()) {}
    bool IsAlive() const override { return !IsDeleted(); }
    std::unique_ptr<CQNStateUndoObjectData> CreateStateData() const override
    {
        return std::make_unique<CQNStateRecordT<CellFields>>();
    }
};

class TestSheet : public CQNObject_RTTIObject, public CQNManager_RTTIObject {
public:
    QN_RTTI_CLASS(TestSheet)
    using CQNObject_RTTIObject::CQNObject_RTTIObject;
    // The test registers only the sheet's factory with the table, so the factory for cells comes
    // from this map.
    void RegisterClasses(FactoryMap& classes) override { classes[TestCell::StaticClassID()] = &MakeObject<TestCell>; }
    void InitManager() override { ++initManagerCalls; }
    int initManagerCalls = 0;
};

class RecordContext : public CQNContext_RTTIObject {
public:
    // The bracket in the test works on the context, so these three calls pass each update on to
    // the undo manager. SetUndoManager must have run first.
    void BeginUpdate() override { GetUndoManager()->BeginUpdate(); }
    void EndUpdate() override { GetUndoManager()->EndUpdate(); }
    void CancelUpdate() override { GetUndoManager()->CancelUpdate(); }
};

TEST(ClassRecordKernel, ManagersAndObjectsByRecord)
{
    // Declared before the table so that it is destroyed after it, as the objects are built with a
    // pointer to this manager.
    CQNStateUndoManager undo;
    RecordContext context;
    context.SetUndoManager(&undo);
    auto table = std::make_unique<CQNObjectManager_RTTIObject>();
    table->SetContext(&context);
    TestCell* cell = nullptr;
    {
        // The bracket closes at the end of this scope, so making the cell and setting its width
        // form one step, which the single Undo below takes back whole.
        CQNUpdateBracket<RecordContext> update(context);
        ASSERT_TRUE(table->RegisterManagerClass(TestSheet::StaticClassID(), &MakeObject<TestSheet>));
        cell = static_cast<TestCell*>(table->CreateObject(TestCell::StaticClassID()));
        cell->GetStateT<CQNStateRecordT<CellFields>>()->width = 20;
    }
    auto* sheet = static_cast<TestSheet*>(table->GetManagerObject(TestSheet::StaticClassID()));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->initManagerCalls, 1);
    // A record with the same name is the same class; a base record finds the manager by kind.
    const ClassID sameName("TestSheet");
    // Asking to create a manager's class returns the manager that exists and makes no second
    // sheet.
    EXPECT_EQ(table->CreateObject(&sameName), sheet);
    EXPECT_EQ(table->GetManagerObject(&QN_CLASS_RECORD(TestSheetBase)), sheet);
    EXPECT_TRUE(cell->IsKindOf(&QN_CLASS_RECORD(CQNObject_RTTIObject)));
    EXPECT_TRUE(undo.Undo());
    EXPECT_TRUE(cell->IsDeleted());
    table.reset(); // deletes the cell and the sheet; the history outlives them
    EXPECT_TRUE(undo.Redo());
}

} // namespace
