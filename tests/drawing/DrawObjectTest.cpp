// Draw-kernel objects: class records, creation by record, identity, deletion and the update
// bracket of the draw manager.
#include "DrawKernelFixture.h"

#include "drawing/kernel/QNDStyleManager.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using qn::test::CTestDrawing;
using qn::test::DrawKernelFixture;

namespace {

// Gives the address of a class record. Records are compared by address throughout, so two tables
// naming the same class hold equal pointers. The macro stays defined until after the application
// kernel tests, which use it as well.
#define R(Name) &QN_CLASS_RECORD(Name)

TEST(DrawClassRecords, EveryNameIsRegisteredWithItsOwnRecord)
{
    // The stored vocabulary of a draw kernel's object table.
    const ClassID* records[] = {
        R(CQNDObject), R(CQNDManager), R(CQNDActiveZone), R(CQNDHLActiveZone), R(CQNDHRActiveZone),
        R(CQNDVTActiveZone), R(CQNDVBActiveZone), R(CQNDRTActiveZone), R(CQNDRBActiveZone),
        R(CQNDLBActiveZone), R(CQNDLTActiveZone), R(CQNDClicableActiveZone), R(CQNDTriggerActiveZone),
        R(CQNDEditTextActiveZone), R(CQNDStyle), R(CQNDDefaultStyle), R(CQNDCurrentStyle), R(CQNDStyleAttrib),
        R(CQNDStyleAttribVariant), R(CQNDStyleAttribColor), R(CQNDStyleAttribPoint), R(CQNDStyleAttribSize),
        R(CQNDStyleAttribRect), R(CQNDStyleManager), R(CQNDLayer), R(CQNDLayerManager), R(CQNDDrawManager),
        R(CQNDDrawingStorage), R(CQNDDrawing), R(CQNDConnector), R(CQNDTextDrawing), R(CQNDShape),
        R(CQNDShapeLine), R(CQNDShapeRectangle), R(CQNDShapeEllipse), R(CQNDShapeArc), R(CQNDShapeBezier),
        R(CQNDShapeFigure), R(CQNDShapeDrawing), R(CQNDWYSIWYGManager), R(CQNDSelectionManager),
        R(CQNDVectorDrawing), R(CQNDrawKernelNotificationMessage), R(CQNDStyleNotification),
        R(CQNDInnerMessage), R(CQNDInnerMessageAZ), R(CQNDInnerMessageAZChangeOrigin),
        R(CQNDInnerMessageAZChangeSize), R(CQNDInnerMessageAZChangeAngle), R(CQNDInnerMessageChangeVisible),
        R(CQNDInnerMessageClickZone), R(CQNDInnerMessageTextZone), R(CQNDInnerMessageDeleteDrawing),
    };
    // Pins the length of the list, so adding or dropping an entry means changing this number too.
    EXPECT_EQ(std::size(records), 53u);
    // The lookup must return the very record whose name was asked for. If two records shared a
    // name, the lookup could answer only one of them and the other's check would fail.
    for (const ClassID* record : records)
        EXPECT_EQ(FindClassIDByName(record->GetName()), record) << record->GetName();
}

TEST(DrawClassRecords, KindTestsFollowTheRecordsBaseLists)
{
    // Each row asks whether `record` counts as a kind of `base`. The false rows matter as much as
    // the true ones: they catch a base list that was filled in from the C++ derivation.
    struct Case {
        const ClassID* record;
        const ClassID* base;
        bool kind;
    } cases[] = {
        // The three lists that differ from the C++ derivation.
        {R(CQNDSelectionManager), R(CQNDManager), true},
        {R(CQNDSelectionManager), R(CQNDDrawingStorage), false},
        {R(CQNDWYSIWYGManager), R(CQNDDrawingStorage), true},
        {R(CQNDShapeFigure), R(CQNDShape), true},
        {R(CQNDDrawing), R(CQNDActiveZone), true},
        {R(CQNDDrawing), R(CQNDDrawingStorage), true},
        {R(CQNDConnector), R(CQNDObject), true},
        {R(CQNDLayer), R(CQNDDrawingStorage), true},
        {R(CQNDDrawManager), R(CQNDManager), true},
        {R(CQNDDrawManager), R(CQNDLayerManager), false},
        {R(CQNDDrawingStorage), R(CQNDObject), false},
        {R(CQNDTriggerActiveZone), R(CQNDClicableActiveZone), true},
        {R(CQNDHLActiveZone), R(CQNDClicableActiveZone), false},
        {R(CQNDInnerMessageAZChangeOrigin), R(CQNNotification), true},
        {R(CQNDrawKernelNotificationMessage), R(CQNNotificationMessage), true},
        {R(CQNDStyleAttribRect), R(CQNObject_RTTIObject), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.record->IsDerivedFrom(c.base), c.kind) << c.record->GetName() << " / " << c.base->GetName();
    // `IsDerivedFrom` gives the same answer whatever the order of the bases, so the list itself is
    // compared here: exactly two entries, the manager first and the storage second.
    const auto& wysiwyg = QN_CLASS_RECORD(CQNDWYSIWYGManager).GetBases();
    ASSERT_EQ(wysiwyg.size(), 2u);
    EXPECT_EQ(wysiwyg[0], R(CQNDManager));
    EXPECT_EQ(wysiwyg[1], R(CQNDDrawingStorage));
}

// Rows are added here as the classes of the drawings, shapes and managers land.
TEST(DrawObjects, ConcreteRecordsCreateTheirClassAndAbstractOnesNothing)
{
    DrawKernelFixture f;
    struct Case {
        const ClassID* record;
        bool made;
    } cases[] = {
        {R(CQNDActiveZone), true},        {R(CQNDHLActiveZone), true},     {R(CQNDHRActiveZone), true},
        {R(CQNDVTActiveZone), true},      {R(CQNDVBActiveZone), true},     {R(CQNDRTActiveZone), true},
        {R(CQNDRBActiveZone), true},      {R(CQNDLBActiveZone), true},     {R(CQNDLTActiveZone), true},
        {R(CQNDClicableActiveZone), true}, {R(CQNDTriggerActiveZone), true}, {R(CQNDEditTextActiveZone), true},
        {R(CQNDLayer), true},             {R(CQNDStyle), true},            {R(CQNDDefaultStyle), true},
        {R(CQNDCurrentStyle), true},      {R(CQNDStyleAttribVariant), true}, {R(CQNDStyleAttribColor), true},
        {R(CQNDStyleAttribPoint), true},  {R(CQNDStyleAttribSize), true},  {R(CQNDStyleAttribRect), true},
        {R(CQNDStyleManager), true},      {R(CQNDDrawManager), true},      {R(CQNDTextDrawing), true},
        {R(CQNDObject), false},           {R(CQNDManager), false},         {R(CQNDDrawing), false},
        {R(CQNDConnector), false},        {R(CQNDDrawingStorage), false},  {R(CQNDShape), false},
        {R(CQNDStyleAttrib), false},      {R(CQNDLayerManager), false},
    };
    // One bracket spans all the creations, so the whole loop runs inside a single open update.
    CQNUpdateBracket<CQNDObject> update(f.Manager());
    // A record that makes nothing must answer null, and the checks on the object are then skipped.
    // For the others the object must carry exactly the record asked for, not that of a base class.
    for (const Case& c : cases) {
        CQNDObject* object = f.Create(c.record);
        EXPECT_EQ(object != nullptr, c.made) << c.record->GetName();
        if (object) {
            EXPECT_EQ(object->GetClassID(), c.record) << c.record->GetName();
            EXPECT_TRUE(object->IsAlive());
            EXPECT_EQ(&object->GetDContext(), &f.kernel.GetContext());
        }
    }
}

TEST(DrawObjects, ObjectsMadeOneAfterAnotherGetConsecutiveIds)
{
    // Two different classes are used on purpose: ids come from one sequence for the whole table,
    // not from one per class. If the zone gets 7, the layer must get 8 and be found in the table
    // under 8.
    DrawKernelFixture f;
    CQNUpdateBracket<CQNDObject> update(f.Manager());
    CQNDObject* a = f.Create(R(CQNDActiveZone));
    CQNDObject* b = f.Create(R(CQNDLayer));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(b->GetID(), a->GetID() + 1);
    EXPECT_EQ(f.Table().GetObjects().at(b->GetID()), b);
}

TEST(DrawObjects, SingleInstanceRecordsAnswerTheirOneObject)
{
    DrawKernelFixture f;
    struct Case {
        const ClassID* record;
        CQNDObject* instance;
    } cases[] = {
        {R(CQNDDrawManager), &f.Manager()},
        {R(CQNDStyleManager), f.kernel.GetStyleManager()},
        {R(CQNDDefaultStyle), f.kernel.GetDefaultStyle()},
    };
    CQNUpdateBracket<CQNDObject> update(f.Manager());
    for (const Case& c : cases) {
        // Without this check a missing instance would go unnoticed, because a creation that also
        // answered null would compare equal to it.
        ASSERT_NE(c.instance, nullptr) << c.record->GetName();
        // Asked twice, so that neither the first nor a repeated creation makes a second object.
        EXPECT_EQ(f.Create(c.record), c.instance) << c.record->GetName();
        EXPECT_EQ(f.Create(c.record), c.instance) << c.record->GetName();
    }
    EXPECT_EQ(f.kernel.GetContext().GetDrawManager(), &f.Manager());
}

TEST(DrawObjects, DeletedObjectStopsListeningAndUndoRevivesIt)
{
    DrawKernelFixture f;
    CTestDrawing* listener = f.Drawing({0, 0}, {10, 10});
    auto* zone = f.Drawing({0, 0}, {5, 5});
    zone->AddListener(listener);

    {
        // The inner scope closes the bracket before the checks, so the deletion is a finished undo
        // step by the time `Undo` is called below.
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        listener->MarkDeleted();
    }
    // The pointer is still usable after the deletion: the object stays in memory without a state,
    // which is what lets undo bring the same object back.
    EXPECT_FALSE(listener->IsAlive());
    EXPECT_EQ(listener->ReadState(), nullptr);
    EXPECT_EQ(listener->GetOwner(), nullptr); // getters of a deleted object read zeros
    CQNDInnerMessageChangeVisible message(zone);
    zone->BroadcastNotification(&message);
    EXPECT_TRUE(listener->heard.empty());

    ASSERT_TRUE(f.Undo().Undo());
    EXPECT_TRUE(listener->IsAlive());
    EXPECT_NE(listener->ReadState(), nullptr);
    // The same message is sent again. Exactly one entry is expected afterwards, so the broadcast
    // made while the listener was deleted is not delivered late.
    zone->BroadcastNotification(&message);
    EXPECT_EQ(listener->heard.size(), 1u);
}

TEST(DrawObjects, OwnerIsRecordedAndUndone)
{
    DrawKernelFixture f;
    CTestDrawing* owner = f.Drawing({0, 0}, {10, 10});
    auto* zone = f.Drawing({1, 1}, {2, 2});
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        zone->SetOwner(owner);
    }
    EXPECT_EQ(zone->GetOwner(), owner);
    // Nothing here calls `AddListener`: setting the owner is what makes it a listener of the zone.
    EXPECT_TRUE(zone->HasListener(owner));
    ASSERT_TRUE(f.Undo().Undo());
    EXPECT_EQ(zone->GetOwner(), nullptr);
}

// ---- update bracket ----------------------------------------------------------------------

TEST(DrawUpdateBracket, NestedBracketIsOneUndoStep)
{
    DrawKernelFixture f;
    auto* zone = f.Drawing({0, 0}, {2, 2});
    // Taken after the drawing is made, so any steps from the set-up don't count towards the
    // result.
    const auto before = f.Undo().GetUndoCount();
    // The outer level is opened through the context and the inner one through the manager. Both
    // must count on the same nesting depth, or the inner end would already record a step.
    f.kernel.GetContext().BeginUpdate();
    zone->SetOrigin({5, 5});
    f.Manager().BeginUpdate();
    zone->SetSize({7, 7});
    f.Manager().EndUpdate();
    EXPECT_EQ(f.Undo().GetUndoCount(), before); // nothing recorded before the outermost end
    f.kernel.GetContext().EndUpdate();
    EXPECT_EQ(f.Undo().GetUndoCount(), before + 1);
    // A single undo has to restore both the origin set at the outer level and the size set at the
    // inner one.
    ASSERT_TRUE(f.Undo().Undo());
    EXPECT_EQ(zone->GetOrigin(), CQNPoint(0, 0));
    EXPECT_EQ(zone->GetSize(), CQNSize(2, 2));
}

TEST(DrawUpdateBracket, CancelAnywhereRollsTheWholeBracketBack)
{
    DrawKernelFixture f;
    auto* zone = f.Drawing({0, 0}, {2, 2});
    const auto before = f.Undo().GetUndoCount();
    f.Manager().BeginUpdate();
    zone->SetOrigin({5, 5});
    f.Manager().BeginUpdate();
    f.Manager().AddPendingInvalidation({0, 0, 1, 1});
    // `CancelUpdate` takes the place of the inner `EndUpdate`: it closes that level and marks the
    // whole bracket as cancelled. The outer level stays open and still needs its own end.
    f.Manager().CancelUpdate();
    // Changed after the cancel, yet still rolled back: the size must read 2 by 2 at the end, not 9
    // by 9.
    zone->SetSize({9, 9});
    f.Manager().EndUpdate();
    EXPECT_EQ(zone->GetOrigin(), CQNPoint(0, 0));
    EXPECT_EQ(zone->GetSize(), CQNSize(2, 2));
    EXPECT_EQ(f.Undo().GetUndoCount(), before);
    // A cancelled bracket repaints nothing; its rectangles wait for the next end.
    EXPECT_EQ(f.Manager().GetPendingInvalidations().size(), 1u);
}

TEST(DrawUpdateBracket, CancelledBracketDoesNotRollBackTheNextOne)
{
    DrawKernelFixture f;
    auto* zone = f.Drawing({0, 0}, {2, 2});
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        zone->SetOrigin({5, 5});
        // This already closes the level the bracket object opened, and its destructor will close
        // one more. Without the `BeginUpdate` that follows, that last end would have no matching
        // begin.
        f.Manager().CancelUpdate();
        f.Manager().BeginUpdate(); // keeps the RAII level balanced
    }
    EXPECT_FALSE(f.Manager().IsCancelled());
    const auto before = f.Undo().GetUndoCount();
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        zone->SetOrigin({3, 4});
    }
    EXPECT_EQ(zone->GetOrigin(), CQNPoint(3, 4));
    EXPECT_EQ(f.Undo().GetUndoCount(), before + 1);
    // The second bracket ends normally, so no rectangles are left waiting, neither its own nor any
    // kept from the cancelled one.
    EXPECT_TRUE(f.Manager().GetPendingInvalidations().empty());
}

// ---- kernel --------------------------------------------------------------------------------

TEST(DrawKernel, SetUpLeavesNoHistoryEvenInTheDocumentsUndoManager)
{
    CQNStateUndoManager document;
    {
        DrawKernelFixture earlier(&document);
        auto* zone = earlier.Drawing({0, 0}, {1, 1});
        {
            CQNUpdateBracket<CQNDObject> update(earlier.Manager());
            zone->SetOrigin({2, 2});
        }
        // Makes sure there is history to lose; otherwise the zero counts below would prove
        // nothing.
        ASSERT_GT(document.GetUndoCount(), 0);
        // Shares the undo manager with the earlier kernel, which is still alive. At the end of the
        // scope this one is destroyed first, then the earlier one.
        CQNDrawKernel kernel(&document);
        kernel.InitDefaultStyle();
        EXPECT_EQ(document.GetUndoCount(), 0);
        EXPECT_EQ(document.GetRedoCount(), 0);
        EXPECT_TRUE(kernel.HostSuppliesUndo());
    }
    // Both kernels are gone; the document's undo manager still works.
    document.BeginUpdate();
    document.EndUpdate();
    EXPECT_EQ(document.GetMacroDepth(), 0);
}

TEST(DrawKernel, NewDrawManagerHasOneCurrentLayer)
{
    DrawKernelFixture f;
    ASSERT_EQ(f.Manager().GetLayerCount(), 1u);
    EXPECT_EQ(f.Manager().GetCurrentLayer(), f.Manager().GetLayer(0));
    // The plain kernel registers no class of its own and answers false; an application kernel
    // overrides this.
    EXPECT_FALSE(f.kernel.RegisterDrawManagerClass());
}

} // namespace

// An application kernel registers its own draw manager, which the base record finds.
QN_DECLARE_CLASS_RECORD(CTestAppDrawManager);
// Naming the base here is what lets a search for the base record reach this class.
QN_DEFINE_CLASS_RECORD(CTestAppDrawManager, R(CQNDDrawManager));

namespace {

class CTestAppDrawManager : public CQNDDrawManager {
public:
    QN_RTTI_CLASS(CTestAppDrawManager)
    using CQNDDrawManager::CQNDDrawManager;
};

class CTestAppKernel : public CQNDrawKernel {
public:
    // Pairs the record with the function that makes the object, so the kernel builds this manager
    // instead of the stock one.
    bool RegisterDrawManagerClass() override
    {
        return GetObjectManager().RegisterManagerClass(&QN_CLASS_RECORD(CTestAppDrawManager),
                                                       &MakeObject<CTestAppDrawManager>);
    }
};

TEST(DrawKernel, ApplicationDrawManagerIsFoundUnderTheBaseRecord)
{
    CTestAppKernel kernel;
    // No manager exists until `InitDefaultStyle` runs. That order matters: a virtual call made
    // from the base constructor would not reach the override above.
    EXPECT_EQ(kernel.GetDrawManager(), nullptr);
    kernel.InitDefaultStyle();
    CQNDDrawManager* manager = kernel.GetDrawManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->GetClassID(), &QN_CLASS_RECORD(CTestAppDrawManager));
    // Looked up by the base record, the table must answer the derived object, so code that knows
    // only the stock manager still finds it.
    EXPECT_EQ(kernel.GetObjectManager().GetManagerObject(&QN_CLASS_RECORD(CQNDDrawManager)), manager);
}

#undef R

} // namespace
