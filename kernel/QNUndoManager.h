#pragma once
// The undo-manager faces and the base that holds the enabled flag, the level limit and the
// undoing/redoing counts. The stacks live in CQNCommandUndoManager.
//
// After each undo and redo the manager sends its listeners one notification with no
// notification object (SendNotification(nullptr)); a listener tells the two apart by asking
// IsUndoing / IsRedoing during the call.

#include "kernel/QNBroadcaster.h"

#include <cstdint>

class IQNUndoDelegate {
public:
    virtual ~IQNUndoDelegate() = default;
    virtual bool Undo() = 0;
    virtual bool Redo() = 0;
};

class IQNUndoManager : public IQNUndoDelegate, public CQNBroadcaster {
public:
    virtual void Enable() = 0;
    virtual void Disable() = 0;
    virtual bool IsEnabled() const = 0;
    // At most limit commands on the undo and redo stacks together; 0 means no limit.
    virtual bool SetLimit(std::int32_t limit) = 0;
    virtual std::int32_t GetLimit() const = 0;
    virtual std::int32_t GetRedoCount() const = 0;
    virtual void BeginMacro(const char16_t* name = nullptr) = 0;
    virtual void EndMacro() = 0;
    virtual bool CancelMacro() = 0;
    virtual bool IsMacroOpen() const = 0;
    virtual bool HasUndo() const = 0;
    virtual bool HasRedo() const = 0;
    virtual bool IsUndoing() const = 0;
    virtual bool IsRedoing() const = 0;
    virtual const char16_t* GetUndoName() const = 0;
    virtual const char16_t* GetRedoName() const = 0;
    virtual void ClearAll() = 0;
    virtual void ClearUndo() = 0;
    virtual void ClearRedo() = 0;
};

class CQNUndoManager : public IQNUndoManager {
public:
    void Enable() override { m_enabled = true; }
    void Disable() override { m_enabled = false; }
    bool IsEnabled() const override { return m_enabled; }
    std::int32_t GetLimit() const override { return m_limit; }
    bool IsUndoing() const override { return m_undoing > 0; }
    bool IsRedoing() const override { return m_redoing > 0; }

protected:
    bool m_enabled = true;
    std::int32_t m_limit = 0;
    std::int32_t m_undoing = 0;
    std::int32_t m_redoing = 0;
};
