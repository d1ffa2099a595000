#pragma once
// An undoable command, and the macro command that groups the commands of one operation.

#include <memory>
#include <vector>

class IQNCommand {
public:
    virtual ~IQNCommand() = default;
    // The name an undo menu could show, or null.
    virtual const char16_t* GetName() const = 0;
    virtual bool Redo() = 0;
    virtual bool Undo() = 0;
    // False: the command does nothing and is not worth keeping.
    virtual bool HasContent() const = 0;
};

// Owns its commands; redoes them first to last and undoes them last to first, stopping at
// the first that fails.
class CQNMacroCommand : public IQNCommand {
public:
    CQNMacroCommand() = default;
    CQNMacroCommand(const CQNMacroCommand&) = delete;
    CQNMacroCommand& operator=(const CQNMacroCommand&) = delete;
    ~CQNMacroCommand() override { Clear(); }

    const char16_t* GetName() const override { return nullptr; }
    bool Redo() override;
    bool Undo() override;
    bool HasContent() const override { return !m_commands.empty(); }

    // Appends and takes ownership; null is not added. True when the list grew.
    virtual bool AddCommand(std::unique_ptr<IQNCommand> command);
    // Unlinks the first entry equal to the command and hands it back (null when absent).
    virtual std::unique_ptr<IQNCommand> RemoveCommand(const IQNCommand* command);
    // Unlinks every entry and hands them back in order.
    virtual std::vector<std::unique_ptr<IQNCommand>> DetachAll();
    // Deletes every command, last added first.
    virtual bool Clear();

    std::size_t GetCount() const { return m_commands.size(); }
    IQNCommand* GetCommand(std::size_t index) const { return m_commands[index].get(); }

private:
    std::vector<std::unique_ptr<IQNCommand>> m_commands;
};
