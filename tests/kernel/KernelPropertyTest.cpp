// The kernel property object: an undoable table of workspace settings, one event per change.
#include "tests/support/NodeModel.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using qn::test::NodeModel;

// Property ids of the events the kernel event manager delivers.
class PropertyEvents : public CQNEventListener {
public:
    // Keeps ids in delivery order. The kind check must come before the cast, as the same manager
    // may deliver other events.
    int OnEvent(Event* e) override
    {
        if (e->IsKindOf(kQNEventUpdateKernelProp))
            ids.push_back(static_cast<CQNEventUpdateKernelProp*>(e)->GetPropertyID());
        return 0;
    }
    std::vector<std::int32_t> ids;
};

class KernelProperty : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Undo steps left from building the model are dropped, so a test counts its own steps
        // alone.
        m.kernel->GetKernelEventManager()->AddListener(&events);
        m.undo.ClearAll();
    }

    NodeModel m;
    // Bound to an object reached through m, so m has to be declared first: members are initialised
    // in declaration order.
    CQNKernelProperty& props = m.properties();
    PropertyEvents events;
};

TEST_F(KernelProperty, IsTheManagerOfClassTwo)
{
    // Compares addresses: the manager lookup has to answer this very object, not an equal one.
    EXPECT_EQ(m.objects().GetManagerObject(kQNKernelPropertyClassID), &props);
    EXPECT_EQ(props.GetClassID(), kQNKernelPropertyClassID);
    EXPECT_TRUE(props.IsKindOf(kQNKernelPropertyClassID));
    EXPECT_FALSE(props.IsKindOf(nb_ClassID(0x1002)));
    IQNKernelProperty& face = props;
    EXPECT_EQ(static_cast<IQNKernelObject&>(face).GetID(), props.GetID());
}

// The first setter prepares the stored value, then events and undo steps are cleared, so what
// remains after the second setter is its doing alone. A change gives exactly one event; no change
// gives neither event nor undo step.
TEST_F(KernelProperty, SettingTheStoredValueChangesNothing)
{
    struct Case {
        const char* name;
        std::function<void(CQNKernelProperty&)> first;
        std::function<void(CQNKernelProperty&)> again;
        bool changes;
    };
    // Equal text at another address, so the setter has to compare characters, not pointers. The
    // lambda captures it by reference, which is why it is declared before the cases.
    std::u16string otherBuffer = u"Task";
    // Numbers are compared by value across kinds: int 5 over double 5.0 is no change, while
    // 8.0000001 over 8.0 is one. An id not yet in the table differs from a stored zero, so setting
    // 0 under a new id counts as a change.
    const Case cases[] = {
        {"same bool", [](auto& p) { p.SetBool(1, true); }, [](auto& p) { p.SetBool(1, true); }, false},
        {"other bool", [](auto& p) { p.SetBool(1, true); }, [](auto& p) { p.SetBool(1, false); }, true},
        {"same double", [](auto& p) { p.SetDouble(1, 8.0); }, [](auto& p) { p.SetDouble(1, 8.0); }, false},
        {"double within the record's tolerance is still set", [](auto& p) { p.SetDouble(1, 8.0); },
         [](auto& p) { p.SetDouble(1, 8.0000001); }, true},
        {"same int", [](auto& p) { p.SetInt(1, 40); }, [](auto& p) { p.SetInt(1, 40); }, false},
        {"negative int compares as unsigned", [](auto& p) { p.SetInt(1, -1); }, [](auto& p) { p.SetInt(1, -1); }, false},
        {"int over a double of that value", [](auto& p) { p.SetDouble(1, 5.0); }, [](auto& p) { p.SetInt(1, 5); }, false},
        {"same text in another buffer", [](auto& p) { p.SetString(1, u"Task"); },
         [&](auto& p) { p.SetString(1, otherBuffer.c_str()); }, false},
        {"other text", [](auto& p) { p.SetString(1, u"Task"); }, [](auto& p) { p.SetString(1, u"Tasks"); }, true},
        {"new id", [](auto& p) { p.SetInt(1, 0); }, [](auto& p) { p.SetInt(2, 0); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share property id 1, so each needs a model in which it is still unset.
        NodeModel fresh;
        PropertyEvents heard;
        fresh.kernel->GetKernelEventManager()->AddListener(&heard);
        c.first(fresh.properties());
        fresh.undo.ClearAll();
        heard.ids.clear();
        c.again(fresh.properties());
        EXPECT_EQ(heard.ids.size(), c.changes ? 1u : 0u);
        if (!c.changes) {
            EXPECT_FALSE(fresh.undo.HasUndo());
        }
    }
}

// The setter called decides the kind. Ints are kept as unsigned, so -2 reads back as 0xFFFFFFFE,
// and a null string still makes an entry of string kind. An id that was not set answers a null
// pointer, so GetValue needs a check before use.
TEST_F(KernelProperty, ValuesKeepTheSettersKind)
{
    EXPECT_EQ(props.GetValue(7), nullptr);
    props.SetInt(7, -2);
    props.SetBool(8, true);
    props.SetDouble(9, 0.25);
    props.SetString(10, nullptr);
    ASSERT_NE(props.GetValue(7), nullptr);
    EXPECT_EQ(props.GetValue(7)->GetKind(), kQNVariantUInt);
    EXPECT_EQ(props.GetValue(7)->GetUInt(), 0xFFFFFFFEu);
    EXPECT_EQ(props.GetValue(8)->GetKind(), kQNVariantBool);
    EXPECT_EQ(props.GetValue(9)->GetKind(), kQNVariantDouble);
    EXPECT_EQ(props.GetValue(10)->GetKind(), kQNVariantString);
    // A setter of another kind replaces value and kind.
    props.SetString(7, u"seven");
    EXPECT_EQ(props.GetValue(7)->GetKind(), kQNVariantString);
    EXPECT_EQ(props.GetValue(7)->GetString(), u"seven");
    // Five setter calls give five events in call order; 7 comes twice because the change of kind
    // counts as a change.
    EXPECT_EQ(events.ids, (std::vector<std::int32_t>{7, 8, 9, 10, 7}));
}

TEST_F(KernelProperty, OneUpdateIsOneUndoStep)
{
    props.SetDouble(258, 8.0);
    props.SetString(272, u"Task");
    m.undo.ClearAll();
    // Drops the two events of the preparation, so the list compared below holds those of the
    // bracket.
    events.ids.clear();
    {
        CQNUpdateBracket<CQNKernel> update(*m.kernel);
        props.SetDouble(258, 7.5);
        props.SetString(272, u"Step");
        EXPECT_TRUE(events.ids.empty()); // delivered when the outer update ends
    }
    EXPECT_EQ(events.ids, (std::vector<std::int32_t>{258, 272}));
    EXPECT_EQ(m.undo.GetUndoCount(), 1);
    // A single Undo has to restore both properties, and a single Redo has to set both again.
    ASSERT_TRUE(m.undo.Undo());
    EXPECT_EQ(props.GetValue(258)->GetDouble(), 8.0);
    EXPECT_EQ(props.GetValue(272)->GetString(), u"Task");
    ASSERT_TRUE(m.undo.Redo());
    EXPECT_EQ(props.GetValue(258)->GetDouble(), 7.5);
    EXPECT_EQ(props.GetValue(272)->GetString(), u"Step");
}

TEST_F(KernelProperty, ArchiveFormAndLoadKeepsDefaultsTheDataLacks)
{
    // Set in the order 5, -2 but expected as -2, 5: the saved order comes from the signed ids, not
    // from the calls.
    props.SetInt(5, 3);
    props.SetBool(-2, true);
    auto file = CreateQNMemoryFile(0, 64);
    {
        // The flag selects the direction: false writes here, true reads below. The scope ends the
        // archive before the file's buffer is examined.
        CQNArch out(*file, false);
        props.Serialize(out);
    }
    // Count, then ascending ids (signed) with their variants: kind, value.
    const std::vector<std::uint8_t> expected{2, 0, 0, 0,                                 //
                                             0xFE, 0xFF, 0xFF, 0xFF, 7, 0, 0, 0, 1,       //
                                             5, 0, 0, 0, 5, 0, 0, 0, 3, 0, 0, 0};
    // Tell gives the bytes written, as the buffer itself may be longer. Integers are stored low
    // byte first: a count of 4 bytes, then 9 for the bool entry (id 4, kind 4, value 1) and 12 for
    // the int entry, 25 in all.
    const std::vector<std::uint8_t> bytes(file->GetBuffer(), file->GetBuffer() + file->Tell());
    EXPECT_EQ(bytes, expected);

    NodeModel target;
    // Holds 9 beforehand, so the 3 read below has to come from the data.
    target.properties().SetInt(5, 9);
    target.properties().SetDouble(258, 8.0); // a default the data does not name
    target.undo.ClearAll();
    PropertyEvents heard;
    target.kernel->GetKernelEventManager()->AddListener(&heard);
    {
        CQNUpdateBracket<CQNKernel> update(*target.kernel);
        CQNArch in(static_cast<const void*>(bytes.data()), bytes.size(), true);
        target.properties().Serialize(in);
        EXPECT_FALSE(in.IsFailed());
    }
    // Checked after the bracket has closed: loading posts no property events, unlike the setters.
    EXPECT_TRUE(heard.ids.empty());
    EXPECT_EQ(target.properties().GetValue(5)->GetUInt(), 3u);
    EXPECT_TRUE(target.properties().GetValue(-2)->GetBool());
    EXPECT_EQ(target.properties().GetValue(258)->GetDouble(), 8.0);
}

TEST_F(KernelProperty, DamagedTableIsRefused)
{
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        EQNArchFailure failure;
    };
    // The first case claims nine entries but carries one whole entry, for id 1; even that one must
    // not be stored. The second has kind 9, the third two value bytes where its kind needs more.
    const Case cases[] = {
        {"count beyond the data", {9, 0, 0, 0, 1, 0, 0, 0, 7, 0, 0, 0, 1}, EQNArchFailure::CountTooLarge},
        {"unknown variant kind", {1, 0, 0, 0, 1, 0, 0, 0, 9, 0, 0, 0}, EQNArchFailure::BadValue},
        {"value cut short", {1, 0, 0, 0, 1, 0, 0, 0, 6, 0, 0, 0, 1, 2}, EQNArchFailure::ShortRead},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One model serves the cases in turn, which works because a refused load leaves property 1
        // unset.
        CQNUpdateBracket<CQNKernel> update(*m.kernel);
        CQNArch in(static_cast<const void*>(c.bytes.data()), c.bytes.size(), true);
        props.Serialize(in);
        EXPECT_EQ(in.GetFailure(), c.failure);
        EXPECT_EQ(props.GetValue(1), nullptr);
    }
}

TEST(KernelPropertyEvent, CloneKeepsThePropertyId)
{
    const CQNEventUpdateKernelProp event(272);
    EXPECT_EQ(event.GetID(), kQNEventUpdateKernelProp);
    EXPECT_TRUE(event.IsKindOf(CQNEventEnum(1)));
    EXPECT_FALSE(event.IsKindOf(CQNEventEnum(2)));
    // Clone answers the base type, so the cast is needed to reach the property id, which the copy
    // has to carry along with its kind.
    const auto clone = event.Clone();
    EXPECT_EQ(static_cast<CQNEventUpdateKernelProp&>(*clone).GetPropertyID(), 272);
}

} // namespace
