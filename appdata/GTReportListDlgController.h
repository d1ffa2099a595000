#pragma once
// The Reports dialog's controller and data (dialog id 10). The document hands in its report
// manager; the data then holds the manager's groups and reports as the dialog lists them. The
// view's "Generate..." saves the chosen report and output kind into the data and calls Apply,
// which runs the report wizard (id 11) over the report's parameters and, when it was
// finished, sets the output kind and runs the report. The dialog stays open afterwards.

#include "appdata/GTDialogControllers.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace qn {
class IGTReportManager;
}
class CGTReportWizardDlgController;

struct CGTReportObjectItem {
    std::u16string name;
    std::u16string description;
    int bitmapId = 0;
};

struct CGTReportObject : CGTReportObjectItem {
    int reportId = 0;
};

struct CGTReportObjectGroup : CGTReportObjectItem {
    std::vector<CGTReportObject> reports;
};

class CGTReportListDlgData : public CNBDlgData {
public:
    std::vector<CGTReportObjectGroup> groups;
    int chosenReportId = 0; // 0: none
    int outputKind = 1;     // 1 HTML, 2 Excel workbook, 3 RTF

    // The group at index, or for a report id the first entry with it; null when none.
    const CGTReportObjectItem* FindEntry(int reportId, int groupIndex) const;
};

class CGTReportListDlgController : public IGTReportListDlgController, public CValueStateListener {
public:
    // What the last Apply came to.
    // WrittenNotShown: the file is there, but no program took it to show.
    enum ERunResult { NotRun, Written, WrittenNotShown, Failed };

    std::unique_ptr<CNBDlgData> CreateData() override;
    void SetData(CGTDocument* document, qn::CGTReportManager* reports) override;
    // Rebuilds the groups from the manager; null empties them.
    void SetReportManager(qn::IGTReportManager* manager);
    // The wizard Apply runs; without one nothing runs.
    void SetWizard(CGTReportWizardDlgController* wizard) { m_wizard = wizard; }
    // Runs the wizard for the chosen report and, when it was finished, the report.
    void Apply() override;

    ERunResult GetLastRun() const { return m_lastRun; }
    // Where the reports go, for telling the user where a run failed.
    std::u16string GetReportFolder() const;
    // Why the last run failed, as the report said; may be empty.
    const std::string& GetLastError() const { return m_lastError; }
    // The file the last run wrote; empty when none.
    const std::filesystem::path& GetLastWrittenPath() const { return m_lastWritten; }
    CGTReportListDlgData* Data() const { return dynamic_cast<CGTReportListDlgData*>(GetDlgData()); }

private:
    qn::IGTReportManager* m_manager = nullptr;       // borrowed
    CGTReportWizardDlgController* m_wizard = nullptr; // borrowed
    ERunResult m_lastRun = NotRun;
    std::string m_lastError;
    std::filesystem::path m_lastWritten;
};
