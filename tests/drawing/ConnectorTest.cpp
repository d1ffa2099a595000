// Connectors: the two ends in the record (undone and stored with it), listening that
// follows the record through connecting, undo, redo and loading.

#include "DrawManagerFixture.h"

#include "drawing/kernel/QNDConnector.h"

#include <gtest/gtest.h>

#include <functional>

// The records are declared at global scope, ahead of the anonymous namespace, because the class
// bodies and the factory below refer to them before their definitions appear further down.
QN_DECLARE_CLASS_RECORD(CTestLink);
QN_DECLARE_CLASS_RECORD(CTestLinkFactory);

namespace {

using namespace qn::test;

// The application's link in small: paints nothing, counts what each end tells it.
class CTestLink : public CQNDConnector {
public:
    QN_RTTI_CLASS(CTestLink)
    using CQNDConnector::CQNDConnector;
    void DrawContent(ITMGraphics&) override {}
    // A sender is logged when it is one of the link's ends or when the broadcaster is a drawing,
    // so news from a parent or a child is logged too. Deletion messages are counted whoever sent
    // them. The base class still gets the notification afterwards, so the counting does not
    // replace its handling.
    bool OnNotify(CQNBroadcaster* b, CQNNotification* n) override
    {
        if (auto* m = dynamic_cast<CQNDInnerMessage*>(n)) {
            if (m->GetSender() == GetStart() || m->GetSender() == GetEnd() || dynamic_cast<CQNDDrawing*>(b))
                heard.push_back(m->GetSender());
            if (dynamic_cast<CQNDInnerMessageDeleteDrawing*>(n))
                ++deletions;
        }
        return CQNDConnector::OnNotify(b, n);
    }
    // Compares addresses and adds each match as 0 or 1: with heard = {a, b, a} the answer for a is
    // 2 and for c it is 0.
    int HeardFrom(const CQNDObject* end) const
    {
        int n = 0;
        for (const CQNDObject* s : heard)
            n += s == end;
        return n;
    }
    std::vector<const CQNDObject*> heard;
    int deletions = 0;
};

class CTestLinkFactory : public CQNDManager {
public:
    QN_RTTI_CLASS(CTestLinkFactory)
    using CQNDManager::CQNDManager;
    // Without this entry there is no factory for the record and CreateDrawing gives null, as the
    // last test shows for the abstract class.
    void RegisterClasses(FactoryMap& classes) override { classes[&QN_CLASS_RECORD(CTestLink)] = &MakeObject<CTestLink>; }
};

// Also run on the second kernel before it loads, since the loader must be able to make a
// CTestLink. The inner scope closes the bracket before ClearAll, so the registration is already in
// the history when that is emptied and no test can undo it.
void RegisterLinks(DrawManagerFixture& f)
{
    {
        CQNUpdateBracket<CQNDObject> update(f.Manager());
        f.Table().RegisterManagerClass(&QN_CLASS_RECORD(CTestLinkFactory), &MakeObject<CTestLinkFactory>);
    }
    f.Undo().ClearAll();
}

struct Connector : DrawManagerFixture, ::testing::Test {
    Connector()
    {
        RegisterLinks(*this);
        a = Box("a", {10, 10, 40, 40});
        b = Box("b", {100, 10, 140, 40});
        c = Box("c", {200, 10, 240, 40});
        link = dynamic_cast<CTestLink*>(Manager().CreateDrawing(&QN_CLASS_RECORD(CTestLink)));
        // Setting up the boxes and the link leaves the history, so an undo in a test reaches only
        // the steps that the test made itself.
        Undo().ClearAll();
    }
    // Which of a, b and c the link listens to.
    std::vector<int> Listening() const
    {
        return {a->HasListener(link), b->HasListener(link), c->HasListener(link)};
    }
    // The bracket closes when Step returns, so one call makes one undo step and its outcome can be
    // checked on the next line.
    void Step(const std::function<void()>& change)
    {
        CQNUpdateBracket<CQNDObject> update(Manager());
        change();
    }

    CPaintBox* a = nullptr;
    CPaintBox* b = nullptr;
    CPaintBox* c = nullptr;
    CTestLink* link = nullptr;
};

using Heard = std::vector<int>; // 1 per drawing the link listens to

} // namespace

QN_DEFINE_CLASS_RECORD(CTestLink, &QN_CLASS_RECORD(CQNDConnector));
QN_DEFINE_CLASS_RECORD(CTestLinkFactory, &QN_CLASS_RECORD(CQNDManager));

TEST_F(Connector, ConnectIsUndoneAndRedoneWithItsListening)
{
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(Listening(), (Heard{0, 0, 0}));
    Step([&] { link->Connect(a, b); });
    EXPECT_EQ(link->GetStart(), a);
    EXPECT_EQ(link->GetEnd(), b);
    EXPECT_EQ(Listening(), (Heard{1, 1, 0}));

    // Undoes down to the bottom of the history, however many steps the connect took; a single Redo
    // must then bring back both ends together with their listening.
    while (Undo().HasUndo())
        ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(link->GetStart(), nullptr);
    EXPECT_EQ(link->GetEnd(), nullptr);
    EXPECT_EQ(Listening(), (Heard{0, 0, 0}));

    ASSERT_TRUE(Undo().Redo()); // the connect
    EXPECT_EQ(link->GetStart(), a);
    EXPECT_EQ(link->GetEnd(), b);
    EXPECT_EQ(Listening(), (Heard{1, 1, 0}));
}

TEST_F(Connector, FollowsItsEndsThroughMoveUndoAndRedoOfAReconnection)
{
    Step([&] { link->Connect(a, b); });
    Step([&] { a->MoveByNotify({5, 0}); });
    EXPECT_EQ(link->HeardFrom(a), 1);
    // Leaves the reconnection as the one step in the history, so the single Undo below returns to
    // start a and not to a state before the move.
    Undo().ClearAll();
    Step([&] { link->SetStart(c); });
    // SetStart swaps the listening along with the reference: a is dropped, c is taken, and b stays
    // because the other end did not change.
    EXPECT_EQ(Listening(), (Heard{0, 1, 1}));

    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(link->GetStart(), a);
    EXPECT_EQ(Listening(), (Heard{1, 1, 0}));
    ASSERT_TRUE(Undo().Redo());
    EXPECT_EQ(link->GetStart(), c);
    EXPECT_EQ(Listening(), (Heard{0, 1, 1}));

    // The log still holds a's move from before the reconnection; without clearing it the zero
    // expected for a below could not hold.
    link->heard.clear();
    Step([&] { c->MoveByNotify({5, 0}); });
    Step([&] { a->MoveByNotify({5, 0}); });
    EXPECT_EQ(link->HeardFrom(c), 1);
    EXPECT_EQ(link->HeardFrom(a), 0);
}

TEST_F(Connector, ReferenceSettersOnlyWriteTheEnds)
{
    // Unlike Connect and SetStart, these two setters write the record and leave the listeners
    // alone, so a caller has to add and remove the listening itself, as the next test does.
    Step([&] {
        link->SetStartDrawing(a);
        link->SetEndDrawing(b);
    });
    EXPECT_EQ(link->GetStart(), a);
    EXPECT_EQ(link->GetEnd(), b);
    EXPECT_EQ(Listening(), (Heard{0, 0, 0}));
    Step([&] { link->SetStartDrawing(nullptr); });
    EXPECT_EQ(link->GetStart(), nullptr);
}

TEST_F(Connector, UndoAndRedoResyncTheListeningOfReferenceSetters)
{
    // A link whose own setters write the references and listen by themselves.
    Step([&] {
        link->SetStartDrawing(a);
        a->AddListener(link);
    });
    Undo().ClearAll();
    Step([&] {
        a->RemoveListener(link);
        link->SetStartDrawing(c);
        c->AddListener(link);
    });
    // The undo has to take the listening from c and give it back to a, although the step itself
    // changed listeners by hand. b stays 0 throughout because it never was an end.
    ASSERT_TRUE(Undo().Undo());
    EXPECT_EQ(link->GetStart(), a);
    EXPECT_EQ(Listening(), (Heard{1, 0, 0}));
    ASSERT_TRUE(Undo().Redo());
    EXPECT_EQ(link->GetStart(), c);
    EXPECT_EQ(Listening(), (Heard{0, 0, 1}));
}

// A connector inside a drawing hears its parent (it follows the parent's moves) and its own
// children: undo and redo of a reconnection leave the ends alone.
TEST_F(Connector, UndoAndRedoOfAReconnectionKeepItHearingItsParentAndChildren)
{
    CPaintBox* parent = Box("parent", {300, 10, 340, 40});
    CPaintBox* child = Box("child", {400, 10, 440, 40});
    // Afterwards the link listens to four drawings: parent, child, a and b. Only the last two are
    // ends, so a resync that dropped everything but the ends would fail the checks on parent and
    // child below.
    Step([&] {
        parent->AddChild(link);
        link->AddChild(child);
        link->Connect(a, b);
    });
    ASSERT_EQ(link->GetOwner(), parent);
    ASSERT_EQ(child->GetOwner(), link);
    Undo().ClearAll();
    Step([&] { link->SetStart(c); });
    // Undo has to come first, because the redo puts back the very step that the undo took away.
    for (const bool undo : {true, false}) {
        SCOPED_TRACE(undo ? "undo" : "redo");
        ASSERT_TRUE(undo ? Undo().Undo() : Undo().Redo());
        EXPECT_EQ(Listening(), undo ? (Heard{1, 1, 0}) : (Heard{0, 1, 1}));
        EXPECT_TRUE(parent->HasListener(link));
        EXPECT_TRUE(child->HasListener(link));
    }
}

TEST_F(Connector, SettingTheSameEndAgainChangesNothing)
{
    // One listening serves both ends here. Replacing the start by itself must not remove the
    // listening that the end still needs, so a stays at 1 after either setter.
    Step([&] { link->Connect(a, a); });
    Step([&] { link->SetStart(a); });
    Step([&] { link->SetEnd(a); });
    EXPECT_EQ(Listening(), (Heard{1, 0, 0}));
    EXPECT_EQ(link->GetStart(), a);
    EXPECT_EQ(link->GetEnd(), a);
}

TEST_F(Connector, HearsAnEndBeingDeletedAndStoresItAsNone)
{
    Step([&] { link->Connect(a, b); });
    Step([&] { b->MarkDeleted(); });
    EXPECT_EQ(link->deletions, 1);
    EXPECT_EQ(link->GetEnd(), b); // the link decides what to do; the kernel does not disconnect

    // Stored while the link still points at the deleted b, which is why the loaded copy has a
    // start and no end.
    const std::vector<std::uint8_t> bytes = StoreKernel(kernel);
    DrawManagerFixture other;
    RegisterLinks(other);
    ASSERT_TRUE(LoadKernel(other.kernel, bytes));
    CTestLink* loaded = nullptr;
    // Pointers of the first kernel mean nothing in the second, so the link is found by its class
    // and its start is recognised by a's origin (10, 10).
    for (std::size_t i = 0; i < other.Manager().Count(); ++i)
        if (auto* l = dynamic_cast<CTestLink*>(other.Manager().At(i)))
            loaded = l;
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(loaded->GetStart(), nullptr);
    EXPECT_EQ(loaded->GetStart()->GetOrigin(), CQNPoint(10, 10));
    EXPECT_EQ(loaded->GetEnd(), nullptr);
    // The start's stored listeners brought the link back as its listener.
    {
        CQNUpdateBracket<CQNDObject> update(other.Manager());
        loaded->GetStart()->MoveByNotify({1, 0});
    }
    EXPECT_EQ(loaded->HeardFrom(loaded->GetStart()), 1);
}

TEST_F(Connector, TheAbstractClassHasNoFactory)
{
    CQNUpdateBracket<CQNDObject> update(Manager());
    // The class has a record but no factory filed for it, and both ways of making an object answer
    // null.
    EXPECT_EQ(Table().CreateObject(&QN_CLASS_RECORD(CQNDConnector)), nullptr);
    EXPECT_EQ(Manager().CreateDrawing(&QN_CLASS_RECORD(CQNDConnector)), nullptr);
}
