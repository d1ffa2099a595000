/*
 * Drives the command undo manager with small commands that write to a log and count themselves.
 * The manager owns each command it is given, so the live count shows when one is dropped, while
 * the log shows the order in which undo and redo reach the commands. Commands added between
 * BeginMacro and EndMacro are gathered into one step, and the remaining tests cover the level
 * limit, disabling and notifications to listeners.
 */
#include "kernel/QNCommandUndoManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Logs its undo and redo into a shared list and counts live commands.
class Step : public IQNCommand {
public:
    // The log and the counter are held by reference, so all steps of one test report to the same
    // two places.
    Step(int id, std::vector<std::string>& log, int& alive) : m_id(id), m_log(log), m_alive(alive) { ++m_alive; }
    ~Step() override { --m_alive; }
    const char16_t* GetName() const override { return u"step"; }
    bool Redo() override { return Log("redo"); }
    bool Undo() override { return Log("undo"); }
    bool HasContent() const override { return true; }

private:
    // Returns true so that Undo and Redo can report success straight from the logging call.
    bool Log(const char* what)
    {
        m_log.push_back(std::string(what) + std::to_string(m_id));
        return true;
    }
    int m_id;
    std::vector<std::string>& m_log;
    int& m_alive;
};

class CommandUndo : public ::testing::Test {
protected:
    CQNCommandUndoManager undo;
    std::vector<std::string> log;
    int alive = 0;
    std::unique_ptr<IQNCommand> Make(int id) { return std::make_unique<Step>(id, log, alive); }
    // Adds n steps with ids 0 to n - 1, so the oldest one has id 0.
    void Add(int n)
    {
        for (int i = 0; i < n; ++i)
            undo.AddCommand(Make(i));
    }
};

TEST_F(CommandUndo, NestedMacrosLandAsOneStep)
{
    undo.BeginMacro();
    undo.AddCommand(Make(1));
    undo.BeginMacro();
    undo.AddCommand(Make(2));
    EXPECT_EQ(undo.GetMacroDepth(), 2);
    undo.EndMacro();
    // Closing the inner macro only hands it to the outer one. Nothing reaches the undo stack until
    // the outermost macro ends.
    EXPECT_FALSE(undo.HasUndo());
    undo.EndMacro();
    ASSERT_EQ(undo.GetUndoCount(), 1);
    auto* outer = dynamic_cast<CQNMacroCommand*>(undo.GetUndoCommand());
    ASSERT_NE(outer, nullptr);
    // The two entries are step 1 and the inner macro, which in turn holds step 2.
    EXPECT_EQ(outer->GetCount(), 2u);
    EXPECT_NE(dynamic_cast<CQNMacroCommand*>(outer->GetCommand(1)), nullptr);
    undo.Undo();
    undo.Redo();
    // Undo runs through a macro backwards and redo runs forwards, at both levels of nesting.
    EXPECT_EQ(log, (std::vector<std::string>{"undo2", "undo1", "redo1", "redo2"}));
}

TEST_F(CommandUndo, EmptyMacroLeavesStacksAlone)
{
    Add(1);
    undo.Undo();
    // A new step would empty the redo stack. A macro without commands must not count as one, so
    // the undone step can still be redone.
    undo.BeginMacro();
    undo.EndMacro();
    EXPECT_EQ(undo.GetUndoCount(), 0);
    EXPECT_EQ(undo.GetRedoCount(), 1);
}

TEST_F(CommandUndo, CancelMacroDeletesItsCommands)
{
    // With no macro open there is nothing to cancel, and the call says so by returning false.
    EXPECT_FALSE(undo.CancelMacro());
    undo.BeginMacro();
    undo.AddCommand(Make(1));
    EXPECT_TRUE(undo.CancelMacro());
    EXPECT_EQ(alive, 0);
    EXPECT_FALSE(undo.HasUndo());
}

TEST_F(CommandUndo, LevelLimitDropsOldest)
{
    ASSERT_TRUE(undo.SetLimit(3));
    Add(4);
    EXPECT_EQ(undo.GetUndoCount(), 3);
    // Four steps against a limit of 3 drop the oldest, and the live count shows that it was
    // deleted as well.
    EXPECT_EQ(alive, 3);
}

TEST_F(CommandUndo, SetLimitAgainstExistingStacks)
{
    // The limit covers both stacks together, and only undo commands are dropped to meet it. Six
    // commands with 2 undone leave 4 to undo and 2 to redo, so a limit of 5 keeps 5 - 2 = 3 to
    // undo. With 3 to redo, a limit of 2 cannot be met and is refused, leaving both stacks as they
    // were.
    struct Case {
        const char* name;
        int undoCommands, undone, limit;
        bool accepted;
        int undoAfter;
    } cases[] = {
        {"redo stack already at the limit", 3, 3, 2, false, 0},
        {"oldest undo commands dropped", 6, 2, 5, true, 3},
        {"zero lifts the limit", 4, 1, 0, true, 3},
    };
    for (const Case& c : cases) {
        CQNCommandUndoManager m;
        for (int i = 0; i < c.undoCommands; ++i)
            m.AddCommand(Make(i));
        for (int i = 0; i < c.undone; ++i)
            m.Undo();
        EXPECT_EQ(m.SetLimit(c.limit), c.accepted) << c.name;
        EXPECT_EQ(m.GetUndoCount(), c.undoAfter) << c.name;
        EXPECT_EQ(m.GetRedoCount(), c.undone) << c.name;
    }
}

TEST_F(CommandUndo, NewCommandAfterUndoEmptiesRedo)
{
    Add(2);
    undo.Undo();
    undo.AddCommand(Make(9));
    EXPECT_FALSE(undo.HasRedo());
    // Steps 0 and 9 remain. The undone step 1 was deleted along with the redo stack.
    EXPECT_EQ(alive, 2);
}

TEST_F(CommandUndo, DisabledManagerRefusesEverything)
{
    Add(1);
    undo.Disable();
    EXPECT_FALSE(undo.Undo());
    EXPECT_FALSE(undo.AddCommand(Make(2)));
    // The refused command was handed over by unique_ptr and is destroyed, so only the step added
    // before Disable is left.
    EXPECT_EQ(alive, 1);
    undo.BeginMacro();
    EXPECT_FALSE(undo.IsMacroOpen());
    EXPECT_EQ(undo.GetUndoCount(), 1);
}

TEST_F(CommandUndo, ListenersTellUndoFromRedo)
{
    struct Listener : CQNListener {
        CQNCommandUndoManager* m = nullptr;
        std::vector<std::string> seen;
        // Undo and redo notify with a null notification, so the listener has to ask the manager
        // which of the two is running. The flags must therefore be set while listeners are called.
        bool OnNotify(CQNBroadcaster*, CQNNotification* n) override
        {
            seen.push_back(n ? "object" : m->IsUndoing() ? "undo" : m->IsRedoing() ? "redo" : "?");
            return false;
        }
    } listener;
    listener.m = &undo;
    undo.AddListener(&listener);
    Add(1);
    undo.Undo();
    EXPECT_FALSE(undo.IsUndoing());
    undo.Redo();
    // Just two entries: adding the command sent no notification.
    EXPECT_EQ(listener.seen, (std::vector<std::string>{"undo", "redo"}));
    EXPECT_EQ(undo.GetUndoName(), std::u16string_view(u"step"));
}

} // namespace
