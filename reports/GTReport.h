#pragma once
// The report interface and the base of every report. A report is made once by the report
// factory (which sets its manager and its three texts) and reused for every run, so its
// parameter choices persist while the workspace is open.
//
// Run: the current writer of the manager gets the file name
//   <report folder> / <short name>_<UTC YYYYMMDDhhmmss>   (the writer adds its extension),
// the store is cleared and titled, the header (name, parameter table) and the body
// (Generate) are added, the store writes through the writer, and the written file goes to
// the manager's opener. A write that fails opens nothing and answers false; a written file
// answers true whether or not a program could show it (WasLastShown).

#include "reports/GTRParam.h"

#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CQNKernel;

namespace qn {

class CGTReportManager;
class IGTRParamManager;
class IGTRParamDatePeriod;
class INBROutput;
class INBRReportStoreManager;

// The sixteen reports, numbered once: the factory makes a report by its number and the
// Reports dialog keeps the chosen one by it. Report 1 belongs to no group.
enum EGTReportId : int {
    GTReportTest = 1,
    GTReportTaskAll = 2,
    GTReportTaskAllPeriod = 3,
    GTReportTaskBegin = 4,
    GTReportTaskBeginPeriod = 5,
    GTReportTaskEnd = 6,
    GTReportTaskEndPeriod = 7,
    GTReportTaskProcess = 8,
    GTReportTaskProcessPeriod = 9,
    GTReportTaskFirstLevel = 10,
    GTReportWhoDoesWork = 11,
    GTReportCostPeriod = 12,
    GTReportOverviewPrj = 13,
    GTReportWhoDoesWhatThen = 14,
    GTReportResCostPeriod = 15,
    GTReportResOverload = 16,
};

class IGTReport {
public:
    virtual ~IGTReport() = default;
    // An EGTReportId.
    virtual int GetId() const = 0;
    virtual std::u16string GetName() const = 0;
    virtual std::u16string GetShortName() const = 0;
    virtual std::u16string GetDescription() const = 0;
    virtual int GetBitmapId() const = 0;
    // Made and filled on first use.
    virtual IGTRParamManager* GetParamManager() = 0;
    virtual bool Run() = 0;
    virtual int GetShortNameKey() const = 0;
    virtual int GetNameKey() const = 0;
    virtual int GetDescriptionKey() const = 0;
    // Adds the body to the store's root.
    virtual void Generate(INBRReportStoreManager& store) = 0;
    // Parameter kinds in the order of the wizard's pages.
    virtual std::vector<int> GetParamKinds() const = 0;
    virtual ReportColumnSetup GetColumnSetup() const = 0;
    // Called once by the factory after the texts are set.
    virtual void OnCreated() = 0;
};

class CGTReport : public IGTReport {
public:
    CGTReport();
    ~CGTReport() override;
    CGTReport(const CGTReport&) = delete;
    CGTReport& operator=(const CGTReport&) = delete;

    std::u16string GetName() const override { return m_name; }
    std::u16string GetShortName() const override { return m_shortName; }
    std::u16string GetDescription() const override { return m_description; }
    IGTRParamManager* GetParamManager() override;
    bool Run() override;
    void OnCreated() override {}

    void SetManager(CGTReportManager* manager) { m_manager = manager; }
    CGTReportManager* GetManager() const { return m_manager; }
    void SetShortName(std::u16string text) { m_shortName = std::move(text); }
    void SetName(std::u16string text) { m_name = std::move(text); }
    void SetDescription(std::u16string text) { m_description = std::move(text); }

    // Fills the store and writes it through the writer; the file name is made from the
    // manager's folder, the short name and the moment now (UTC). False when the file could
    // not be written.
    bool WriteReport(INBROutput& writer, std::time_t now = std::time(nullptr));
    // Why the last run wrote no file (the writer's message); empty after a written one.
    const std::string& GetLastError() const { return m_lastError; }
    // The file the last run wrote (empty when none), and whether the opener took it to show.
    const std::filesystem::path& GetLastWrittenPath() const { return m_lastWritten; }
    bool WasLastShown() const { return m_lastShown; }
    // The file name without extension that WriteReport hands the writer.
    std::filesystem::path MakeFileName(std::time_t now) const;
    // The short name as a file name: no path separators, no "..".
    static std::u16string SafeFileStem(std::u16string_view shortName);
    // "_" + the UTC time as YYYYMMDDhhmmss.
    static std::u16string TimeStamp(std::time_t now);

    void AddReportHeader(INBRReportStoreManager& store);

    INBRReportStoreManager* GetReportStore() const;
    CQNKernel* GetKernel() const;
    IGTRParamDatePeriod* GetDatePeriodParam();
    // The parameter of the kind, cast to its interface, or null.
    template <class T>
    T* FindParam(int kind)
    {
        IGTRParamManager* params = GetParamManager();
        return params ? dynamic_cast<T*>(FindParamIn(*params, kind)) : nullptr;
    }

private:
    static IGTRParam* FindParamIn(IGTRParamManager& params, int kind);

    CGTReportManager* m_manager = nullptr; // borrowed
    std::u16string m_shortName;
    std::u16string m_name;
    std::u16string m_description;
    std::unique_ptr<IGTRParamManager> m_params;
    std::string m_lastError;
    std::filesystem::path m_lastWritten;
    bool m_lastShown = false;
};

} // namespace qn
