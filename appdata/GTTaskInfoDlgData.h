#pragma once
// The data of the task information dialogs (the Task Information sheet and the task pane): the
// general fields of the selected tasks as value states, filled from the first selected task,
// and the two working copies the sheet edits in grids, the links into the task and the
// resource assignments. The working copies reach the model only when the sheet applies.

#include "appdata/NBDialogData.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The duration unit of a task: 0 minutes, 1 hours, 2 days, 3 weeks, 4 months.
enum eStdTime : int { StdTimeMinutes = 0, StdTimeHours = 1, StdTimeDays = 2, StdTimeWeeks = 3, StdTimeMonths = 4 };
// The kind of a task.
enum eStateTask : int { StateTaskPhase = 0, StateTaskTask = 1, StateTaskMilestone = 2 };

// A task that may become the predecessor of the edited task.
struct SGTLinkCandidate {
    std::int32_t taskId = -1;
    std::int32_t position = 0; // the row of its tree item, from 1
    std::u16string name;
};

// One link into the edited task, as the user edits it.
struct SGTTaskLinkRow {
    std::int32_t linkId = -1; // -1: added by the user
    std::int32_t predecessorId = -1;
    int type = 2;             // 0 SS, 1 SF, 2 FS, 3 FF
    double lag = 0.0;         // in the lag unit
    int lagUnit = 2;
    int spare = 0;            // travels with the lag through its editor
    bool deleted = false;
};

// One resource of the workspace and its assignment to the selected tasks.
struct SGTTaskResourceRow {
    std::int32_t resourceId = -1;
    std::u16string name;
    double units = 0.0;   // percent for a worker, a quantity for a material
    double manHour = 0.0; // the work, in the man-hour unit
    int manHourUnit = 1;  // hours
    bool assigned = false;
    bool differs = false; // the selected tasks do not all have the same assignment
    bool material = false;
    bool manHourEdited = false; // the user's last edit of the row was the work
    int count = 0;              // how many selected tasks have the resource
    int rowState = 0;           // 3 once the user edited the row
};

class CGTTaskInfoDlgData : public CNBDlgData {
public:
    CGTTaskInfoDlgData()
    {
        durationUnit.Fill(StdTimeDays);
        kind.Fill(StateTaskTask);
    }

    CValueStateT<std::u16string, 1> name{this};
    CValueStateT<double, 2> duration{this}; // in the unit below
    CValueStateT<eStdTime, 3> durationUnit{this};
    CValueStateT<double, 4> complete{this}; // 0 to 1
    CValueStateT<eStateTask, 5> kind{this};
    CValueStateT<double, 6> start{this};  // whole days
    CValueStateT<double, 7> finish{this}; // whole days
    CValueStateT<bool, 8> hasDeadline{this};
    CValueStateT<double, 9> deadline{this}; // whole days
    CValueStateT<double, 10> baseCost{this};
    CValueStateT<double, 11> cost{this}; // shown, never written
    CValueStateT<std::u16string, 12> note{this};

    std::vector<std::unique_ptr<SGTTaskResourceRow>> resourceRows;
    std::vector<SGTLinkCandidate> linkCandidates;
    // Rows the user deleted stay here, marked, so that the apply deletes their links.
    std::vector<std::unique_ptr<SGTTaskLinkRow>> linkRows;
    // The Predecessors page cannot be used: the selection is not one task, or nothing can be
    // linked to it.
    bool linksUnavailable = false;
    bool severalSelected = false;
};
