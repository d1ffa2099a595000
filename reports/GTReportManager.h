#pragma once
// The workspace's entry point of the report side. The caller (the workspace document)
// makes it with what every report needs from outside:
//   the kernel the reports read, the report folder (the user's choice; a documents folder or
//   home by default, never the filesystem root), the opener the written files go to, the
//   string decoder of the interface texts, and optionally the resource source;
// then SetFormatManager, InitGroups, RegisterOutput for kinds 1 HTML, 2 Excel, 3 RTF (the
// writers stay the caller's: CGTReportOutputs holds one of each) and SetOutputKind(1).
// The manager owns the report factory (every report lives as long as the manager), the
// report store and the parameter factory.

#include "reports/GTReport.h"
#include "reports/GTReportGroup.h"
#include "reports/NBROutputRTF.h"

#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CQNKernel;
class INBFormatManager;
class INBStringResDecoder;

namespace qn {

class CGTReportFactory;
class CGTRParamFactory;
class IGTReport;
class IGTRResourceSource;
class INBROutput;
class INBRReportStoreManager;
class INBRShellOpener;

class IGTReportManager {
public:
    virtual ~IGTReportManager() = default;
    virtual INBFormatManager* GetFormatManager() const = 0;
    virtual void SetFormatManager(INBFormatManager* formatManager) = 0;
    // Kind 0 is ignored; a later writer replaces an earlier one of the kind.
    virtual void RegisterOutput(int kind, INBROutput* writer) = 0;
    virtual void SetOutputKind(int kind) = 0;
    // The writer of the current kind, or null.
    virtual INBROutput* GetOutput() const = 0;
    virtual const INBStringResDecoder* GetStringDecoder() const = 0;
    virtual void SetStringDecoder(const INBStringResDecoder* decoder) = 0;
    // Null for an id outside 1..16.
    virtual IGTReport* GetReport(int id) = 0;
    virtual IGTReportGroup* GetGroup(int i) const = 0;
    virtual int GetGroupCount() const = 0;
    virtual CQNKernel* GetKernel() const = 0;
    virtual void SetReportFolder(std::u16string folder) = 0;
};

class CGTReportManager final : public IGTReportManager {
public:
    CGTReportManager(CQNKernel* kernel, std::u16string reportFolder, INBRShellOpener* opener,
                     const INBStringResDecoder* decoder, const IGTRResourceSource* resources = nullptr);
    ~CGTReportManager() override;
    CGTReportManager(const CGTReportManager&) = delete;
    CGTReportManager& operator=(const CGTReportManager&) = delete;

    INBFormatManager* GetFormatManager() const override { return m_formatManager; }
    void SetFormatManager(INBFormatManager* formatManager) override { m_formatManager = formatManager; }
    void RegisterOutput(int kind, INBROutput* writer) override;
    void SetOutputKind(int kind) override { m_outputKind = kind; }
    INBROutput* GetOutput() const override;
    const INBStringResDecoder* GetStringDecoder() const override { return m_decoder; }
    void SetStringDecoder(const INBStringResDecoder* decoder) override { m_decoder = decoder; }
    IGTReport* GetReport(int id) override;
    IGTReportGroup* GetGroup(int i) const override;
    int GetGroupCount() const override { return static_cast<int>(m_groups.size()); }
    CQNKernel* GetKernel() const override { return m_kernel; }
    void SetReportFolder(std::u16string folder) override { m_reportFolder = std::move(folder); }

    int GetOutputKind() const { return m_outputKind; }
    // Made on first use with the format manager of that moment.
    INBRReportStoreManager* GetReportStore();
    // Made on first use with the kernel and the string decoder of that moment.
    CGTRParamFactory* GetParamFactory();
    CGTReportFactory* GetReportFactory();
    std::u16string GetReportFolder() const { return m_reportFolder; }
    INBRShellOpener* GetShellOpener() const { return m_opener; }
    const IGTRResourceSource* GetResourceSource() const { return m_resources; }
    // The screen's horizontal dots per inch (the application hands in its screen's; 96 where
    // there is none); it sizes the columns of the cash-flow-on-tasks report.
    void SetScreenDpi(int dpi) { m_screenDpi = dpi > 0 ? dpi : 96; }
    int GetScreenDpi() const { return m_screenDpi; }
    // The four groups of the Reports dialog; report 1 belongs to none.
    void InitGroups();
    // The moment a run stamps its file with; the system time unless set (a null clock restores
    // it). Two runs within one second of the clock write over each other's file.
    using Clock = std::function<std::time_t()>;
    void SetClock(Clock clock) { m_clock = std::move(clock); }
    std::time_t Now() const { return m_clock ? m_clock() : std::time(nullptr); }

private:
    void AddGroup(int nameKey, int bitmapId, std::initializer_list<EGTReportId> reportIds);

    std::vector<std::unique_ptr<IGTReportGroup>> m_groups;
    std::map<int, INBROutput*> m_writers; // borrowed: the caller owns the writers
    int m_outputKind = 0;
    std::unique_ptr<INBRReportStoreManager> m_store;
    INBFormatManager* m_formatManager = nullptr; // borrowed
    std::unique_ptr<CGTRParamFactory> m_paramFactory;
    std::unique_ptr<CGTReportFactory> m_reportFactory;
    const INBStringResDecoder* m_decoder;     // borrowed
    CQNKernel* m_kernel;                       // borrowed
    std::u16string m_reportFolder;
    INBRShellOpener* m_opener;                 // borrowed, may be null
    const IGTRResourceSource* m_resources;     // borrowed, may be null
    int m_screenDpi = 96;
    Clock m_clock;
};

// The three report writers a workspace keeps, registered under their output kinds.
class CGTReportOutputs {
public:
    CGTReportOutputs();
    ~CGTReportOutputs();
    // RegisterOutput 1 HTML, 2 Excel, 3 RTF, then the current kind 1.
    void RegisterWith(IGTReportManager& manager);
    INBROutput& Get(int kind);
    // The RTF writer's paper from now on.
    void SetRtfPaper(CNBROutputRTF::Paper paper);

private:
    std::unique_ptr<INBROutput> m_html;
    std::unique_ptr<INBROutput> m_excel;
    std::unique_ptr<CNBROutputRTF> m_rtf;
};

} // namespace qn
