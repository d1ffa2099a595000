/*
 * Runs a group of owned commands as one, with their order in the list deciding the order of
 * execution.
 */
#include "kernel/QNCommand.h"

#include <utility>

bool CQNMacroCommand::Redo()
{
    // Nothing is rolled back on failure: if the second of three fails, the first stays redone and
    // the third is not run.
    for (auto& command : m_commands)
        if (!command->Redo())
            return false;
    return true;
}

bool CQNMacroCommand::Undo()
{
    for (auto it = m_commands.rbegin(); it != m_commands.rend(); ++it)
        if (!(*it)->Undo())
            return false;
    return true;
}

bool CQNMacroCommand::AddCommand(std::unique_ptr<IQNCommand> command)
{
    if (!command)
        return false;
    m_commands.push_back(std::move(command));
    return true;
}

std::unique_ptr<IQNCommand> CQNMacroCommand::RemoveCommand(const IQNCommand* command)
{
    for (auto it = m_commands.begin(); it != m_commands.end(); ++it)
        if (it->get() == command) {
            // Ownership moves out first, since erase destroys the slot and would delete a command
            // it still held.
            std::unique_ptr<IQNCommand> removed = std::move(*it);
            m_commands.erase(it);
            return removed;
        }
    return nullptr;
}

std::vector<std::unique_ptr<IQNCommand>> CQNMacroCommand::DetachAll()
{
    return std::exchange(m_commands, {});
}

bool CQNMacroCommand::Clear()
{
    // Newest first: a later command may refer to what an earlier one recorded.
    while (!m_commands.empty())
        m_commands.pop_back();
    return true;
}
