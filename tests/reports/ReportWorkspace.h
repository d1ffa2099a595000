#pragma once
// A workspace kernel with a report manager over it: the HTML, Excel and RTF writers
// registered, a recording opener, the default interface texts, a resource double and a
// per-test report folder.

#include "controls/format/NBStringResDecoder.h"
#include "kernel/QNText.h"
#include "reports/GTReport.h"
#include "reports/GTReportManager.h"
#include "reports/GTRParamManager.h"
#include "reports/GTRResourceSource.h"
#include "tests/model/ModelKernel.h"
#include "tests/reports/ReportFixture.h"

#include <map>
#include <string>
#include <vector>

namespace qn::test {

// Resources by id and the names assigned to each task.
class FakeResourceSource final : public IGTRResourceSource {
public:
    std::optional<std::u16string> FindResourceName(std::int32_t id) const override
    {
        const auto it = names.find(id);
        return it == names.end() ? std::nullopt : std::optional<std::u16string>(it->second);
    }
    std::vector<std::u16string> GetAssignedResourceNames(const IGTTask& task) const override
    {
        const auto it = assigned.find(&task);
        return it == assigned.end() ? std::vector<std::u16string>() : it->second;
    }
    std::map<std::int32_t, std::u16string> names;
    std::map<const IGTTask*, std::vector<std::u16string>> assigned;
};

class ReportWorkspace : public ::testing::Test {
protected:
    ReportWorkspace()
        : m_formats(MakeTestFormatManager()),
          m_manager(model.kernel.get(), Utf8ToUtf16(m_dir.path().string()), &m_opener, &m_decoder, &m_resources)
    {
        m_manager.SetFormatManager(m_formats.get());
        m_manager.InitGroups();
        m_outputs.RegisterWith(m_manager);
    }

    CGTProject* AddProject(const char16_t* name)
    {
        CGTProject* project = model.projects().CreateProject();
        project->SetName(name);
        return project;
    }
    static CGTTask* Add(CGTTask* parent, const char16_t* name, double complete = 0.0)
    {
        CGTTask* task = ModelKernel::Add(parent, name);
        task->SetComplete(complete);
        return task;
    }

    template <class T>
    T* Param(IGTReport& report, int kind)
    {
        return dynamic_cast<T*>(report.GetParamManager()->Find(kind));
    }
    // The report with exactly these projects chosen.
    IGTReport& Report(int id, std::initializer_list<const CGTProject*> projects)
    {
        IGTReport& report = *m_manager.GetReport(id);
        auto* chosen = Param<IGTRParamProjects>(report, kGTRParamProjects);
        chosen->Clear();
        for (const CGTProject* project : projects)
            chosen->Add(project->GetID());
        return report;
    }

    std::vector<std::filesystem::path> WrittenFiles() const
    {
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(m_dir.path()))
            files.push_back(entry.path());
        return files;
    }

    ModelKernel model;
    TempDir m_dir;
    std::unique_ptr<INBFormatManager> m_formats;
    RecordingShellOpener m_opener;
    CNBStringResDecoder m_decoder;
    FakeResourceSource m_resources;
    CGTReportOutputs m_outputs;
    CGTReportManager m_manager;
};

} // namespace qn::test
