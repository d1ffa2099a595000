/*
 * Runs the real report manager over a test model, while every resource answer comes from plain
 * containers that a test fills. A test enters spans and daily rates in m_resources, picks projects
 * through Report, then generates or runs the report. The double reads its containers at each
 * query, so data may be added after construction but must be there before the report is generated.
 * Nothing is derived from one container to another: names, assignments, loads, overloads and task
 * costs are entered separately, and a query sees just what was entered for it.
 */
#pragma once
// A workspace kernel with a report manager over it: the HTML, Excel and RTF writers
// registered, a recording opener, the default interface texts, a resource double and a
// per-test report folder.

#include "format/NBStringResDecoder.h"
#include "kernel/QNText.h"
#include "reports/GTReport.h"
#include "reports/GTReportManager.h"
#include "reports/GTRParamManager.h"
#include "reports/GTRResourceSource.h"
#include "tests/model/ModelKernel.h"
#include "tests/reports/ReportFixture.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace qn::test {

// Resources by id and the names assigned to each task; for the resource reports, resources in
// list order and assignments whose work and cost run at an even rate per calendar day between
// two dates, a worker's load periods as given, and cash flow of a task at an even rate.
class FakeResourceSource final : public IGTRResourceSource {
public:
    // The list queries copy the resource, task and use; the sums read the span and the rates. So
    // use never scales the work: a half-time assignment still yields whatever workPerDay says.
    struct Assignment {
        std::int32_t resource;
        IGTTask* task;
        double use;
        double from, to;   // the span the work falls into
        double workPerDay; // days of work per calendar day
        double costPerDay;
        IGTProject* project; // the project whose tasks it is on
    };
    struct TaskCost {
        double from, to;
        double costPerDay, basePerDay;
    };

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
    std::vector<GTRResource> GetResources() const override { return resources; }
    std::vector<GTRAssignment> GetAssignmentsOfResource(std::int32_t resource) const override
    {
        std::vector<GTRAssignment> out;
        for (const Assignment& a : assignments)
            if (a.resource == resource)
                out.push_back({a.resource, a.task, a.use});
        return out;
    }
    // The flag is ignored. Projects are matched by address, so the stored pointer must come from
    // the same model as the argument.
    std::vector<GTRAssignment> GetAssignmentsOfProject(IGTProject& project, bool) const override
    {
        std::vector<GTRAssignment> out;
        for (const Assignment& a : assignments)
            if (a.project == &project)
                out.push_back({a.resource, a.task, a.use});
        return out;
    }
    double GetWork(std::int32_t resource, double from, double to, IGTProject* project) const override
    {
        return Sum(resource, from, to, project, nullptr, &Assignment::workPerDay);
    }
    double GetCost(std::int32_t resource, double from, double to, IGTProject* project) const override
    {
        return Sum(resource, from, to, project, nullptr, &Assignment::costPerDay);
    }
    double GetWorkForTask(std::int32_t resource, double from, double to, IGTTask& task) const override
    {
        return Sum(resource, from, to, nullptr, &task, &Assignment::workPerDay);
    }
    double GetCostForTask(std::int32_t resource, double from, double to, IGTTask& task) const override
    {
        return Sum(resource, from, to, nullptr, &task, &Assignment::costPerDay);
    }
    bool IsOverloaded(std::int32_t resource, double from, double to) const override
    {
        // Both comparisons are strict, so a window that merely touches the asked span does not
        // count: a window from day 2 to 3 overloads days 0 to 7 but not days 3 to 7.
        for (const auto& [r, window] : overloads)
            if (r == resource && window.first < to && window.second > from)
                return true;
        return false;
    }
    bool GetLoadPeriods(std::int32_t resource, std::vector<GTRLoadPeriod>& periods) const override
    {
        periods.clear();
        const auto it = loads.find(resource);
        if (it == loads.end())
            return false;
        periods = it->second;
        // The periods are handed out even when the answer is false; true means that at least one
        // of them exceeds one unit. The tolerance keeps a full load with rounding noise from
        // counting as an overload.
        for (const GTRLoadPeriod& p : periods)
            if (p.units - 1.0 > 1e-6)
                return true;
        return false;
    }
    double GetTaskCostInPeriod(IGTTask& task, double from, double to, bool base) const override
    {
        // A task without an entry costs nothing. Costs are not rolled up from subtasks, so a
        // summary task needs an entry of its own.
        const auto it = taskCosts.find(&task);
        if (it == taskCosts.end())
            return 0.0;
        const TaskCost& c = it->second;
        return Overlap(from, to, c.from, c.to) * (base ? c.basePerDay : c.costPerDay);
    }

    static double Overlap(double a, double b, double c, double d)
    {
        // Length shared by the spans a to b and c to d. For 0 to 7 against 1 to 6 it is 6 - 1 = 5;
        // disjoint spans give a negative difference, which is raised to 0.
        return std::max(0.0, std::min(b, d) - std::max(a, c));
    }

    std::map<std::int32_t, std::u16string> names;
    std::map<const IGTTask*, std::vector<std::u16string>> assigned;
    std::vector<GTRResource> resources;
    std::vector<Assignment> assignments;
    std::vector<std::pair<std::int32_t, std::pair<double, double>>> overloads;
    std::map<std::int32_t, std::vector<GTRLoadPeriod>> loads;
    std::map<const IGTTask*, TaskCost> taskCosts;

private:
    // A null project or task lifts that filter. The member pointer picks the rate, so work and
    // cost share one loop: five shared days at 100 a day add 500.
    double Sum(std::int32_t resource, double from, double to, IGTProject* project, IGTTask* task,
               double Assignment::*rate) const
    {
        double sum = 0.0;
        for (const Assignment& a : assignments)
            if (a.resource == resource && (!project || a.project == project) && (!task || a.task == task))
                sum += Overlap(from, to, a.from, a.to) * (a.*rate);
        return sum;
    }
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
        // Null when Find returns null or a parameter of another type, so callers can probe for
        // parameters a report may lack.
        return dynamic_cast<T*>(report.GetParamManager()->Find(kind));
    }
    // The report with exactly these projects chosen.
    IGTReport& Report(int id, std::initializer_list<const CGTProject*> projects)
    {
        IGTReport& report = *m_manager.GetReport(id);
        auto* chosen = Param<IGTRParamProjects>(report, kGTRParamProjects);
        if (!chosen)
            return report;
        // The manager hands out the same report object on each request, so projects from an
        // earlier choice must go first.
        chosen->Clear();
        for (const CGTProject* project : projects)
            chosen->Add(project->GetID());
        return report;
    }

    std::vector<std::filesystem::path> WrittenFiles() const
    {
        std::vector<std::filesystem::path> files;
        // The iteration order is unspecified and subfolders are not entered, so callers should not
        // rely on positions.
        for (const auto& entry : std::filesystem::directory_iterator(m_dir.path()))
            files.push_back(entry.path());
        return files;
    }

    // The declaration order matters: m_manager is built from the kernel, folder, opener, decoder
    // and resource double, so it stands after them and is destroyed before them.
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
