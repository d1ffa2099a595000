#pragma once
// A nestable update bracket with three hooks: the first BeginUpdate runs the begin hook; the
// last EndUpdate runs the end hook, or the cancel hook when any level was cancelled. While a
// closing hook runs (the busy flag), BeginUpdate/EndUpdate/CancelUpdate only do what a
// derived class adds around them, so hooks may open and close brackets of their own.
// A CancelUpdate at an inner level closes that level and marks the bracket cancelled.
// The state-undo manager, the grid view and the draw manager are updaters.

#include <cstdint>

class CQNUpdaterBase {
public:
    virtual ~CQNUpdaterBase() = default;

    virtual void BeginUpdate();
    virtual void EndUpdate();
    virtual void CancelUpdate();

    std::int32_t GetUpdateCount() const { return m_count; }
    bool IsInEnd() const { return m_busy; }
    bool IsCancelled() const { return m_cancelled; }

protected:
    virtual void OnBeginUpdate() {}
    virtual void OnEndUpdate() {}
    virtual void OnCancelUpdate() {}

    // The counting steps, for derived classes that wrap more work around them.
    void UpdaterBegin();
    void UpdaterEnd();
    void UpdaterCancel();

private:
    void Close();

    std::int32_t m_count = 0;
    bool m_busy = false;
    bool m_cancelled = false;
};
