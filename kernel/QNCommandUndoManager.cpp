/*
 * Moves commands between the undo and redo stacks as they are undone and redone, and gathers them
 * into nested macros before they enter the history. AddCommand is the single way in: it feeds the
 * innermost open macro, or else the undo stack, and EndMacro passes a finished macro through it
 * too. Undo, Redo and AddCommand refuse while m_enabled is false.
 */
#include "kernel/QNCommandUndoManager.h"

#include <utility>

CQNCommandUndoManager::~CQNCommandUndoManager()
{
    m_macros.clear();
    DeleteUndoCommands();
    DeleteRedoCommands();
}

bool CQNCommandUndoManager::AddCommand(std::unique_ptr<IQNCommand> command)
{
    if (!m_enabled || !command)
        return false;
    if (!m_macros.empty())
        return m_macros.back()->AddCommand(std::move(command));
    // Must come before the trim: the limit counts both stacks, so stale redo commands would push
    // out undo commands.
    ClearRedo();
    m_undo.push_back(std::move(command));
    DropOldestBeyondLimit();
    return true;
}

void CQNCommandUndoManager::DropOldestBeyondLimit()
{
    while (m_limit > 0 && static_cast<std::int32_t>(m_undo.size() + m_redo.size()) > m_limit && !m_undo.empty())
        m_undo.pop_front();
}

void CQNCommandUndoManager::BeginMacro(const char16_t*)
{
    if (m_enabled)
        m_macros.push_back(std::make_unique<CQNMacroCommand>());
}

void CQNCommandUndoManager::EndMacro()
{
    if (m_macros.empty())
        return;
    // Popped before AddCommand, which looks at m_macros.back(): a nested macro then lands in the
    // one around it, the outermost on the undo stack.
    std::unique_ptr<CQNMacroCommand> macro = std::move(m_macros.back());
    m_macros.pop_back();
    if (macro->HasContent())
        AddCommand(std::move(macro)); // a refused macro is deleted with the pointer
}

bool CQNCommandUndoManager::CancelMacro()
{
    if (m_macros.empty())
        return false;
    m_macros.pop_back();
    return true;
}

bool CQNCommandUndoManager::Undo()
{
    if (!m_enabled || m_undo.empty())
        return false;
    ++m_undoing;
    // Held in neither stack while it runs, then moved to the redo stack whether or not it
    // succeeded; the result alone tells the caller of a failure.
    std::unique_ptr<IQNCommand> command = std::move(m_undo.back());
    m_undo.pop_back();
    const bool result = command->Undo();
    m_redo.push_back(std::move(command));
    if (m_enabled) {
        ++m_undoing;
        SendNotification(nullptr);
        --m_undoing;
    }
    --m_undoing;
    return result;
}

bool CQNCommandUndoManager::Redo()
{
    if (!m_enabled || m_redo.empty())
        return false;
    ++m_redoing;
    std::unique_ptr<IQNCommand> command = std::move(m_redo.back());
    m_redo.pop_back();
    const bool result = command->Redo();
    m_undo.push_back(std::move(command));
    if (m_enabled) {
        ++m_redoing;
        SendNotification(nullptr);
        --m_redoing;
    }
    --m_redoing;
    return result;
}

bool CQNCommandUndoManager::SetLimit(std::int32_t limit)
{
    if (limit < 0)
        return false;
    // Only undo commands can be dropped to fit: with three redo commands a limit of 3 is refused,
    // while 4 leaves room for one undo command.
    if (limit != 0 && static_cast<std::int32_t>(m_redo.size()) >= limit)
        return false;
    m_limit = limit;
    DropOldestBeyondLimit();
    return true;
}

const char16_t* CQNCommandUndoManager::GetUndoName() const
{
    return m_undo.empty() ? nullptr : m_undo.back()->GetName();
}

const char16_t* CQNCommandUndoManager::GetRedoName() const
{
    return m_redo.empty() ? nullptr : m_redo.back()->GetName();
}

void CQNCommandUndoManager::ClearAll()
{
    // Open macros and their commands are left as they are.
    ClearUndo();
    ClearRedo();
}

void CQNCommandUndoManager::ClearUndo()
{
    DeleteUndoCommands();
}

void CQNCommandUndoManager::ClearRedo()
{
    DeleteRedoCommands();
}

void CQNCommandUndoManager::DeleteUndoCommands()
{
    while (!m_undo.empty())
        m_undo.pop_front();
}

void CQNCommandUndoManager::DeleteRedoCommands()
{
    // The top is the command undone last, which is the oldest one recorded.
    while (!m_redo.empty())
        m_redo.pop_back();
}
