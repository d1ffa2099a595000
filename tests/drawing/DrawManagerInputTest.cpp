// The draw manager's input: typing into a drawing's text in place, the editor's rectangle at
// zoom, a press committing an open edit, Esc, hand scrolling and events outside the client.

#include "DrawManagerFixture.h"

#include "drawing/interaction/QNDStateManager.h"
#include "drawing/kernel/QNDSelectionManager.h"
#include "framework/QNCustomInplaceEdit.h"

#include <gtest/gtest.h>

QN_DECLARE_CLASS_RECORD(CEditableBox);
QN_DECLARE_CLASS_RECORD(CEditableBoxFactory);

namespace {

using namespace qn::test;

// Writes down how it was opened and whether it stored.
class RecordingEditor : public CQNCustomInplaceEdit {
public:
    // Both ways of opening write the same shownAt and raise the same counter, so a test has to
    // read them before it opens the editor the other way.
    void ShowAtPoint(const CQNRect& cell, const CQNPoint& click) override
    {
        shownAt = cell;
        this->click = click;
        ++opened;
    }
    void ShowWithKey(const CQNRect& cell, std::int32_t k) override
    {
        shownAt = cell;
        key = k;
        ++opened;
    }
    void HideEditor() override { ++hidden; }
    void LoadValue() override {}
    void StoreValue() override { ++stored; }

    CQNRect shownAt;
    CQNPoint click;
    std::int32_t key = 0;
    int opened = 0;
    int hidden = 0;
    int stored = 0;
};

// No drawing of the kernel edits its text in place; this one offers an editor.
class CEditableBox : public CPaintBox {
public:
    QN_RTTI_CLASS(CEditableBox)
    using CPaintBox::CPaintBox;
    // Answers for any zone of the drawing. A null editor means that the drawing offers none, which
    // one test uses to show that typing then does nothing.
    CQNCustomInplaceEdit* GetTextEditor(CQNDActiveZone*) override { return editor; }
    CQNCustomInplaceEdit* editor = nullptr;
};

class CEditableBoxFactory : public CQNDManager {
public:
    QN_RTTI_CLASS(CEditableBoxFactory)
    using CQNDManager::CQNDManager;
    void RegisterClasses(FactoryMap& classes) override
    {
        classes[&QN_CLASS_RECORD(CEditableBox)] = &MakeObject<CEditableBox>;
    }
};

struct DrawInput : DrawManagerFixture, ::testing::Test {
    DrawInput()
    {
        {
            // The factory must be filed before Box is called below, since Box creates the drawing
            // through its class record.
            CQNUpdateBracket<CQNDObject> update(Manager());
            Table().RegisterManagerClass(&QN_CLASS_RECORD(CEditableBoxFactory), &MakeObject<CEditableBoxFactory>);
        }
        box = dynamic_cast<CEditableBox*>(Box("text", {40, 30, 140, 70}, &QN_CLASS_RECORD(CEditableBox)));
        {
            CQNUpdateBracket<CQNDObject> update(Manager());
            // The zone's origin counts from its box: 40 + 10 and 30 + 5 give the left top corner
            // (50, 35), and the size 60 by 20 gives the right bottom corner (110, 55).
            zone = box->AddZone(6, &QN_CLASS_RECORD(CQNDEditTextActiveZone));
            zone->SetOrigin({10, 5});
            zone->SetSize({60, 20}); // view rectangle (50, 35, 110, 55)
        }
        box->editor = Manager().RegisterEditor(&editor);
        Undo().ClearAll();
    }
    // The member editor is destroyed before the base fixture with its kernel, so an edit still
    // open is cancelled while the editor exists.
    ~DrawInput() { Manager().CancelEdit(); }

    CEditableBox* box = nullptr;
    CQNDActiveZone* zone = nullptr;
    RecordingEditor editor;
};

} // namespace

QN_DEFINE_CLASS_RECORD(CEditableBox, &QN_CLASS_RECORD(CPaintBox));
QN_DEFINE_CLASS_RECORD(CEditableBoxFactory, &QN_CLASS_RECORD(CQNDManager));

TEST_F(DrawInput, TypedLettersDigitsSpaceAndWideCharactersStartAnEdit)
{
    struct Case {
        const char* name;
        std::int32_t key;
        bool opens;
    };
    // ASCII letters, digits, the space and a character above 0xFF open the editor; punctuation,
    // control codes and the accented letter 0xE9 inside Latin-1 do not.
    const Case cases[] = {
        {"letter", 'a', true},       {"capital", 'Z', true},          {"digit", '7', true},
        {"space", ' ', true},        {"beyond Latin-1", 0x416, true}, {"minus", '-', false},
        {"full stop", '.', false},   {"return", 13, false},           {"Latin-1 letter", 0xE9, false},
        {"delete", 0x7F, false},
    };
    Manager().Select(box);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An edit left open by the case before would hide whether this key opens one, so each case
        // starts closed and with the counter at 0.
        Manager().CancelEdit();
        editor.opened = 0;
        Manager().OnViewKey(2, c.key, 0);
        EXPECT_EQ(editor.opened, c.opens ? 1 : 0);
        if (c.opens) {
            EXPECT_EQ(editor.key, c.key);
            EXPECT_EQ(Manager().GetEdit(), &editor);
            EXPECT_EQ(Manager().GetEditedZone(), zone);
        }
    }
}

TEST_F(DrawInput, TypingWithoutSelectionOrEditorDoesNothing)
{
    Manager().OnViewKey(2, 'a', 0); // nothing selected
    EXPECT_EQ(editor.opened, 0);
    Manager().Select(box);
    // The box stays selected, so the second key is refused because of the missing editor and not
    // because of an empty selection.
    box->editor = nullptr; // the drawing offers none
    Manager().OnViewKey(2, 'a', 0);
    EXPECT_EQ(editor.opened, 0);
    EXPECT_EQ(Manager().GetEditedZone(), nullptr);
}

TEST_F(DrawInput, EditorRectangleAtZoom)
{
    struct Case {
        const char* name;
        double zoom;
        CQNRect typed;   // BeginTextEdit
        CQNRect clicked; // BeginTextEditAt
    };
    // Typing places the editor at the unscaled zone. Clicking scales it: at zoom 2 (50, 35, 110,
    // 55) becomes (100, 70, 220, 110). At zoom 0.5 only the corner is scaled, to (25, 17.5), while
    // the size stays 60 by 20, hence 85 and 37.5.
    const Case cases[] = {
        {"unzoomed", 1.0, {50, 35, 110, 55}, {50, 35, 110, 55}},
        {"zoom 2: typing unscaled, clicking scaled", 2.0, {50, 35, 110, 55}, {100, 70, 220, 110}},
        {"zoom 0.5: never below the natural size", 0.5, {50, 35, 110, 55}, {25, 17.5, 85, 37.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Manager().SetZoom(c.zoom, c.zoom);
        ASSERT_EQ(Manager().BeginTextEdit(zone, 'x'), &editor);
        EXPECT_EQ(editor.shownAt, c.typed);
        ASSERT_EQ(Manager().BeginTextEditAt(zone, {60, 40}), &editor);
        EXPECT_EQ(editor.shownAt, c.clicked);
        EXPECT_EQ(editor.click, CQNPoint(60, 40));
        Manager().CancelEdit();
    }
}

TEST_F(DrawInput, PressCommitsTheOpenEditBeforeTheStateSeesIt)
{
    Manager().Select(box);
    Manager().OnViewKey(2, 'a', 0);
    ASSERT_EQ(Manager().GetEdit(), &editor);
    // The point lies inside the 400 x 300 client but outside the box, which ends at (140, 70). The
    // state checked at the end shows that the same press still reached the state manager after the
    // edit was stored.
    Manager().OnViewMouse(2, {300, 250}, 0);
    Manager().OnViewMouse(4, {300, 250}, 0); // a press on empty space
    EXPECT_EQ(editor.stored, 1);
    EXPECT_EQ(Manager().GetEdit(), nullptr);
    EXPECT_EQ(Manager().GetEditedZone(), nullptr);
    EXPECT_EQ(Manager().GetStateManagerObject().GetStateNumber(), kQNDStateSelecting);
}

TEST_F(DrawInput, ButtonsOutsideTheClientAreDroppedMovesAreNot)
{
    // At x = 500 the press falls outside the width of 400 and leaves the state untouched.
    Manager().OnViewMouse(4, {500, 100}, 0); // the client is 400 x 300
    EXPECT_EQ(Manager().GetStateManagerObject().GetStateNumber(), kQNDStateNothing);
    // This point lies in the text zone (50, 35, 110, 55), so the state changes and the host gets
    // that zone's cursor.
    Manager().OnViewMouse(2, {60, 40}, 0);
    EXPECT_EQ(Manager().GetStateManagerObject().GetStateNumber(), kQNDStateMouseOn);
    EXPECT_EQ(host.cursor, 6); // the text zone's I-beam
}

TEST_F(DrawInput, EscDropsThePendingToolAndIsIgnoredOtherwise)
{
    Manager().SetPendingToolMode(2);
    Manager().OnViewKey(1, 27, 0);
    EXPECT_EQ(Manager().GetPendingToolMode(), 0);
    Manager().OnViewKey(1, 27, 0); // nothing pending: nothing happens
    // A new tool is set so that the key 13 has something it could drop; mode 3 must survive it.
    Manager().SetPendingToolMode(3);
    Manager().OnViewKey(1, 13, 0); // only Esc counts
    EXPECT_EQ(Manager().GetPendingToolMode(), 3);
}

TEST_F(DrawInput, HandScrollFollowsThePointerUntilSwitchedOff)
{
    Manager().SetHandScroll(true);
    EXPECT_EQ(Manager().GetStateManagerObject().GetStateNumber(), kQNDStateHandScroll);
    Manager().OnViewMouse(4, {100, 100}, 0);
    Manager().OnViewMouse(2, {130, 90}, 0);
    // The scroll position takes the pointer's way since the press: 130 - 100 = 30 across and 90 -
    // 100 = -10 down.
    EXPECT_EQ(host.scroll, CQNPoint(30, -10));
    EXPECT_EQ(host.cursor, 5);
    Manager().SetHandScroll(false);
    EXPECT_EQ(Manager().GetStateManagerObject().GetStateNumber(), kQNDStateNothing);
}
