#include "views/gantt/GTGanttViewManager.h"

#include "appdata/GTProjectData.h"
#include "appdata/GTTaskData.h"
#include "appdata/GTTimeScale.h"
#include "controls/grid/QNGridKernel.h"
#include "kernel/QNArch.h"
#include "kernel/QNAssert.h"
#include "kernel/QNDateTime.h"
#include "kernel/QNKernel.h"
#include "kernel/QNSerializationManager.h"
#include "kernel/QNStateUndoManager.h"
#include "kernel/QNUpdateBracket.h"
#include "model/GTClassID.h"
#include "model/GTDocument.h"
#include "model/GTProject.h"
#include "model/GTProjectManager.h"
#include "model/GTTask.h"
#include "model/GTTaskManager.h"
#include "views/drawings/NBDTaskDrawing.h"
#include "views/drawings/NBDrawKernel.h"
#include "views/drawings/NBGanttDrawManager.h"
#include "views/gantt/GTGanttController.h"
#include "views/gantt/GTGanttViewData.h"

#include <algorithm>
#include <memory>

namespace {

// The least a stored view takes: its project id, two empty object tables (version and
// count each) and a row state with no entries.
constexpr std::uint64_t kLeastViewBytes = 4 + 8 + 8 + 12;

// A bar stands at its task's dates on the project's time scale. One far beyond every date the
// scale can show (an offset near the largest double) is damage: it would carry the chart's
// range, and the time scale saved with it, past the dates a loaded time scale may hold.
bool BarsWithinTheDates(const CGTGanttController& controller)
{
    const CGTTimeScale* scale = controller.GetProjectTimeScale();
    const CNBGanttDrawManager* manager = controller.GetDrawManager();
    if (!scale || !manager)
        return true;
    // A span of the day numbers on either side: no bar of a plan comes near that.
    const double span = kQNMaxDayNumber - kQNMinDayNumber;
    const auto onTheScale = [&](double x) {
        const double date = scale->OffsetToDate(x);
        return date >= kQNMinDayNumber - span && date <= kQNMaxDayNumber + span; // false for none
    };
    for (std::size_t i = 0; i < manager->Count(); ++i)
        if (const auto* bar = dynamic_cast<const CNBDTaskDrawing*>(manager->At(i))) {
            const double left = bar->GetOrigin().x;
            if (!onTheScale(left) || !onTheScale(left + bar->GetSize().cx))
                return false;
        }
    return true;
}

template <class TManager>
TManager* ManagerOf(CGTDocument& document, nb_ClassID id)
{
    CQNKernel* kernel = document.GetKernel();
    auto* objects = kernel ? kernel->GetObjectManager() : nullptr;
    return objects ? dynamic_cast<TManager*>(objects->GetManagerObject(id)) : nullptr;
}

// The controller of a view data, which it tells when it goes.
class CGTViewDataController final : public CGTGanttController {
public:
    CGTViewDataController(CGTGanttViewData& owner, CGTDocument& document, CGTTaskDataManager& taskRows,
                          CGTProjectDataManager& projectRows)
        : CGTGanttController(&document, &taskRows, &projectRows), m_owner(owner)
    {
    }
    ~CGTViewDataController() override { m_owner.OnControllerGone(); }

private:
    CGTGanttViewData& m_owner;
};

} // namespace

CGTGanttViewManager::CGTGanttViewManager(CGTDocument& document, CGTTaskDataManager& taskRows,
                                         CGTProjectDataManager& projectRows)
    : CQNStateUndoObject(document.GetStateUndoManager()),
      m_document(document),
      m_taskRows(taskRows),
      m_projectRows(projectRows)
{
}

CGTGanttViewManager::~CGTGanttViewManager()
{
    for (CGTGanttViewData* view : m_made)
        view->ForgetManager();
}

CGTGanttViewData* CGTGanttViewManager::GetViewData(std::int32_t projectId) const
{
    const CGTGanttViewManagerProp* prop = ReadStateT<CGTGanttViewManagerProp>();
    CGTGanttViewData* const* view = prop ? prop->views.find(projectId) : nullptr;
    return view ? *view : nullptr;
}

CGTGanttViewData* CGTGanttViewManager::GetOrCreateViewData(std::int32_t projectId)
{
    if (CGTGanttViewData* view = GetViewData(projectId))
        return view;
    IGTProject* project = FindProject(projectId, false);
    if (!project || IsDeleted())
        return nullptr;
    CGTGanttViewData* view = MakeView(true, project);
    if (!view)
        return nullptr;
    GetStateT<CGTGanttViewManagerProp>()->views.insert_or_assign(projectId, view);
    // The project may hold tasks already (made in the same update, pasted, imported): the
    // rows come from the model, not from events the view did not hear.
    view->GetController()->RebuildAllItems();
    return view;
}

bool CGTGanttViewManager::RemoveViewData(std::int32_t projectId)
{
    CGTGanttViewData* view = GetViewData(projectId);
    if (!view)
        return false;
    view->MarkDeleted();
    GetStateT<CGTGanttViewManagerProp>()->views.erase(projectId);
    return true;
}

CGTGanttController* CGTGanttViewManager::GetController(std::int32_t projectId) const
{
    CGTGanttViewData* view = GetViewData(projectId);
    return view ? view->GetController() : nullptr;
}

CQNGridKernel* CGTGanttViewManager::GetGridKernel(std::int32_t projectId) const
{
    CGTGanttViewData* view = GetViewData(projectId);
    return view ? view->GetGridKernel() : nullptr;
}

CNBDrawKernel* CGTGanttViewManager::GetDrawKernel(std::int32_t projectId) const
{
    CGTGanttViewData* view = GetViewData(projectId);
    return view ? view->GetDrawKernel() : nullptr;
}

void CGTGanttViewManager::ForEachView(const std::function<void(std::int32_t, CGTGanttViewData&)>& visit) const
{
    const CGTGanttViewManagerProp* prop = ReadStateT<CGTGanttViewManagerProp>();
    if (!prop)
        return;
    // A copy of the entries: a visit may change the map.
    std::vector<std::pair<std::int32_t, CGTGanttViewData*>> views;
    for (const auto& entry : prop->views)
        views.emplace_back(entry.first, entry.second);
    for (const auto& [id, view] : views)
        visit(id, *view);
}

std::size_t CGTGanttViewManager::GetViewCount() const
{
    const CGTGanttViewManagerProp* prop = ReadStateT<CGTGanttViewManagerProp>();
    return prop ? prop->views.size() : 0;
}

void CGTGanttViewManager::ReleaseViews()
{
    m_loaded.clear();
    m_rebuild.clear();
    // One at a time from the set as it stands: a view going may take another with it.
    while (!m_made.empty())
        delete *m_made.begin(); // leaves the undo manager and this set as it goes
}

IGTProject* CGTGanttViewManager::FindProject(std::int32_t id, bool stored) const
{
    CQNKernel* kernel = m_document.GetKernel();
    auto* objects = kernel ? kernel->GetObjectManager() : nullptr;
    if (!objects)
        return nullptr;
    IGTProject* project = dynamic_cast<IGTProject*>(stored ? objects->FindStoredObject(id) : objects->FindObject(id));
    auto* object = dynamic_cast<CQNKernelObject*>(project);
    return object && !object->IsDeleted() ? project : nullptr;
}

CGTGanttViewData* CGTGanttViewManager::MakeView(bool setUp, IGTProject* project)
{
    CQNStateUndoManager* undo = m_document.GetStateUndoManager();
    CQNKernel* kernel = m_document.GetKernel();
    if (!QN_ASSERT(undo && kernel))
        return nullptr;
    CQNUpdateBracket<CQNKernel> update(*kernel);
    // Made before what it owns, so the undo manager, which deletes in the order of making,
    // reaches it first.
    auto* view = new CGTGanttViewData(*undo, this); // the undo manager owns it
    m_made.insert(view);
    std::unique_ptr<CGTGanttController> controller =
        std::make_unique<CGTViewDataController>(*view, m_document, m_taskRows, m_projectRows);
    auto gridKernel = std::make_unique<CQNGridKernel>(undo);
    gridKernel->Init();
    auto drawKernel = std::make_unique<CNBDrawKernel>(undo);
    drawKernel->InitDefaultStyle();
    controller->AttachKernels(drawKernel.get(), gridKernel.get());
    controller->ListenToViews();
    if (setUp)
        controller->SetupView();
    if (project)
        controller->SetProject(project);
    view->Adopt(std::move(controller), std::move(gridKernel), std::move(drawKernel));
    return view;
}

void CGTGanttViewManager::DropAll()
{
    std::vector<std::int32_t> ids;
    ForEachView([&](std::int32_t id, CGTGanttViewData&) { ids.push_back(id); });
    for (std::int32_t id : ids)
        RemoveViewData(id);
}

void CGTGanttViewManager::Serialize(CQNArch& archive)
{
    if (archive.IsLoading()) {
        Load(archive);
        return;
    }
    archive.WriteUInt(static_cast<std::uint32_t>(GetViewCount()));
    ForEachView([&](std::int32_t id, CGTGanttViewData& view) {
        archive.WriteUInt(static_cast<std::uint32_t>(id));
        view.GetGridKernel()->SerializeObjects(archive);
        view.GetDrawKernel()->SerializeObjects(archive);
        view.GetController()->TaskGrid().SerializeRowViewState(archive);
    });
}

void CGTGanttViewManager::Load(CQNArch& archive)
{
    m_loaded.clear();
    m_rebuild.clear();
    DropAll();
    std::uint32_t count = 0;
    if (!archive.ReadCount(count, kLeastViewBytes))
        return;
    for (std::uint32_t i = 0; i < count && !archive.IsFailed(); ++i) {
        std::uint32_t storedId = 0;
        archive.ReadUInt(storedId);
        if (archive.IsFailed())
            return;
        IGTProject* project = FindProject(static_cast<std::int32_t>(storedId), true);
        if (!project) {
            SkipView(archive);
            continue;
        }
        // Two views of one project: the file is damaged.
        if (GetViewData(project->GetID())) {
            archive.SetFailure(EQNArchFailure::BadValue);
            return;
        }
        CGTGanttViewData* view = MakeView(false, nullptr);
        if (!view) {
            archive.SetFailure(EQNArchFailure::BadValue);
            return;
        }
        m_loaded.push_back(view);
        CGTGanttController& controller = *view->GetController();
        controller.CQNListener::Enable(false);
        if (!view->GetGridKernel()->SerializeObjects(archive) || !view->GetDrawKernel()->SerializeObjects(archive)) {
            archive.SetFailure(EQNArchFailure::BadValue);
            return;
        }
        if (!controller.TaskGrid().SerializeRowViewState(archive))
            m_rebuild.insert(view);
        if (archive.IsFailed())
            return;
        // The row state names the project again; a view filed under another one is damaged.
        if (controller.GetProject() != project || !BarsWithinTheDates(controller)) {
            archive.SetFailure(EQNArchFailure::BadValue);
            return;
        }
        GetStateT<CGTGanttViewManagerProp>()->views.insert_or_assign(project->GetID(), view);
    }
}

void CGTGanttViewManager::SkipView(CQNArch& archive)
{
    CQNGridKernel grid(nullptr);
    grid.Init();
    CNBDrawKernel drawing(nullptr);
    drawing.InitDefaultStyle();
    if (!grid.SerializeObjects(archive) || !drawing.SerializeObjects(archive)) {
        archive.SetFailure(EQNArchFailure::BadValue);
        return;
    }
    std::uint32_t project = 0;
    archive.ReadUInt(project);
    std::uint32_t items = 0;
    if (!archive.ReadCount(items, 12))
        return;
    for (std::uint32_t i = 0, id = 0; i < 3 * items && !archive.IsFailed(); ++i)
        archive.ReadUInt(id);
    std::uint32_t links = 0;
    if (!archive.ReadCount(links, 8))
        return;
    for (std::uint32_t i = 0, id = 0; i < 2 * links && !archive.IsFailed(); ++i)
        archive.ReadUInt(id);
}

void CGTGanttViewManager::AfterSerialize(CQNArch& archive)
{
    const bool loading = archive.IsLoading();
    bool old = false;
    if (loading) {
        m_loaded.clear();
        const CQNSerializationManager* items = GetSerializationManager();
        old = items && items->GetFileVersion() >= 0 && items->GetFileVersion() < kFirstStoredVersion;
    }
    if (old) {
        // Older files kept no usable view state: every project gets a new view over fresh
        // rows (the row items fill in after this one).
        DropAll();
        m_rebuild.clear();
        std::vector<IGTProject*> projects;
        if (auto* manager = ManagerOf<IGTProjectManager>(m_document, kGTClassProjectManager))
            for (IteratorT<IGTProject> it = manager->GetProjects(); !it.IsEnd(); it.Next())
                projects.push_back(it.GetCurrent());
        for (IGTProject* project : projects)
            m_projectRows.AddRow(project);
        if (auto* tasks = ManagerOf<IGTTaskManager>(m_document, kGTClassTaskManager))
            for (IteratorT<IGTTask> it = tasks->GetTasks(false); !it.IsEnd(); it.Next())
                m_taskRows.AddRow(it.GetCurrent());
        for (IGTProject* project : projects)
            if (CGTGanttViewData* view = MakeView(false, project))
                GetStateT<CGTGanttViewManagerProp>()->views.insert_or_assign(project->GetID(), view);
    } else if (loading) {
        // A project the item kept no view of (one read past, or none stored) gets a new one.
        if (auto* manager = ManagerOf<IGTProjectManager>(m_document, kGTClassProjectManager))
            for (IteratorT<IGTProject> it = manager->GetProjects(); !it.IsEnd(); it.Next())
                if (IGTProject* project = it.GetCurrent(); project && !GetViewData(project->GetID()))
                    if (CGTGanttViewData* view = MakeView(true, project)) {
                        GetStateT<CGTGanttViewManagerProp>()->views.insert_or_assign(project->GetID(), view);
                        m_rebuild.insert(view);
                    }
    }
    ForEachView([&](std::int32_t, CGTGanttViewData& view) {
        CGTGanttController& controller = *view.GetController();
        if (loading) {
            view.GetGridKernel()->GetObjectManager().GetIDRemap().clear();
            view.GetDrawKernel()->GetObjectManager().GetIDRemap().clear();
            controller.RestoreAfterLoad(old);
            // Entries that did not resolve were dropped: the rows are made again.
            if (!old && m_rebuild.count(&view))
                controller.RebuildAllItems();
        }
        controller.CQNListener::Enable(true);
    });
    m_rebuild.clear();
}

void CGTGanttViewManager::OnSerializeFailed(CQNArch& archive)
{
    if (!archive.IsLoading())
        return;
    std::vector<CGTGanttViewData*> loaded = std::move(m_loaded);
    m_loaded.clear();
    m_rebuild.clear();
    std::vector<std::int32_t> ids;
    ForEachView([&](std::int32_t id, CGTGanttViewData& view) {
        if (std::find(loaded.begin(), loaded.end(), &view) != loaded.end())
            ids.push_back(id);
    });
    for (std::int32_t id : ids)
        GetStateT<CGTGanttViewManagerProp>()->views.erase(id);
    for (CGTGanttViewData* view : loaded)
        if (m_made.count(view))
            delete view; // leaves the undo manager and this manager as it goes
}

CGTGanttViewManager& RegisterGanttViews(CGTDocument& document, CGTTaskDataManager& taskRows,
                                        CGTProjectDataManager& projectRows, CQNSerializationManager& items)
{
    CQNUpdateBracket<CQNKernel> update(*document.GetKernel()); // nests inside the document's own
    auto* manager = new CGTGanttViewManager(document, taskRows, projectRows); // the undo manager owns it
    items.AddItem(*manager);
    return *manager;
}
