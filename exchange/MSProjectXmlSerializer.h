#pragma once
// The import side of MS Project XML: the handlers that the MS Project tag table calls while
// the archive parses a file, building one new project with its tasks, and the file's
// calendars, resources and assignments, through the model's interfaces.
//
// Order of a run (Import): BeginImport (one kernel update opens), the parse calls the handlers
// (each reads the value cells of the elements that have ended), then on success FinishImport
// makes the links (only now does every task exist), applies the currency settings and ends
// the update; on any failure the update is cancelled and the workspace is as it was.
//
// Value cells are shared per element name: an element's cells are emptied when its owner
// (Task, PredecessorLink, Baseline, Resource, Assignment, Calendar, WeekDay, WorkingTime)
// starts, so a value the element lacks is its default, never the previous element's.
//
// References by UID (predecessors, an assignment's task and resource, a resource's calendar,
// a calendar's base) resolve through the maps of this run; calendars must come before the
// resources that use them, tasks and resources before assignments, as MS Project writes them.

#include "exchange/PropT.h"
#include "exchange/XmlSerializer.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CNewXmlArch;
class CQNKernel;
class CTagTable;
class INBFormatManager;
class IGTAssignmentManager;
class IGTCalendarManagerMS;
class IGTCalendarMS;
class IGTLinkManager;
class IGTProject;
class IGTProjectManager;
class IGTResource;
class IGTResourceManager;
class IGTTask;

class CMSProjectXmlSerializer : public CXmlSerializer {
public:
    // Bounds on what one file may ask of a calendar: the days of one excepted range, and the
    // excepted days and working times of the whole file. A file beyond them is refused.
    static constexpr int kMaxExceptionRangeDays = 3660;
    static constexpr int kMaxExceptedDays = 100000;
    static constexpr int kMaxWorkingTimesPerDay = 48;

    CMSProjectXmlSerializer();
    ~CMSProjectXmlSerializer() override;

    // Runs the parse of a reading archive with the table. The kernel must not be inside an
    // update. formatManager may be null. True when the file was read whole and kept.
    bool Import(CNewXmlArch& archive, CQNKernel& kernel, INBFormatManager* formatManager, CTagTable& table);

    // The project made by the last Import (null when none stayed).
    IGTProject* GetProject() const { return m_project; }
    // The links of the last Import that could not be made (each is written to the log).
    int GetSkippedLinkCount() const { return m_skippedLinks; }
    // What the last Import passed over: the elements the workspace has no place for (kinds
    // and elements in all) and the values that did not read. The log names each kind with
    // its count and the first tasks or resources that held it, and each unread value with
    // its task or resource and what was done instead.
    int GetLeftOutKindCount() const { return static_cast<int>(m_leftOut.size()); }
    long long GetLeftOutElementCount() const;
    long long GetUnreadValueCount() const { return m_unreadValues; }

    // --- handlers ---
    void OnTaskStart(CNewXmlArch& archive, const char16_t* name) override;
    void OnTaskEnd(CNewXmlArch& archive, const char16_t* name) override;
    void OnTimephasedDataStart(CNewXmlArch& archive, const char16_t* name) override;
    void OnTimephasedDataEnd(CNewXmlArch& archive, const char16_t* name) override;
    void OnPredecessorLinkStart(CNewXmlArch& archive, const char16_t* name) override;
    void OnPredecessorLinkEnd(CNewXmlArch& archive, const char16_t* name) override;
    void OnResourceStart(CNewXmlArch& archive, const char16_t* name) override;
    void OnResourceEnd(CNewXmlArch& archive, const char16_t* name) override;
    void OnAssignmentStart(CNewXmlArch& archive, const char16_t* name) override;
    void OnAssignmentEnd(CNewXmlArch& archive, const char16_t* name) override;
    void OnBaselineStart(CNewXmlArch& archive, const char16_t* name) override;
    void OnBaselineEnd(CNewXmlArch& archive, const char16_t* name) override;
    void OnProjectValue(CNewXmlArch& archive, int valueId) override;
    void OnCalendarStart(CNewXmlArch& archive, const char16_t* name) override;
    void OnCalendarEnd(CNewXmlArch& archive, const char16_t* name) override;
    void OnWeekDayStart(CNewXmlArch& archive, const char16_t* name) override;
    void OnWeekDayEnd(CNewXmlArch& archive, const char16_t* name) override;
    void OnWorkingTimeStart(CNewXmlArch& archive, const char16_t* name) override;
    void OnWorkingTimeEnd(CNewXmlArch& archive, const char16_t* name) override;

private:
    struct LinkRecord {
        int predecessorUID = 0;
        IGTTask* successor = nullptr;
        double lag = 0.0; // LinkLag: tenths of a minute, or a percentage with format 19
        int lagFormat = 7;
        int type = 2;     // the model's link type
    };
    struct LeftOutKind {
        long long count = 0;
        std::vector<std::u16string> owners; // the first few, each once
        bool moreOwners = false;            // others held it, too
        std::u16string label;               // in place of the element's path, where it says more
    };
    struct UnreadValue {
        std::u16string element;
        std::u16string text;
        std::u16string instead; // what was done in its place
    };
    struct WorkingTime {
        double from = 0.0;
        double to = 0.0;
    };
    struct WeekDayRecord {
        int dayType = 0;
        double fromDate = 0.0;
        double toDate = 0.0;
        bool working = false;
        std::vector<WorkingTime> workingTimes;
    };

    void BeginImport();
    void FinishImport(CNewXmlArch& archive);
    void ReleaseTables();
    void SkipLink(CNewXmlArch& archive, const LinkRecord& record, const char16_t* why);
    // Refuses a document whose outermost element is not MS Project's Project.
    void RefuseForeignRoot(CNewXmlArch& archive);
    IGTProject* EnsureProject();
    // Logs text as an error and stops the parse: the import is then refused.
    void Refuse(CNewXmlArch& archive, const std::u16string& text);

    // Reads the cell of name into holder (unset when the cell is missing, empty or does not
    // parse); with clear the cell is emptied after. A value that does not parse is noted for
    // the log of the element being read.
    template <typename Holder>
    void ReadValue(CNewXmlArch& archive, const char16_t* name, Holder& holder, bool clear = false);
    // Once an owner element (task, resource, assignment, calendar; the project at the end)
    // is read: what the archive passed over inside it and its unread values go to the log
    // under its name.
    void NoteLeftOut(CNewXmlArch& archive, std::u16string_view ownerKind, const std::u16string& owner);
    void LogLeftOut(CNewXmlArch& archive);
    // The archive's passed-over elements alone, counted under the owner.
    static void CountLeftOut(LeftOutKind& leftOut, long long count, const std::u16string* owner);
    void NoteSplits(const std::u16string& task);
    // Whether passing over the element ("Parent/Name", with its text) loses nothing of the
    // plan: a value the workspace computes itself, or a setting at MS Project's default.
    bool NothingLost(CNewXmlArch& archive, std::string_view key, std::string_view text, bool hasChildren) const;
    void NoteSkipped(CNewXmlArch& archive, std::u16string_view ownerKind, const std::u16string& owner);
    // What was done in place of the unread value of element.
    void SetUnreadInstead(std::u16string_view element, std::u16string_view instead);
    // The bodies of the end handlers; owner: the name the log gives the element.
    void ReadTask(CNewXmlArch& archive, std::u16string& owner);
    void ReadResource(CNewXmlArch& archive, std::u16string& owner);
    void ReadAssignment(CNewXmlArch& archive, std::u16string& owner);
    static void ClearCells(CNewXmlArch& archive, std::initializer_list<const char16_t*> names);
    // A task's note: its CDATA joined with any text around it, or the plain text alone.
    static std::optional<std::u16string> ReadNote(CNewXmlArch& archive);

    // parentLevel: the tree level of the parent found (-1 for the project's summary).
    bool FindParentByOutlineNumber(const std::u16string& number, IGTTask*& parent, int& position,
                                   int& parentLevel) const;
    // The level is known where the parent was chosen: asking the tree would walk every
    // ancestor, quadratic in a deep file.
    void RecordLevel(IGTTask& task, int level);
    void ApplyCalendar(IGTCalendarMS& calendar);
    int HoursPerDay() const;
    int HoursPerWeek() const;
    int DaysPerMonth() const;

    CQNKernel* m_kernel = nullptr;               // borrowed during Import
    INBFormatManager* m_format = nullptr;        // borrowed during Import, may be null
    IGTProjectManager* m_projects = nullptr;
    IGTResourceManager* m_resources = nullptr;
    IGTAssignmentManager* m_assignments = nullptr;
    IGTCalendarManagerMS* m_calendars = nullptr;
    IGTLinkManager* m_links = nullptr;

    IGTProject* m_project = nullptr;
    bool m_workspaceWasEmpty = true;
    std::vector<IGTTask*> m_levels; // the last task made at each tree level
    CPropDouble m_baseCost;
    bool m_hasTimephased = false;
    // The assignment being read: whether its work has started, then stopped, and the splits
    // (work resuming after a period without any) seen so far.
    bool m_inAssignment = false;
    bool m_workStarted = false;
    bool m_workStopped = false;
    long long m_splits = 0;

    std::unordered_map<int, IGTTask*> m_tasks;
    std::unordered_map<int, IGTResource*> m_resourceMap;
    std::unordered_map<int, IGTCalendarMS*> m_calendarMap;
    std::vector<LinkRecord> m_linkRecords;
    std::vector<LinkRecord> m_taskLinks; // of the task being read; kept when the task is made

    // Calendar references to a calendar the file has not yet given (MS Project writes a
    // resource's calendar before the base calendar it inherits from): made when it comes,
    // logged by resource when it never does.
    struct PendingBase {
        IGTCalendarMS* calendar = nullptr;
        int baseUID = 0;
    };
    struct PendingCalendar {
        IGTResource* resource = nullptr;
        int calendarUID = 0;
    };
    std::vector<PendingBase> m_pendingBases;
    std::vector<PendingCalendar> m_pendingCalendars;
    void ResolvePending(int uid, IGTCalendarMS& calendar);
    void LogUnresolvedCalendars();

    std::vector<WorkingTime> m_workingTimes;
    std::vector<WeekDayRecord> m_weekDays;
    int m_projectCalendarUID = -1;
    long long m_exceptedDays = 0;
    bool m_refused = false;
    int m_skippedLinks = 0;
    std::map<std::string, LeftOutKind> m_leftOut; // by "Parent/Name"
    std::vector<UnreadValue> m_unread;            // of the owner element being read
    long long m_unreadValues = 0;

    // Currency settings are applied only once the file was read whole.
    std::optional<int> m_currencyDigits;
    std::optional<std::u16string> m_currencySymbol;
    std::optional<int> m_costFormat;
};
