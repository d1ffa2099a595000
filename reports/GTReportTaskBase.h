#pragma once
// The nine task-list reports (ids 2..10): per chosen project one table of a title row, a
// header row of the shown columns and one row per listed task, in tree order; with a sort
// column each group of siblings is ordered by it and the tree shape is kept. A phase that
// fails its report's test is listed when anything below it passes.

#include "reports/GTReport.h"

#include <cstdint>
#include <vector>

class IGTCalendarManagerMS;
class IGTProject;
class IGTTask;
class IGTTreeItem;

namespace qn {

class INBRTable;

class CGTReportTaskBase : public CGTReport {
public:
    // Column indexes of the set-up.
    enum Column { kNumber = 0, kName, kDuration, kStart, kFinish, kComplete, kDeadline, kCost, kBaseCost, kResources, kColumnCount };

    struct Row {
        IGTTreeItem* item;
        std::int32_t level; // tree level, 0 for the top tasks
    };
    struct ProjectRows {
        IGTProject* project;
        std::vector<Row> rows;
    };

    void Generate(INBRReportStoreManager& store) override;
    std::vector<int> GetParamKinds() const override;
    ReportColumnSetup GetColumnSetup() const override;

    virtual void BuildRows();
    // The report's own test of an item at a tree level.
    virtual bool PassesFilter(IGTTreeItem* item, std::int32_t level) = 0;
    virtual bool EntersInsertedProjects() const { return true; }
    // Whether the report asks for a date period (before the projects and columns).
    virtual bool HasPeriod() const { return false; }

    const std::vector<ProjectRows>& GetRows() const { return m_rows; }

    static int GetColumnWidth(int column);
    // 0 right, 1 left, 2 centre; left outside the table.
    static int GetColumnAlign(int column);

    static bool IsTaskUnstarted(const IGTTask& task);
    static bool IsTaskInProgress(const IGTTask& task);
    static bool IsTaskCompleted(const IGTTask& task);
    // Whether the task's scheduled time overlaps the whole days from start to finish.
    static bool IsTaskInPeriod(const IGTTask& task, double start, double finish);
    // The one unit of a project's Duration and Work columns: its summary task's, days without
    // one. Each task's own would mix days and weeks in one column of numbers.
    static int DurationUnitOf(const IGTProject& project);

protected:
    bool InPeriod(const IGTTask& task);
    std::u16string ResourceNames(const IGTTask& task) const;

private:
    void SortSiblings(ProjectRows& entry, int sortColumn, bool descending) const;
    const IGTCalendarManagerMS* Calendars() const;
    // durationUnit: the one unit of the table's Duration column.
    void AddTaskRow(INBRTable& table, int n, const Row& row, int durationUnit);

    std::vector<ProjectRows> m_rows;
};

#define GT_DECLARE_TASK_REPORT(Class)                                                                                  \
    class Class final : public CGTReportTaskBase {                                                                     \
    public:                                                                                                            \
        int GetId() const override;                                                                                    \
        int GetBitmapId() const override;                                                                              \
        int GetShortNameKey() const override;                                                                          \
        int GetNameKey() const override;                                                                               \
        int GetDescriptionKey() const override;                                                                        \
        bool PassesFilter(IGTTreeItem* item, std::int32_t level) override;                                             \
        bool HasPeriod() const override;                                                                               \
    };

GT_DECLARE_TASK_REPORT(CGTReportTaskAll)
GT_DECLARE_TASK_REPORT(CGTReportTaskAllPeriod)
GT_DECLARE_TASK_REPORT(CGTReportTaskBegin)
GT_DECLARE_TASK_REPORT(CGTReportTaskBeginPeriod)
GT_DECLARE_TASK_REPORT(CGTReportTaskEnd)
GT_DECLARE_TASK_REPORT(CGTReportTaskEndPeriod)
GT_DECLARE_TASK_REPORT(CGTReportTaskProcess)
GT_DECLARE_TASK_REPORT(CGTReportTaskProcessPeriod)
GT_DECLARE_TASK_REPORT(CGTReportTaskFirstLevel)

#undef GT_DECLARE_TASK_REPORT

} // namespace qn
