#pragma once
// MS Project XML export: one Project element with the workspace's calendars, the tasks of one
// project or of all projects, every resource and every assignment.
//
// ExportMSProjectXmlFile is the entry point: the document's export command fills the options
// (from its export dialog) and calls it; the archive writes a temporary file beside the target
// that replaces it only when every byte was written, and an error log beside it on failure.
//
// Numbering: tasks are numbered 1, 2, ... in tree order (depth-first, every project's tree in
// project order when all are exported, each summary task first); a task reached through two
// tree items is written under both numbers. Task UIDs are those numbers; assignment UIDs are
// kernel object ids, and tasks (not phases) without an assignment get one with a UID counted on from the
// largest written, in task order, so the same workspace gives the same bytes every time.

#include "kernel/QNResult.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CNewXmlArch;
class CQNKernel;
class IGTProject;
class IGTTask;
class IGTTreeItem;
class IGTTreeItemManager;
class IGTAssignment;
class INBFormatManager;

// What to export: every project (projectId 0) or the one with that kernel object id.
struct MSProjectXmlExportOptions {
    std::int32_t projectId = 0;
    // Sub-projects' tasks are listed with their parent's (the tree's GetItems flag).
    bool includeSubprojects = false;
    // Handed to the archive; not written.
    std::u16string title;
};

// False without a kernel, when the workspace has no project, when the chosen project does not
// exist, or when the file could not be written. formatManager may be null (currency values
// then take their defaults).
// A failure to write names the file and the system's reason.
qn::Result<void> ExportMSProjectXmlFile(const std::u16string& fileName, CQNKernel* kernel,
                                        const INBFormatManager* formatManager,
                                        const MSProjectXmlExportOptions& options = {});

// The driver of one export (and, later, of the import).
class CMSProjectXmlArch {
public:
    CMSProjectXmlArch();
    ~CMSProjectXmlArch();

    void SetTitle(const std::u16string& title) { m_title = title; }
    void SetIncludeSubprojects(bool include) { m_includeSubprojects = include; }
    // An empty name logs beside the written file.
    void SetLogName(const std::u16string& name) { m_logName = name; }
    void SetLogFlag(bool flag) { m_logFlag = flag; }

    // project null: all projects (with exactly one, that one without its summary task).
    // Answers whether the file was written whole.
    bool Export(CQNKernel* kernel, IGTProject* project, const INBFormatManager* formatManager,
                const std::u16string& fileName);

    // The error text and log of the last run.
    int GetError() const { return m_error; }
    const std::u16string& GetErrorText() const { return m_errorText; }
    // Why the last export's file could not be written (code 0 when it was).
    const qn::Error& GetSaveError() const { return m_saveError; }
    const std::u16string& GetLogPath() const { return m_logPath; }

    // Model link type (0 SS, 1 SF, 2 FS, 3 FF) to MS Project's (3, 2, 1, 0).
    static int LinkTypeToXml(int modelType);

private:
    struct Item {
        IGTTreeItem* item;
        int projectIndex; // -1 when one project is exported
        bool summary;     // the project's summary task
    };
    void CollectItems();
    void WriteDocument(CNewXmlArch& arch);
    void WriteCalendars(CNewXmlArch& arch);
    void WriteTasks(CNewXmlArch& arch);
    void WriteTask(CNewXmlArch& arch, const Item& entry, int number, const std::u16string& outline);
    // Working days (24 h each) the task's early dates may slip before a successor's move;
    // infinite without successors.
    double FreeSlackOf(IGTTask& task) const;
    void WriteResources(CNewXmlArch& arch);
    void WriteAssignments(CNewXmlArch& arch);
    // assignment null: the task has none; it is written with no resource at full use.
    void WriteAssignment(CNewXmlArch& arch, IGTAssignment* assignment, IGTTask& task, int taskNumber,
                         std::int32_t uid);

    std::u16string m_logName;
    bool m_logFlag = true;
    std::u16string m_title;
    bool m_includeSubprojects = false;

    CQNKernel* m_kernel = nullptr;               // borrowed during Export
    IGTProject* m_project = nullptr;             // exported project, or null for all
    IGTProject* m_textProject = nullptr;         // whose name, company, author are written
    const INBFormatManager* m_format = nullptr;  // may be null
    std::u16string m_fileName;

    std::vector<Item> m_items;                             // in writing order, numbers from 1
    std::map<std::int32_t, std::vector<int>> m_taskNumbers; // task id -> its numbers
    std::vector<IGTTask*> m_writtenTasks;                   // first-number order, each once
    std::int32_t m_nextNullUID = 0;                         // the last UID given out

    int m_error = 0;
    std::u16string m_errorText;
    qn::Error m_saveError{0, {}};
    std::u16string m_logPath;
};
