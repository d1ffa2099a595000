#pragma once
// The project-model kernel: one per workspace. It owns the context, the object manager (and
// through it every model object), the kernel event manager, the second event manager and the
// message broadcaster; it records into the document's state-undo manager, which it does not
// own.
//
// Set-up order: construct with the undo manager; SetContext(new context whose kernel is this);
// BeginUpdate; SetObjectManager; register the manager classes; EndUpdate.
//
// Update brackets nest. The outermost EndUpdate delivers the events (kernel event manager in
// passes, then the second event manager), then ends the update on the undo manager, so every
// snapshot difference of the update, the listeners' included, is one undo step. While it
// delivers, BeginUpdate/EndUpdate/CancelUpdate do nothing: listeners work inside the update
// being closed. CancelUpdate at the outermost level discards the queued events and rolls the
// snapshots back; at an inner level it only closes that level, like EndUpdate.

#include "kernel/ObserverBroadcaster.h"
#include "kernel/QNKernelEventManager.h"
#include "kernel/QNObjectManager.h"
#include "kernel/nbClassID.h"

#include <cstdint>
#include <memory>

class CQNKernel;
class CQNStateUndoManager;

using CQNContext_RTTITyped = CQNContextT<nb_ClassID>;
using CQNObjectManager_RTTITyped = CQNObjectManagerT<nb_ClassID>;
using CQNManager_RTTITyped = CQNManagerT<nb_ClassID>;

struct CQNKernelMessageTag {};
// Observers of kernel messages; nothing in the kernel sends through it.
using CQNKernelMessageBroadcaster = CObserverBroadcaster<CQNKernelMessageTag>;

class CQNKernelContext : public CQNContext_RTTITyped {
public:
    explicit CQNKernelContext(CQNKernel* kernel = nullptr) : m_kernel(kernel) {}
    void BeginUpdate() override;
    void EndUpdate() override;
    void CancelUpdate() override;
    CQNStateUndoManager* GetUndoManager() const override;

    CQNKernel* GetKernel() const { return m_kernel; }
    void SetKernel(CQNKernel* kernel) { m_kernel = kernel; }

private:
    CQNKernel* m_kernel;
};

class IQNKernel {
public:
    virtual ~IQNKernel() = default;
    virtual bool SetObjectManager(std::unique_ptr<CQNObjectManager_RTTITyped> manager) = 0;
    virtual CQNStateUndoManager* GetUndoManager() const = 0;
    virtual void SetContext(std::unique_ptr<CQNKernelContext> context) = 0;
    virtual CQNObjectManager_RTTITyped* GetObjectManager() const = 0;
    virtual CQNEventManagerT<CQNEventEnum>* GetSecondEventManager() const = 0;
    virtual CQNKernelMessageBroadcaster* GetMessageBroadcaster() const = 0;
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
    virtual void CancelUpdate() = 0;
};

class CQNKernel : public IQNKernel {
public:
    explicit CQNKernel(CQNStateUndoManager* undoManager);
    CQNKernel(const CQNKernel&) = delete;
    CQNKernel& operator=(const CQNKernel&) = delete;
    // Deletes the object manager (and every object), the context, the message broadcaster
    // and the two event managers, in that order.
    ~CQNKernel() override;

    // Stores the manager, links it with the context and runs one empty update.
    bool SetObjectManager(std::unique_ptr<CQNObjectManager_RTTITyped> manager) override;
    CQNStateUndoManager* GetUndoManager() const override { return m_undoManager; }
    void SetContext(std::unique_ptr<CQNKernelContext> context) override;
    CQNObjectManager_RTTITyped* GetObjectManager() const override { return m_objectManager.get(); }
    CQNEventManagerT<CQNEventEnum>* GetSecondEventManager() const override { return m_secondEventManager.get(); }
    CQNKernelMessageBroadcaster* GetMessageBroadcaster() const override { return m_messageBroadcaster.get(); }
    void BeginUpdate() override;
    void EndUpdate() override;
    void CancelUpdate() override;

    CQNKernelEventManager* GetKernelEventManager() const { return m_kernelEventManager.get(); }
    CQNKernelContext* GetContext() const { return m_context.get(); }
    std::int32_t GetUpdateCount() const { return m_updateCount; }
    bool IsDispatching() const { return m_dispatching; }
    // Counts the outermost updates begun: what a listener collected under another number
    // belongs to an update that has ended or was cancelled.
    std::uint64_t GetUpdateSerial() const { return m_updateSerial; }

private:
    CQNStateUndoManager* m_undoManager;
    // Declared so that destruction runs: event managers last, broadcaster, context, objects.
    std::unique_ptr<CQNEventManagerT<CQNEventEnum>> m_secondEventManager;
    std::unique_ptr<CQNKernelEventManager> m_kernelEventManager;
    std::unique_ptr<CQNKernelMessageBroadcaster> m_messageBroadcaster;
    std::unique_ptr<CQNKernelContext> m_context;
    std::unique_ptr<CQNObjectManager_RTTITyped> m_objectManager;
    std::int32_t m_updateCount = 0;
    std::uint64_t m_updateSerial = 0;
    bool m_dispatching = false;
};
