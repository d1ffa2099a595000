// Reports 12 (cash flow on tasks), 14 (who does what when) and 15 (cash flow on resources) by
// week over a year: 10,000 tasks (100 phases of 99) spread over the year, 500 workers, each
// task assigned to one worker full time. The resource source answers from the model's
// resource and assignment managers.

#include "controls/format/NBFormatManager.h"
#include "controls/format/NBStringResDecoder.h"
#include "kernel/QNStateUndoManager.h"
#include "kernel/QNUpdateBracket.h"
#include "model/GTAssignmentManager.h"
#include "model/GTModelKernel.h"
#include "model/GTProjectManager.h"
#include "model/GTResourceManager.h"
#include "model/GTTask.h"
#include "model/GTTreeItem.h"
#include "model/GTTreeItemManager.h"
#include "reports/GTRParamManager.h"
#include "reports/GTRResourceSource.h"
#include "reports/GTReport.h"
#include "reports/GTReportManager.h"
#include "reports/NBRShellOpener.h"
#include "reports/NBReportStoreManager.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr double kSunday = 46026.0; // 2026-01-04

template <class T>
T* Manager(CQNKernel& kernel, nb_ClassID id)
{
    return dynamic_cast<T*>(kernel.GetObjectManager()->GetManagerObject(id));
}

struct NoOpener final : qn::INBRShellOpener {
    bool OpenFile(const std::filesystem::path&, qn::ENBRShellVerb) override { return true; }
};

// Resources and assignments straight from the model's managers, through their indexes.
class ModelSource final : public qn::IGTRResourceSource {
public:
    explicit ModelSource(CQNKernel& kernel)
        : m_resources(Manager<CGTResourceManager>(kernel, kGTClassResourceManager)),
          m_assignments(Manager<CGTAssignmentManager>(kernel, kGTClassAssignmentManager)), m_kernel(kernel)
    {
    }
    std::optional<std::u16string> FindResourceName(std::int32_t id) const override
    {
        const CGTResource* r = Find(id);
        return r ? std::optional<std::u16string>(r->GetName()) : std::nullopt;
    }
    std::vector<std::u16string> GetAssignedResourceNames(const IGTTask&) const override { return {}; }
    std::vector<qn::GTRResource> GetResources() const override
    {
        std::vector<qn::GTRResource> out;
        for (std::size_t i = 0; i < m_resources->GetResourceCount(); ++i) {
            const CGTResource* r = m_resources->GetResourceAt(i);
            out.push_back({r->GetID(), r->GetName(), r->IsWorker() ? 1 : 0});
        }
        return out;
    }
    std::vector<qn::GTRAssignment> GetAssignmentsOfResource(std::int32_t id) const override
    {
        std::vector<qn::GTRAssignment> out;
        if (const CGTResource* r = Find(id))
            for (const CGTAssignment* a : m_assignments->AssignmentsOfResource(r))
                out.push_back({id, a->GetTask(), a->GetUse()});
        return out;
    }
    std::vector<qn::GTRAssignment> GetAssignmentsOfProject(IGTProject& project, bool inserted) const override
    {
        std::vector<qn::GTRAssignment> out;
        for (const CGTAssignment* a : m_assignments->AssignmentsOfProject(&project, inserted))
            if (const IGTResource* r = a->GetResource())
                out.push_back({r->GetID(), a->GetTask(), a->GetUse()});
        return out;
    }
    double GetWork(std::int32_t id, double from, double to, IGTProject* project) const override
    {
        const CGTResource* r = Find(id);
        return !r ? 0.0 : project ? r->GetWorkForTasks(from, to, project, false) : r->GetWork(from, to);
    }
    double GetCost(std::int32_t id, double from, double to, IGTProject* project) const override
    {
        const CGTResource* r = Find(id);
        return !r ? 0.0 : project ? r->GetCostForTasks(from, to, project, false) : r->GetCost(from, to);
    }
    double GetWorkForTask(std::int32_t id, double from, double to, IGTTask& task) const override
    {
        const CGTResource* r = Find(id);
        return r ? r->GetWorkForTask(from, to, &task) : 0.0;
    }
    double GetCostForTask(std::int32_t id, double from, double to, IGTTask& task) const override
    {
        const CGTResource* r = Find(id);
        return r ? r->GetCostForTask(from, to, &task) : 0.0;
    }
    bool IsOverloaded(std::int32_t id, double from, double to) const override
    {
        const CGTResource* r = Find(id);
        return r && r->IsOverloaded(from, to);
    }
    // Resource costs of the task, or of the tasks below a phase.
    double GetTaskCostInPeriod(IGTTask& task, double from, double to, bool base) const override
    {
        if (base)
            return 0.0;
        auto amount = [&](IGTTask* t) {
            double sum = 0.0;
            for (const CGTAssignment* a : m_assignments->AssignmentsOfTask(static_cast<CGTTask*>(t)))
                sum += m_assignments->GetCostInPeriod(a, from, to);
            return sum;
        };
        if (!task.IsPhase())
            return amount(&task);
        IGTTreeItem* item = task.GetTreeItem();
        double sum = 0.0;
        for (IteratorT<IGTTreeItem> it = item->GetTreeItemManager()->GetItems(item, true); !it.IsEnd(); it.Next())
            if (IGTTask* t = it.GetCurrent()->GetTask(); t && !t->IsPhase())
                sum += amount(t);
        return sum;
    }

private:
    const CGTResource* Find(std::int32_t id) const
    {
        return dynamic_cast<const CGTResource*>(m_kernel.GetObjectManager()->FindObject(id));
    }
    CGTResourceManager* m_resources;
    CGTAssignmentManager* m_assignments;
    CQNKernel& m_kernel;
};

struct Workspace {
    CQNStateUndoManager undo;
    std::unique_ptr<CQNKernel> kernel = CreateProjectKernel(&undo);
    CNBFormatManager formats;
    CNBStringResDecoder decoder;
    NoOpener opener;
    std::unique_ptr<ModelSource> source;
    std::unique_ptr<qn::CGTReportManager> manager;

    Workspace()
    {
        auto* resources = Manager<CGTResourceManager>(*kernel, kGTClassResourceManager);
        auto* assignments = Manager<CGTAssignmentManager>(*kernel, kGTClassAssignmentManager);
        CGTProject* project = Manager<CGTProjectManager>(*kernel, kGTClassProjectManager)->CreateProject();
        std::vector<CGTResource*> workers;
        {
            CQNUpdateBracket<CQNKernel> update(*kernel);
            for (int r = 0; r < 500; ++r) {
                CGTResource* worker = resources->CreateResource(GTResourceWorker, true);
                worker->SetStandardCost(10.0 + r % 7);
                workers.push_back(worker);
            }
            int n = 0;
            for (int p = 0; p < 100; ++p) {
                IGTTask* phase = project->GetSummary()->InsertChild(-1);
                for (int t = 0; t < 99; ++t, ++n) {
                    auto* task = static_cast<CGTTask*>(phase->InsertChild(-1));
                    task->SetStart(kSunday + 1 + (n * 7) % 360);
                    task->SetDurationInUnit(3, 2);
                    assignments->CreateAssignment(workers[static_cast<size_t>(n % 500)], task, 100);
                }
            }
        }
        undo.ClearAll();
        source = std::make_unique<ModelSource>(*kernel);
        manager = std::make_unique<qn::CGTReportManager>(kernel.get(), u"", &opener, &decoder, source.get());
        manager->SetFormatManager(&formats);
        for (int id : {12, 14, 15}) {
            qn::IGTReport& report = *manager->GetReport(id);
            auto find = [&](int kind) { return report.GetParamManager()->Find(kind); };
            dynamic_cast<qn::IGTRParamProjects*>(find(qn::kGTRParamProjects))->Add(project->GetID());
            auto* period = dynamic_cast<qn::IGTRParamDatePeriod*>(find(qn::kGTRParamDatePeriod));
            period->SetStart(kSunday);
            period->SetFinish(kSunday + 363);
            dynamic_cast<qn::IGTRParamTimeInterval*>(find(qn::kGTRParamTimeInterval))->SetInterval(1);
            if (auto* level = dynamic_cast<qn::IGTRParamLevelTasks*>(find(qn::kGTRParamLevelTasks)))
                level->SetLevel(4);
        }
    }
    ~Workspace() { manager.reset(); }
};

Workspace& Shared()
{
    static Workspace workspace;
    return workspace;
}

void BM_ResourceReportByWeek(benchmark::State& state)
{
    Workspace& w = Shared();
    const int id = static_cast<int>(state.range(0));
    qn::IGTReport& report = *w.manager->GetReport(id);
    qn::INBRReportStoreManager& store = *w.manager->GetReportStore();
    for (auto _ : state) {
        store.Clear();
        report.Generate(store);
    }
    state.SetLabel("report " + std::to_string(id));
}
BENCHMARK(BM_ResourceReportByWeek)->Arg(12)->Arg(14)->Arg(15)->Unit(benchmark::kMillisecond);

} // namespace
