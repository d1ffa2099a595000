#pragma once
// Tasks: the units of planning. A task's values live in its snapshot record CGTTaskProp;
// getters read it, setters forward to the task manager (model/GTTaskManager.h), which brackets
// the change in an update, writes the record and posts the change event. The task writes its
// own record only when it is made (default name and dates) and when it is loaded.
//
// A task is carried by a tree item (its master item); a task whose item has children is a
// phase. Dates are day numbers, durations and slacks days of 24 hours.

#include "kernel/QNCowText.h"
#include "model/GTTreeItemObject.h"

#include <cmath>
#include <string>
#include <vector>

class CGTAssignment;
class CGTTaskManager;
class CGTProject;
class IGTTreeItem;

enum EGTTaskKind : std::int32_t { GTTaskKindTask = 0, GTTaskKindPhase = 1, GTTaskKindMilestone = 2 };
enum EGTEnteredField : std::int32_t { GTEnteredStart = 1, GTEnteredFinish = 2, GTEnteredDuration = 3 };
enum EGTScheduleMode : std::int32_t {
    GTScheduleNone = 0,
    GTScheduleFinishDriven = 1,
    GTScheduleStartDriven = 2,
    GTScheduleFixed = 3,
};

// Doubles of the task model count as unchanged within this.
inline constexpr double kGTTaskEps = 1e-6;

// The texts are shared between copies of the record: every recorded change and every undo
// step copies it, and the texts rarely change.
struct CGTTaskFields {
    CQNCowText name;
    CQNCowText note;
    CQNCowText hyperlink;
    // The small fields sit together: every recorded change of a large edit copies a record
    // per task into the history, and padding would take a size class more of each.
    std::int32_t hyperlinkType = -1;
    std::int32_t durationUnit = 2; // days
    std::int32_t lastEntered = GTEnteredStart;
    std::int32_t previousEntered = GTEnteredDuration;
    double start = 0.0;
    double finish = 0.0;
    double duration = 0.0;
    double designStart = 0.0;
    double designFinish = 0.0;
    double designDuration = 0.0;
    double complete = 0.0;
    double baseCost = 0.0;
    double cost = 0.0;
    double deadline = 0.0;
    double earlyStart = 0.0;
    double earlyFinish = 0.0;
    double lateStart = 0.0;
    double lateFinish = 0.0;
    double startSlack = -1.0; // -1: not computed
    double finishSlack = -1.0;
    bool milestone = false;
    bool hasDeadline = false;
    bool critical = false;

    // Texts, integers, flags and the two costs exactly; every other double within 1e-6.
    bool operator==(const CGTTaskFields& o) const;
};

class CGTTaskProp : public CGTTreeItemObjectProp, public CGTTaskFields {
public:
    CGTTaskProp() = default;
    explicit CGTTaskProp(const CGTTaskFields& fields) : CGTTaskFields(fields) {}

    std::unique_ptr<CQNStateUndoObjectData> Clone() const override
    {
        return std::make_unique<CGTTaskProp>(static_cast<const CGTTaskFields&>(*this));
    }
    bool IsEqual(const CQNStateUndoObjectData& other) const override
    {
        return static_cast<const CGTTaskFields&>(*this) == static_cast<const CGTTaskProp&>(other);
    }
    void CopyFrom(const CQNStateUndoObjectData& other) override
    {
        static_cast<CGTTaskFields&>(*this) = static_cast<const CGTTaskProp&>(other);
    }
};

class IGTTask : public virtual IQNKernelObject {
public:
    virtual std::u16string GetName() const = 0;
    virtual void SetName(std::u16string_view name) = 0;
    virtual std::u16string GetNote() const = 0;
    virtual void SetNote(std::u16string_view note) = 0;
    virtual std::u16string GetHyperlink() const = 0;
    virtual std::int32_t GetHyperlinkType() const = 0;
    virtual void SetHyperlink(std::u16string_view text, std::int32_t type) = 0;
    // Entered values: each edit recalculates the task (see CGTTaskManager).
    virtual void SetStart(double date) = 0;
    virtual void SetFinish(double date) = 0;
    virtual void SetDuration(double days, std::int32_t unit) = 0;
    virtual void SetDurationInUnit(double value, std::int32_t unit) = 0;
    virtual void SetStartAndDuration(double start, double days, std::int32_t unit) = 0;
    virtual void SetStartAndFinish(double start, double finish) = 0;
    virtual void MoveBy(double days) = 0;
    virtual double GetStart() const = 0;
    virtual double GetFinish() const = 0;
    virtual double GetDuration() const = 0;
    virtual double GetDurationInUnit() const = 0;
    virtual std::int32_t GetDurationUnit() const = 0;
    virtual double GetDesignStart() const = 0;
    virtual double GetDesignFinish() const = 0;
    virtual double GetDesignDuration() const = 0;
    // For a phase the working time between its design start and finish.
    virtual double GetDesignDurationInUnit() const = 0;
    virtual std::int32_t GetChildCount() const = 0;
    virtual IGTTask* GetChild(std::int32_t i) const = 0;
    virtual IGTTask* InsertChild(std::int32_t position) = 0;
    // Always 0.
    virtual std::int32_t DeleteChild(std::int32_t i) = 0;
    virtual IGTTask* InsertSubproject(std::int32_t position, CGTProject* project) = 0;
    virtual IGTTreeItem* FindTreeItemOf(IGTProject* project) const = 0;
    // False when refused (a phase); true otherwise, also when the flag already had the value.
    virtual bool SetMilestone(bool milestone) = 0;
    virtual IGTTreeItem* GetTreeItem() const = 0;
    virtual bool IsTask() const = 0;
    virtual bool IsMilestone() const = 0;
    virtual bool IsPhase() const = 0;
    virtual double GetBaseCost() const = 0;
    virtual void SetBaseCost(double cost) = 0;
    virtual double GetCost() const = 0;
    // What falls between two dates: the costs of its assignments, and the share of its fixed
    // cost by working time (for a phase, of the tasks below it).
    virtual double GetResourceCostInPeriod(double from, double to) const = 0;
    virtual double GetBaseCostInPeriod(double from, double to) const = 0;
    virtual void SetComplete(double fraction) = 0;
    virtual double GetComplete() const = 0;
    // The completion the task has at the date becomes its completion; the date up to which
    // it is done at its completion.
    virtual void SetCompleteDate(double date) = 0;
    virtual double GetCompleteDate() const = 0;
    virtual bool HasDeadline() const = 0;
    virtual void SetHasDeadline(bool hasDeadline) = 0;
    virtual void SetDeadline(double date) = 0;
    virtual double GetDeadline() const = 0;
    virtual double GetEarlyStart() const = 0;
    virtual double GetEarlyFinish() const = 0;
    virtual double GetLateStart() const = 0;
    virtual double GetLateFinish() const = 0;
    virtual double GetStartSlackInUnit(std::int32_t unit) const = 0;
    virtual double GetStartSlack() const = 0;
    virtual double GetFinishSlackInUnit(std::int32_t unit) const = 0;
    virtual double GetFinishSlack() const = 0;
    virtual bool IsCritical() const = 0;
};

class CGTTask : public IGTTask, public CGTTreeItemObject {
public:
    explicit CGTTask(CQNKernelContext& context) : CGTTreeItemObject(context) {}

    nb_ClassID GetClassID() const override { return kGTClassTask; }
    bool IsKindOf(nb_ClassID id) const override { return id == kGTClassTask || id == kGTClassTreeItemObject; }
    std::unique_ptr<CQNStateUndoObjectData> CreateStateData() const override { return std::make_unique<CGTTaskProp>(); }
    // Default name (unless loading or pasting) and dates from property 278, straight into
    // the record, no event.
    void Init() override;
    void Serialize(CQNArch& archive) override;

    // CGTTreeItemObject
    bool IsProjectSummary() const override;
    IGTTask* GetTaskInterface() override { return this; }
    IGTProject* GetProjectInterface() override;
    CGTTreeItem* GetTreeItemObject() const override { return GetItem(); }

    // IGTTask
    std::u16string GetName() const override { return Fields().name; }
    void SetName(std::u16string_view name) override;
    std::u16string GetNote() const override { return Fields().note; }
    void SetNote(std::u16string_view note) override;
    std::u16string GetHyperlink() const override { return Fields().hyperlink; }
    std::int32_t GetHyperlinkType() const override { return Fields().hyperlinkType; }
    void SetHyperlink(std::u16string_view text, std::int32_t type) override;
    void SetStart(double date) override;
    void SetFinish(double date) override;
    void SetDuration(double days, std::int32_t unit) override;
    void SetDurationInUnit(double value, std::int32_t unit) override;
    void SetStartAndDuration(double start, double days, std::int32_t unit) override;
    void SetStartAndFinish(double start, double finish) override;
    void MoveBy(double days) override;
    double GetStart() const override { return Fields().start; }
    double GetFinish() const override { return Fields().finish; }
    double GetDuration() const override { return Fields().duration; }
    double GetDurationInUnit() const override;
    std::int32_t GetDurationUnit() const override { return Fields().durationUnit; }
    double GetDesignStart() const override { return Fields().designStart; }
    double GetDesignFinish() const override { return Fields().designFinish; }
    double GetDesignDuration() const override { return Fields().designDuration; }
    double GetDesignDurationInUnit() const override;
    std::int32_t GetChildCount() const override;
    IGTTask* GetChild(std::int32_t i) const override;
    IGTTask* InsertChild(std::int32_t position) override;
    std::int32_t DeleteChild(std::int32_t i) override;
    IGTTask* InsertSubproject(std::int32_t position, CGTProject* project) override;
    IGTTreeItem* FindTreeItemOf(IGTProject* project) const override;
    bool SetMilestone(bool milestone) override;
    IGTTreeItem* GetTreeItem() const override;
    bool IsTask() const override { return GetKind() == GTTaskKindTask; }
    bool IsMilestone() const override { return GetKind() == GTTaskKindMilestone; }
    bool IsPhase() const override { return GetKind() == GTTaskKindPhase; }
    double GetBaseCost() const override { return Fields().baseCost; }
    void SetBaseCost(double cost) override;
    double GetCost() const override { return Fields().cost; }
    double GetResourceCostInPeriod(double from, double to) const override;
    double GetBaseCostInPeriod(double from, double to) const override;
    void SetComplete(double fraction) override;
    double GetComplete() const override { return Fields().complete; }
    void SetCompleteDate(double date) override;
    double GetCompleteDate() const override;
    bool HasDeadline() const override { return Fields().hasDeadline; }
    void SetHasDeadline(bool hasDeadline) override;
    void SetDeadline(double date) override;
    double GetDeadline() const override { return Fields().deadline; }
    double GetEarlyStart() const override { return Fields().earlyStart; }
    double GetEarlyFinish() const override { return Fields().earlyFinish; }
    double GetLateStart() const override { return Fields().lateStart; }
    double GetLateFinish() const override { return Fields().lateFinish; }
    double GetStartSlackInUnit(std::int32_t unit) const override;
    double GetStartSlack() const override { return Fields().startSlack; }
    double GetFinishSlackInUnit(std::int32_t unit) const override;
    double GetFinishSlack() const override { return Fields().finishSlack; }
    bool IsCritical() const override { return Fields().critical; }

    // Results of the recalculation and the critical path (callers hold the update).
    void SetDesignStart(double date);
    void SetDesignFinish(double date);
    void SetDesignDuration(double days);
    void SetCost(double cost);
    void SetEarlyStart(double date);
    void SetEarlyFinish(double date);
    void SetLateStart(double date);
    void SetLateFinish(double date);
    void SetStartSlack(double days);
    void SetFinishSlack(double days);
    void SetCritical(bool critical);
    // Recalculates the task unless it is marked deleted.
    void RecalcIfAlive(bool keepAssignments);
    // Its assignments, workers first; true when a worker is among them.
    bool CollectAssignments(std::vector<CGTAssignment*>& out) const;

    // Phase when its item has children, else milestone when flagged, else task.
    EGTTaskKind GetKind() const;
    std::int32_t GetLastEnteredField() const { return Fields().lastEntered; }
    std::int32_t GetPreviousEnteredField() const { return Fields().previousEntered; }
    EGTScheduleMode GetScheduleMode() const;
    std::int32_t GetLastEnteredDate() const;
    // Its tree item has no parent.
    bool IsRootTask() const;
    // Deletes the task with its subtree (through the task manager).
    void Delete();
    // The item becomes the task's, and its master and every linked copy carry the task.
    void AttachToTreeItem(CGTTreeItem* item);
    CGTTreeItem* GetItem() const;
    CGTTaskManager* GetTaskManager() const;

    // Transient marks of the critical-path passes: never stored or recorded.
    void SetForwardMark(bool mark) { m_forwardMark = mark; }
    bool GetForwardMark() const { return m_forwardMark; }
    void SetBackwardMark(bool mark) { m_backwardMark = mark; }
    bool GetBackwardMark() const { return m_backwardMark; }

    // The record (an empty one for a deleted task: callers test IsAlive first).
    const CGTTaskFields& Fields() const;

    // The task manager's number of the dates notice that lists the task already (transient).
    std::uint64_t GetDatesNotice() const { return m_datesNotice; }
    void SetDatesNotice(std::uint64_t notice) { m_datesNotice = notice; }
    // Its place in the task manager's table of what tasks handed on in a dispatch (transient;
    // the table checks that the entry there is the task's).
    std::uint32_t GetSettledPlace() const { return m_settledPlace; }
    void SetSettledPlace(std::uint32_t place) { m_settledPlace = place; }

private:
    std::uint64_t m_datesNotice = 0;
    bool m_forwardMark = false;
    bool m_backwardMark = false;
    // Whether the item has children, as GetKind last found it, for that item while the
    // tree's shape stamp and the cancelled updates stood (their sum): propagation asks every
    // task it reaches, and the item is another object or three to wait for.
    mutable bool m_kindPhase = false;
    std::uint32_t m_settledPlace = UINT32_MAX; // in the padding after the marks
    mutable const void* m_kindItem = nullptr;
    mutable std::uint64_t m_kindStamp = 0;
};
