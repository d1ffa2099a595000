#pragma once
// Task rows: one CGTTaskData per task of the workspace, which the task grids bind to their
// rows, the cell editors read and write, and the task filters test. A row keeps no copy of a
// task value: getters ask the task (scheduled dates and duration), setters hand the entered
// value to the task's own setter, which brackets its change in a kernel update.
//
// CGTTaskDataManager makes a row on the task-added event, marks it deleted on the
// task-deleted event and stores the rows as item 240 of the native file: a 32-bit count,
// then the 32-bit object id of each row's task, in id order.

#include "appdata/GTRowDataManager.h"
#include "appdata/QNFilter.h"
#include "framework/QNInplaceEditBaseData.h"
#include "model/GTEvents.h"
#include "model/GTTask.h"

#include <cstdint>
#include <memory>
#include <string>

class IGTCalendarManagerMS;

// A duration as the views show, edit, sort and filter it: value in unit (EGTDurationUnit) with
// the calendar manager that converts it to days.
struct SGTDurationValue {
    double value = 0.0;
    std::int32_t unit = 2;
    const IGTCalendarManagerMS* calendars = nullptr; // observed
};

struct CGTRowFields {
    bool operator==(const CGTRowFields&) const = default;
};
// A row's only undoable state is its existence.
using CGTTaskDataProp = CQNStateRecordT<CGTRowFields>;

class CGTTaskData : public CQNInplaceEditBaseData, public CQNStateUndoObject, public CQNFilterUserData {
public:
    // Registers with the kernel's undo manager, which owns the row from then on.
    CGTTaskData(CQNKernel& kernel, IGTTask& task);

    IGTTask& GetTask() const { return m_task; }
    std::int32_t GetObjectID() const;

    std::u16string GetName() const;
    void SetName(const std::u16string& name);
    double GetStart() const;
    void SetStart(double date);
    double GetFinish() const;
    // The last second of the given day: floor(date) + 1 - 1/86400.
    void SetFinish(double date);
    SGTDurationValue GetDuration() const;
    // The duration editor's shapes.
    void GetDuration(double& value, int& unit) const;
    void SetDuration(double value, int unit, int unused = 0);
    // Percent (the task keeps a fraction).
    double GetComplete() const;
    void SetComplete(double percent);
    double GetBaseCost() const;
    void SetBaseCost(double cost);
    // 1e-6 for a task without a deadline, so a deadline filter compares that value.
    double GetDeadline() const;

    std::unique_ptr<CQNStateUndoObjectData> CreateStateData() const override
    {
        return std::make_unique<CGTTaskDataProp>();
    }

private:
    IGTTask& m_task;   // not owned
    CQNKernel& m_kernel; // not owned
};

class CGTTaskDataManager final : public CGTRowDataManagerT<IGTTask, CGTTaskData> {
public:
    static constexpr std::uint32_t kItemID = 240;

    // Needs an open update of the kernel (the document's content creation).
    explicit CGTTaskDataManager(CQNKernel& kernel);

    CGTTaskData* GetTaskData(const IGTTask* task) const { return Find(task); }
    // Makes the task's row unless it has one.
    void AddRow(IGTTask* task);

    // Loading drops every row, adds one per listed task, then one for every live task the
    // file left out (files of version 10 can), so no task is ever without a row.
    void Serialize(CQNArch& archive) override;
    std::uint32_t GetItemID() const override { return kItemID; }

protected:
    void OnObjectAdded(Event& event) override;
    void OnObjectDeleted(Event& event) override;
};

// Makes the task data manager of a document's kernel (its undo manager owns it) and
// registers it as item 240.
CGTTaskDataManager& RegisterTaskRows(CQNKernel& kernel, CQNSerializationManager& items);
