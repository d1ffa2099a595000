#pragma once
// The undo and redo history of one document: two stacks of commands and the stack of open
// macros. A command lives in exactly one place: an open macro, the undo stack or the redo
// stack. Adding a command outside a macro discards the redo history; the level limit drops
// the oldest undo commands.

#include "kernel/QNCommand.h"
#include "kernel/QNUndoManager.h"

#include <deque>
#include <memory>

class IQNCommandUndoManager {
public:
    virtual ~IQNCommandUndoManager() = default;
    virtual std::int32_t GetMacroDepth() const = 0;
    // Takes ownership; a refused command (manager disabled) is deleted. True when kept.
    virtual bool AddCommand(std::unique_ptr<IQNCommand> command) = 0;
    virtual IQNCommand* GetUndoCommand() const = 0;
};

class CQNCommandUndoManager : public IQNCommandUndoManager, public CQNUndoManager {
public:
    CQNCommandUndoManager() = default;
    ~CQNCommandUndoManager() override;

    bool Undo() override;
    bool Redo() override;
    bool SetLimit(std::int32_t limit) override;
    std::int32_t GetRedoCount() const override { return static_cast<std::int32_t>(m_redo.size()); }
    std::int32_t GetUndoCount() const { return static_cast<std::int32_t>(m_undo.size()); }
    void BeginMacro(const char16_t* name = nullptr) override;
    void EndMacro() override;
    bool CancelMacro() override;
    bool IsMacroOpen() const override { return !m_macros.empty(); }
    bool HasUndo() const override { return !m_undo.empty(); }
    bool HasRedo() const override { return !m_redo.empty(); }
    const char16_t* GetUndoName() const override;
    const char16_t* GetRedoName() const override;
    void ClearAll() override;
    void ClearUndo() override;
    void ClearRedo() override;

    std::int32_t GetMacroDepth() const override { return static_cast<std::int32_t>(m_macros.size()); }
    bool AddCommand(std::unique_ptr<IQNCommand> command) override;
    IQNCommand* GetUndoCommand() const override { return m_undo.empty() ? nullptr : m_undo.back().get(); }
    IQNCommand* GetRedoCommand() const { return m_redo.empty() ? nullptr : m_redo.back().get(); }

protected:
    // Deletes redo commands oldest first (no virtual dispatch; ClearRedo overrides wrap it).
    void DeleteRedoCommands();
    void DeleteUndoCommands();

private:
    void DropOldestBeyondLimit();

    std::deque<std::unique_ptr<IQNCommand>> m_undo; // oldest first, newest at the back
    std::deque<std::unique_ptr<IQNCommand>> m_redo; // most recently undone at the back
    std::deque<std::unique_ptr<CQNMacroCommand>> m_macros; // innermost at the back
};
