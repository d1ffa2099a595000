#pragma once
// Links: a predecessor task (from) constrains a successor task (to) by a link type and a lag.
// Every value lives in the link's snapshot record, so each change is undoable; setters forward
// to the link manager (model/GTLinkManager.h), which validates, brackets the change in an
// update and posts its event.
//
// Lags are working days of 24 hours (a working day of 8 hours is 1/3); the lag unit only says
// how the lag is shown and edited.

#include "kernel/QNKernelObject.h"
#include "kernel/QNObjectPtr.h"
#include "model/GTClassID.h"
#include "model/GTTask.h"

#include <cstdint>

class CGTLinkManager;

// Link types as files store them.
enum EGTLinkType : std::int32_t {
    GTLinkStartStart = 0,
    GTLinkStartFinish = 1,
    GTLinkFinishStart = 2,
    GTLinkFinishFinish = 3,
};

// Answers of link validation and of the link edits.
enum EGTLinkCheck : std::int32_t {
    GTLinkValid = 0,
    GTLinkCycle = 1,   // same task, ancestor or descendant, or the link would close a cycle
    GTLinkRefused = 2, // two summary tasks, tasks of unrelated projects, or a lag beyond the date range
    GTLinkExists = 3,  // a link from the predecessor to the successor exists
    GTLinkMissingTask = 4,
    GTLinkInternalError = 5, // no edit answers it; the link messages keep a text for it
};

struct CGTLinkFields {
    CQNObjectPtrT<CGTTask> from;
    CQNObjectPtrT<CGTTask> to;
    // The two integers side by side: apart, each padded to 8 bytes, they put the record (one
    // per link) a size class up.
    std::int32_t type = -1;
    std::int32_t lagUnit = 2; // days
    double lag = 0.0;         // days

    // References by id; the lag exactly.
    bool operator==(const CGTLinkFields& o) const
    {
        return from.GetID() == o.from.GetID() && to.GetID() == o.to.GetID() && type == o.type && lag == o.lag
               && lagUnit == o.lagUnit;
    }
};
using CGTLinkProp = CQNStateRecordT<CGTLinkFields>;

class IGTLink : public virtual IQNKernelObject {
public:
    // Setters answer the link manager's code (EGTLinkCheck).
    virtual std::int32_t SetFrom(IGTTask* task) = 0;
    virtual IGTTask* GetFrom() const = 0;
    virtual std::int32_t SetTo(IGTTask* task) = 0;
    virtual IGTTask* GetTo() const = 0;
    virtual std::int32_t SetType(std::int32_t type) = 0;
    virtual std::int32_t GetType() const = 0;
    virtual void SetLag(double days, std::int32_t unit) = 0;
    virtual void SetLagInUnit(double value, std::int32_t unit) = 0;
    virtual double GetLag() const = 0;
    virtual double GetLagInUnit() const = 0;
    virtual std::int32_t GetLagUnit() const = 0;
};

class CGTLink : public IGTLink, public CQNKernelObject {
public:
    explicit CGTLink(CQNKernelContext& context) : CQNKernelObject(context) {}

    nb_ClassID GetClassID() const override { return kGTClassLink; }
    bool IsKindOf(nb_ClassID id) const override { return id == kGTClassLink; }
    std::unique_ptr<CQNStateUndoObjectData> CreateStateData() const override { return std::make_unique<CGTLinkProp>(); }
    // Joins the link manager's list (after creation and after loading).
    void Init() override;
    // from, to, lag, lag unit (format 3 and later), type.
    void Serialize(CQNArch& archive) override;

    // IGTLink
    std::int32_t SetFrom(IGTTask* task) override;
    IGTTask* GetFrom() const override { return GetFromTask(); }
    std::int32_t SetTo(IGTTask* task) override;
    IGTTask* GetTo() const override { return GetToTask(); }
    std::int32_t SetType(std::int32_t type) override;
    std::int32_t GetType() const override { return Fields().type; }
    void SetLag(double days, std::int32_t unit) override;
    void SetLagInUnit(double value, std::int32_t unit) override;
    double GetLag() const override { return Fields().lag; }
    double GetLagInUnit() const override;
    std::int32_t GetLagUnit() const override { return Fields().lagUnit; }

    CGTTask* GetFromTask() const { return Fields().from.Get(); }
    CGTTask* GetToTask() const { return Fields().to.Get(); }
    CGTLinkManager* GetLinkManager() const;

    // The record (an empty one for a deleted link).
    const CGTLinkFields& Fields() const;
    void OnStateRestored(std::int32_t kind) override;

private:
    friend class CGTLinkManager;
    // The task ids whose slots of the manager's index hold the link (-1: none).
    std::int32_t m_filedFrom = -1;
    std::int32_t m_filedTo = -1;
};
