/*
 * Runs in-place editing through a host that has at most one current editor. Beginning an edit
 * loads the value into the editor and shows it; ending it stores the value and hides the editor,
 * while cancelling hides it without storing. Host and editors write to one shared log, so the
 * tests can compare the exact order of callbacks across objects. The last tests destroy an editor
 * or a host early and check that the other side forgets it.
 */
#include "framework/QNSubstrateInplaceEdit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Defined at global scope, outside the unnamed namespace, because it has to be the very type that
// GetEditedObject returns.
class CQNInplaceEditBaseData {
public:
    explicit CQNInplaceEditBaseData(std::string v) : value(std::move(v)) {}
    std::string value;
};

namespace {

using Log = std::vector<std::string>;

class TextEditor : public CQNCustomInplaceEdit {
public:
    TextEditor(std::string name, Log& log) : m_name(std::move(name)), m_log(log) {}
    void ShowAtPoint(const CQNRect&, const CQNPoint&) override { m_log.push_back(m_name + " show"); }
    void ShowWithKey(const CQNRect&, std::int32_t key) override
    {
        // The key is logged as a decimal number, so 'x' appears as 120.
        m_log.push_back(m_name + " key " + std::to_string(key));
    }
    void HideEditor() override { m_log.push_back(m_name + " hide"); }
    void LoadValue() override
    {
        text = GetEditedObject()->value;
        m_log.push_back(m_name + " load " + text);
    }
    void StoreValue() override
    {
        // The edited object changes only here. A cancelled edit therefore leaves it as it was,
        // whatever text holds.
        GetEditedObject()->value = text;
        m_log.push_back(m_name + " store " + text);
    }
    // Public so that a test can assign it in place of a user typing.
    std::string text;

private:
    std::string m_name;
    Log& m_log;
};

class Host : public CQNSubstrateInplaceEdit {
public:
    explicit Host(Log& log) : m_log(log) {}
    void RestoreFocus() override { m_log.push_back("focus"); }
    void BeforeEndEdit() override { m_log.push_back("before"); }
    void AfterEndEdit() override { m_log.push_back("after"); }
    void OnCommitting(CQNCustomInplaceEdit*) override { m_log.push_back("committing"); }
    void OnCommitted(CQNCustomInplaceEdit*) override { m_log.push_back("committed"); }

private:
    Log& m_log;
};

class InplaceEdit : public ::testing::Test {
protected:
    // Declared first and so destroyed last: the host and the editors keep references to it.
    Log log;
    Host host{log};
    TextEditor first{"first", log};
    TextEditor second{"second", log};
    CQNInplaceEditBaseData a{"a"};
    CQNInplaceEditBaseData b{"b"};
    void SetUp() override
    {
        // Registration gives an editor its host, without which OnEditKey handles nothing.
        host.RegisterEditor(&first);
        host.RegisterEditor(&second);
    }
};

} // namespace

TEST_F(InplaceEdit, SecondEditCommitsTheFirstBeforeLoading)
{
    host.BeginEditAt(&first, &a, {0, 0, 10, 10}, {1, 1});
    first.text = "A";
    host.BeginEdit(&second, &b, {0, 10, 10, 20}, 'x');
    // The first edit is committed in full before the second value is loaded. No "focus" entry
    // appears, because focus moves on to the next editor instead of back to the host.
    EXPECT_EQ(log, (Log{"first load a", "first show", "before", "committing", "first store A", "committed",
                        "first hide", "after", "second load b", "second key 120"}));
    EXPECT_EQ(a.value, "A");
    EXPECT_EQ(first.GetEditedObject(), nullptr);
    EXPECT_EQ(host.GetEdit(), &second);
}

TEST_F(InplaceEdit, KeysCommitCancelOrPassThrough)
{
    struct Case {
        const char* name;
        int key;
        bool handled;
        std::string value;
        Log tail;
    };
    const Case cases[] = {
        {"enter stores", 13, true, "A", {"before", "committing", "first store A", "committed", "first hide", "after", "focus"}},
        {"escape drops", 27, true, "a", {"first hide", "focus"}},
        {"other key", 'q', false, "a", {}},
    };
    for (const Case& c : cases) {
        a.value = "a";
        host.BeginEditAt(&first, &a, {}, {});
        first.text = "A";
        // Drops the load and show entries, so the log holds only what the key caused.
        log.clear();
        EXPECT_EQ(first.OnEditKey(0, c.key), c.handled) << c.name;
        EXPECT_EQ(a.value, c.value) << c.name;
        EXPECT_EQ(log, c.tail) << c.name;
        if (c.handled) {
            EXPECT_EQ(host.GetEdit(), nullptr) << c.name;
            EXPECT_EQ(first.GetEditedObject(), nullptr) << c.name;
        }
        // An unhandled key leaves the edit open, so it is closed here before the next row. After a
        // handled key nothing is open and the call does nothing.
        host.CancelEdit();
    }
}

TEST_F(InplaceEdit, EditorWithoutHostHandlesNoKey)
{
    TextEditor loose("loose", log);
    EXPECT_FALSE(loose.OnEditKey(0, 13));
    EXPECT_FALSE(loose.OnEditKey(0, 27));
    EXPECT_TRUE(log.empty());
}

TEST_F(InplaceEdit, EndingOrCancellingWithNothingOpenDoesNothing)
{
    host.EndEdit();
    host.CancelEdit();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(host.GetEdit(), nullptr);
}

TEST_F(InplaceEdit, DestroyedOpenEditorLeavesNoDanglingCurrentEditor)
{
    {
        // The scope ends while this editor is still open, so its destructor has to clear the
        // host's current editor.
        TextEditor temporary("temp", log);
        host.RegisterEditor(&temporary);
        host.BeginEditAt(&temporary, &a, {}, {});
    }
    EXPECT_EQ(host.GetEdit(), nullptr);
    log.clear();
    host.EndEdit();
    EXPECT_TRUE(log.empty());
}

TEST_F(InplaceEdit, AHostThatGoesFirstLeavesItsEditorsWithoutAHost)
{
    // Editors and hosts belong to different owners, and either may be destroyed first.
    auto early = std::make_unique<Host>(log);
    TextEditor registered("registered", log);
    TextEditor open("open", log);
    TextEditor moved("moved", log);
    // Covers three states at the moment the host goes: registered only, open, and handed to
    // another host.
    for (TextEditor* editor : {&registered, &open, &moved})
        early->RegisterEditor(editor);
    early->BeginEditAt(&open, &a, {}, {});
    // Registering again moves the editor to the new host, so the old host must not clear that link
    // when it is destroyed.
    host.RegisterEditor(&moved);
    early.reset();

    EXPECT_EQ(registered.GetHost(), nullptr);
    EXPECT_EQ(open.GetHost(), nullptr);
    EXPECT_EQ(moved.GetHost(), &host);
    log.clear();
    EXPECT_FALSE(open.OnEditKey(0, 13));
    EXPECT_TRUE(log.empty());
}
