#include "model/GTDocument.h"

#include "framework/QNClpBrdFormatManager.h"
#include "kernel/QNArch.h"
#include "kernel/QNAssert.h"
#include "kernel/QNDateTime.h"
#include "kernel/QNFile.h"
#include "kernel/QNFileSaver.h"
#include "kernel/QNKernel.h"
#include "kernel/QNKernelProperty.h"
#include "kernel/QNSerializationKernelItem.h"
#include "kernel/QNSerializationManager.h"
#include "kernel/QNStateUndoManager.h"
#include "kernel/QNStringManager.h"
#include "kernel/QNUpdateBracket.h"
#include "model/GTApplicationSettings.h"
#include "model/GTCalendarManagerMS.h"
#include "model/GTCalendarMS.h"
#include "model/GTClassID.h"
#include "model/GTDependencyManager.h"
#include "model/GTDocumentProperty.h"
#include "model/GTDskStore.h"
#include "model/GTEvents.h"
#include "model/GTGanttListManager.h"
#include "model/GTKernelClassIDDecoder.h"
#include "model/GTLinkManager.h"
#include "model/GTModelKernel.h"
#include "model/GTProject.h"
#include "model/GTProjectManager.h"
#include "model/GTResourceManager.h"
#include "model/GTTask.h"
#include "model/GTTaskManager.h"

#include <string>

QN_DEFINE_CLASS_RECORD(CGTDocument, &QN_CLASS_RECORD(CQNDocument), &QN_CLASS_RECORD(CQNBroadcaster));

namespace {
const QNStringId s_defaultTaskName("KernelDefaultTaskName", u"Task ");
const QNStringId s_defaultProjectName("KernelDefaultProjectName", u"Project ");
const QNStringId s_defaultResourceName("KernelDefaultResourceName", u"Resource ");
const QNStringId s_workspaceCalendarName("KernelWorkspaceCalendarName", u"Workspace Calendar");

// Registered before start-up so that the copy and paste commands find their ids.
const bool s_formatsRegistered =
    (RegisterTaskClipboardFormat(), RegisterProjectClipboardFormat(), RegisterResourceClipboardFormat(), true);

// The application's settings as a read-back workspace sees them: the same values, but what the
// file would apply (its week start and working week) stays with the throwaway workspace.
class ReadBackSettings final : public IGTApplicationSettings {
public:
    explicit ReadBackSettings(IGTApplicationSettings& settings)
        : m_settings(settings), m_weekStartOn(settings.GetWeekStartOn()), m_calendar(settings.GetDefaultCalendar())
    {
    }
    std::unique_ptr<IQNSerializationItem> CreateFormatManager() override { return m_settings.CreateFormatManager(); }
    std::int32_t GetHoursPerDay() const override { return m_settings.GetHoursPerDay(); }
    std::int32_t GetHoursPerWeek() const override { return m_settings.GetHoursPerWeek(); }
    std::int32_t GetDaysPerMonth() const override { return m_settings.GetDaysPerMonth(); }
    std::uint32_t GetWeekStartOn() const override { return m_weekStartOn; }
    void SetWeekStartOn(std::uint32_t day) override { m_weekStartOn = day; }
    const CGTDefaultCalendar& GetDefaultCalendar() const override { return m_calendar; }
    void SetDefaultCalendar(const CGTDefaultCalendar& calendar) override { m_calendar = calendar; }

private:
    IGTApplicationSettings& m_settings;
    std::uint32_t m_weekStartOn;
    CGTDefaultCalendar m_calendar;
};

template <class T>
T* ManagerOf(CQNKernel* kernel, nb_ClassID id)
{
    auto* objects = kernel ? kernel->GetObjectManager() : nullptr;
    return objects ? dynamic_cast<T*>(objects->GetManagerObject(id)) : nullptr;
}
} // namespace

std::uint32_t RegisterTaskClipboardFormat()
{
    static const std::uint32_t id = GetClipboardFormatManager()->RegisterFormat(u"CBF_GT_TASK");
    return id;
}

std::uint32_t RegisterProjectClipboardFormat()
{
    static const std::uint32_t id = GetClipboardFormatManager()->RegisterFormat(u"CBF_GT_PROJECT");
    return id;
}

std::uint32_t RegisterResourceClipboardFormat()
{
    static const std::uint32_t id = GetClipboardFormatManager()->RegisterFormat(u"CBF_GT_RESOURCE");
    return id;
}

std::unique_ptr<IQNUndoManager> CGTDocumentController::CreateUndoManager()
{
    return std::make_unique<CQNStateUndoManager>();
}

CGTDocument::CGTDocument(std::unique_ptr<IQNDocumentController> controller, IGTApplicationSettings& settings)
    : CQNDocument(std::move(controller)), m_settings(settings)
{
    (void)s_formatsRegistered;
}

CGTDocument::~CGTDocument()
{
    // The views go first, then the kernel, then the undo history (the base's); the items
    // that observe the kernel go before it.
    if (m_views)
        m_views->ReleaseViews();
    if (m_kernel)
        if (auto* second = m_kernel->GetSecondEventManager())
            second->RemoveListener(this);
    m_dskStore.reset();
    m_ganttList.reset();
    m_documentProperty.reset();
    m_kernelItem.reset();
    m_serialization.reset();
    m_formatManager.reset();
    m_kernel.reset();
    m_decoder.reset();
}

CQNStateUndoManager* CGTDocument::GetStateUndoManager() const
{
    return dynamic_cast<CQNStateUndoManager*>(GetUndoManager());
}

IQNUndoManager* CGTDocument::CreateContent()
{
    if (!QN_ASSERT(!m_contentCreated))
        return GetUndoManager();
    m_contentCreated = true;
    IQNUndoManager* undoManager = CQNDocument::CreateContent();
    CQNStateUndoManager* stateUndo = GetStateUndoManager();
    if (!QN_ASSERT(stateUndo))
        return undoManager;

    m_kernel = CreateProjectKernel(stateUndo);
    m_decoder = std::make_unique<CGTKernelClassIDDecoder>();
    m_kernel->GetObjectManager()->SetClassIDDecoder(m_decoder.get());
    m_kernel->GetObjectManager()->SetFormatVersion(static_cast<std::int32_t>(kFileVersion));

    {
        CQNUpdateBracket<CQNKernel> update(*m_kernel);
        m_formatManager = m_settings.CreateFormatManager();
        QN_ASSERT(m_formatManager && m_formatManager->GetItemID() == 60);

        if (CQNKernelProperty* props = GTGetKernelProperty(m_kernel.get())) {
            CQNDateTime today;
            today.SetToday();
            props->SetDouble(kGTPropNewDate, today.GetDayNumber());
            props->SetInt(kGTPropHoursPerDay, m_settings.GetHoursPerDay());
            props->SetInt(kGTPropHoursPerWeek, m_settings.GetHoursPerWeek());
            props->SetInt(kGTPropDaysPerMonth, m_settings.GetDaysPerMonth());
            props->SetString(kGTPropTaskName, s_defaultTaskName.Text().c_str());
            props->SetString(kGTPropProjectName, s_defaultProjectName.Text().c_str());
            props->SetString(kGTPropResourceName, s_defaultResourceName.Text().c_str());
            props->SetInt(kGTPropTaskCounter, 0);
        }
        ApplyStandardCalendar();

        m_serialization = std::make_unique<CQNSerializationManager>();
        m_kernelItem = std::make_unique<CQNSerializationKernelItem>(*m_kernel);
        m_documentProperty = std::make_unique<CGTDocumentProperty>(m_settings);
        m_ganttList = std::make_unique<CGTGanttListManager>();
        m_dskStore = std::make_unique<CGTDskStore>();

        m_serialization->AddItem(*m_kernelItem);
        if (m_formatManager)
            m_serialization->AddItem(*m_formatManager);
        // The view items (90, 150, 240-390) go between the format manager and the document
        // property in the order of making; the file order is by id regardless.
        if (m_views)
            m_views->RegisterItems(*this, *m_serialization);
        m_serialization->AddItem(*m_documentProperty);
        m_serialization->AddItem(*m_ganttList);
        m_serialization->AddItem(*m_dskStore);

        m_serialization->SetSignature(kFileSignature);
        m_serialization->AddAcceptedSignature(CQNSerializationManager::kDefaultSignature);
        m_serialization->SetVersion(kFileVersion);
    }
    stateUndo->ClearAll();

    OnEvents();
    if (auto* second = m_kernel->GetSecondEventManager(); second && !second->HasListener(this))
        second->AddListener(this);

    m_netDiagramOutOfDate = false;
    SetModified(false);
    return undoManager;
}

void CGTDocument::ApplyStandardCalendar()
{
    auto* calendars = ManagerOf<CGTCalendarManagerMS>(m_kernel.get(), kGTClassCalendarManagerMS);
    IGTCalendarMS* standard = calendars ? calendars->GetStandardCalendar() : nullptr;
    if (!QN_ASSERT(standard))
        return;
    const CGTDefaultCalendar& defaults = m_settings.GetDefaultCalendar();
    standard->SetName(s_workspaceCalendarName.Text());
    // Every week day gets the same intervals, working or not, so that switching a day to
    // working later finds the application's hours.
    for (int day = 0; day < 7; ++day) {
        standard->SetWeekDayWorking(day, defaults.IsWorkingDay(day));
        standard->ClearWeekDayShifts(day);
        for (int i = 0; i < defaults.GetIntervalCount(); ++i) {
            const SGTShift shift = defaults.GetInterval(i);
            standard->AddWeekDayShift(day, shift.from, shift.to);
        }
    }
}

CGTProject* CGTDocument::CreateFirstProject()
{
    auto* projects = ManagerOf<CGTProjectManager>(m_kernel.get(), kGTClassProjectManager);
    if (!QN_ASSERT(projects))
        return nullptr;
    CGTProject* project = nullptr;
    {
        CQNUpdateBracket<CQNKernel> update(*m_kernel);
        project = projects->CreateProject();
        if (project && project->GetSummary())
            project->GetSummary()->InsertChild(-1);
    }
    ClearUndo();
    SetModified(false);
    return project;
}

bool CGTDocument::SerializeDocument(CQNArch& archive)
{
    if (!QN_ASSERT(m_serialization && m_kernel))
        return false;
    if (archive.IsStoring()) {
        const bool stored = m_serialization->Serialize(archive) && !archive.IsFailed();
        if (stored)
            SetModified(false);
        return stored;
    }

    // One kernel update around the whole file: the model hears of the loaded objects only
    // when every item has read, and a failure anywhere cancels everything the load made. It
    // files no undo step: an opened workspace starts with an empty history.
    bool loaded = false;
    {
        CQNUpdateBracket<CQNKernel> update(*m_kernel);
        if (CQNStateUndoManager* undo = GetStateUndoManager())
            undo->CommitWithoutHistory();
        loaded = m_serialization->Serialize(archive) && !archive.IsFailed();
        if (!loaded)
            update.Cancel();
    }
    std::optional<CGTDocumentProperty::Loaded> settings = m_documentProperty->TakeLoaded();
    if (!loaded)
        return false;
    if (settings) {
        m_settings.SetWeekStartOn(settings->weekStartOn);
        m_settings.SetDefaultCalendar(settings->calendar);
    }
    ClearUndo();
    m_netDiagramOutOfDate = true;
    SetModified(false);
    return true;
}

qn::Result<void> CGTDocument::OpenNative(std::u16string_view path)
{
    qn::Result<void> result = ReadNative(path);
    if (result.ok())
        if (auto* tasks = ManagerOf<CGTTaskManager>(m_kernel.get(), kGTClassTaskManager))
            tasks->AdoptCriticalPath();
    return result;
}

qn::Result<void> CGTDocument::ReadNative(std::u16string_view path)
{
    const std::u16string target(path);
    std::unique_ptr<CQNFile> file = CreateQNFile(target.c_str(), 5);
    if (!file || !file->IsOpen())
        return qn::Fail(1, "The file could not be opened.");
    CQNArch archive(*file, true);
    archive.SetProgress(m_loadProgress);
    if (!SerializeDocument(archive))
        return qn::Fail(2, archive.IsFailed() ? DescribeArchFailure(archive.GetFailure())
                                              : "The file could not be read.");
    // Bytes after the workspace's last item belong to no workspace: the file is damaged (or
    // was written over by something else), and a save would drop them without a word.
    const int64_t end = archive.Tell();
    const int64_t length = file->GetLength();
    if (end >= 0 && length > end)
        return qn::Fail(2, "The file is damaged: " + std::to_string(length - end) +
                               " bytes follow the end of the workspace.");
    SetOrigin(target.c_str(), nullptr);
    return {};
}

qn::Result<void> CGTDocument::SaveNative(std::u16string_view path)
{
    // SerializeDocument clears the modified flag as soon as the bytes are written, but the
    // save has not succeeded until the rename; keep the flag until then.
    const bool wasModified = IsModified();
    // The file replaced stays beside the new one until the next save, and is replaced only by
    // a file that opens.
    qn::Result<void> result = StoreToPath(
        path, [this](CQNArch& archive) { return SerializeDocument(archive); }, true,
        [this](std::u16string_view written) { return ReadBackNative(written); });
    if (!result.ok()) {
        SetModified(wasModified);
        return result;
    }
    const std::u16string target(path);
    SetOrigin(target.c_str(), nullptr);
    SetModified(false);
    return result;
}

qn::Result<void> CGTDocument::ReadBackNative(std::u16string_view path) const
{
    ReadBackSettings settings(m_settings);
    // The views outlive the workspace that reads with them.
    const std::unique_ptr<IGTDocumentViews> views = m_views ? m_views->CreateReaderViews() : nullptr;
    auto controller = std::make_unique<CGTDocumentController>();
    CGTDocumentController* observed = controller.get();
    CGTDocument reader(std::move(controller), settings);
    observed->SetDocument(&reader);
    reader.SetViews(views.get());
    reader.CreateContent();
    return reader.ReadNative(path);
}

void CGTDocument::AddMissingResourceCalendars()
{
    // Imported resources may come without a calendar; a load would give them one, so they
    // get it now and the first save already reads back as it was written.
    auto* resources = ManagerOf<CGTResourceManager>(m_kernel.get(), kGTClassResourceManager);
    if (!resources)
        return;
    CQNUpdateBracket<CQNKernel> update(*m_kernel);
    resources->AddMissingCalendars();
}

void CGTDocument::FinishImport()
{
    m_netDiagramOutOfDate = true;
    if (CQNStateUndoManager* undo = GetStateUndoManager())
        undo->ClearAll();
    // The import filed every link in per-task lists as it made them; an open leaves none, and
    // the next use builds them again.
    if (auto* links = ManagerOf<CGTLinkManager>(m_kernel.get(), kGTClassLinkManager))
        links->ReleaseWorkMemory();
}

void CGTDocument::GiveBackImportGrowth()
{
    // An import grows the graph edge by edge, where an open builds it at its size: the room
    // past that goes before the views fill, where an import's heap peaks.
    if (auto* dependencies = ManagerOf<CGTDependencyManager>(m_kernel.get(), kGTClassDependencyManager))
        dependencies->GiveBackGrowth();
    // So do the links it filed by task: they are filed again where they are next asked for,
    // as after an open.
    if (auto* links = ManagerOf<CGTLinkManager>(m_kernel.get(), kGTClassLinkManager))
        links->ReleaseWorkMemory();
}

namespace {
qn::Error NoImport() { return qn::Fail(1, "There is no workspace to import into."); }
} // namespace

GTImportResult CGTDocument::ImportOutline(std::u16string_view path, int depthMode)
{
    if (!m_operations || !m_kernel)
        return NoImport();
    if (m_views)
        m_views->RebuildAll();
    GTImportResult imported = m_operations->ImportOutline(*this, path, depthMode);
    GiveBackImportGrowth();
    if (m_views)
        m_views->RebuildAll();
    FinishImport();
    return imported;
}

GTImportResult CGTDocument::ImportMSProjectXML(std::u16string_view path)
{
    if (!m_operations || !m_kernel)
        return NoImport();
    // The import is its own outermost update, so that a refused file is cancelled whole. The
    // views of the projects it adds are made and filled from the model at the end of that
    // update (OnEndDispatch); the others heard its events.
    m_importing = true;
    GTImportResult imported = m_operations->ImportMSProjectXML(*this, path);
    m_importing = false;
    AddMissingResourceCalendars();
    FinishImport();
    return imported;
}

GTImportResult CGTDocument::ImportMSProjectXMLToWorkspace(std::u16string_view path)
{
    if (!m_operations || !m_kernel)
        return NoImport();
    if (m_printing)
        return qn::Fail(1, "Nothing can be imported while the workspace is printed.");
    m_lastAddedProject = 0;
    // As above: the added project's views are filled at the end of the import's update.
    m_importing = true;
    GTImportResult imported = m_operations->ImportMSProjectXML(*this, path);
    m_importing = false;
    AddMissingResourceCalendars();
    FinishImport();
    return imported;
}

qn::Result<void> CGTDocument::ExportOutline(std::u16string_view path)
{
    if (!m_operations)
        return qn::Fail(qn::kSaveWriteFailed, "Exports are not available.");
    return m_operations->ExportOutline(*this, path);
}

qn::Result<void> CGTDocument::ExportMSProjectXML(std::u16string_view path)
{
    if (!m_operations)
        return qn::Fail(qn::kSaveWriteFailed, "Exports are not available.");
    return m_operations->ExportMSProjectXML(*this, path);
}

void CGTDocument::OnReports()
{
    if (m_operations && !m_printing)
        m_operations->ShowReports(*this);
}

void CGTDocument::PrepareUndoRedo()
{
    if (m_views)
        m_views->CancelInplaceEdits();
}

bool CGTDocument::Undo()
{
    CQNStateUndoManager* undo = GetStateUndoManager();
    if (m_printing || !undo || !undo->HasUndo())
        return false;
    PrepareUndoRedo();
    const bool done = undo->Undo();
    if (done)
        SetModified(true);
    return done;
}

bool CGTDocument::Redo()
{
    CQNStateUndoManager* undo = GetStateUndoManager();
    if (m_printing || !undo || !undo->HasRedo())
        return false;
    PrepareUndoRedo();
    const bool done = undo->Redo();
    if (done)
        SetModified(true);
    return done;
}

bool CGTDocument::CanRedo() const
{
    return !m_printing && HasRedo();
}

CQNPrintingProperties* CGTDocument::GetPrintingProperties()
{
    CQNPrintingProperties* views = m_views ? m_views->GetPrintingProperties() : nullptr;
    return views ? views : CQNDocument::GetPrintingProperties();
}

bool CGTDocument::CanUndo() const
{
    return !m_printing && HasUndo() && !CanRedo();
}

void CGTDocument::OnEvents()
{
    m_handlers.clear();
    m_handlers[CGTEventProjectAdd::kID] = &CGTDocument::OnProjectAdded;
    m_handlers[CGTEventProjectDel::kID] = &CGTDocument::OnProjectDeleted;
    static constexpr std::int32_t kNetworkEvents[] = {
        CGTEventTaskAdd::kID,
        CGTEventTaskDel::kID,
        CGTEventTaskUpdateName::kID,
        CGTEventTaskUpdateDesignStartDate::kID,
        CGTEventTaskUpdateDesignFinishDate::kID,
        CGTEventTaskUpdateDesignDuration::kID,
        CGTEventTaskUpdateCost::kID,
        CGTEventTaskUpdateBaseCost::kID,
        CGTEventTaskUpdateDesignEarlyStart::kID,
        CGTEventTaskUpdateDesignEarlyFinish::kID,
        CGTEventTaskUpdateDesignLateStart::kID,
        CGTEventTaskUpdateDesignLateFinish::kID,
        CGTEventTaskUpdateDesignESEFSlack::kID,
        CGTEventTaskUpdateDesignLSLFSlack::kID,
        CGTEventTaskUpdateDesignIsCriticalPath::kID,
        static_cast<std::int32_t>(CGTEventTaskDatesChanged::kID), // also the critical path's results
        CGTEventTreeItemChangeParent::kID,
        CGTEventLinkAdd::kID,
        CGTEventLinkDel::kID,
        CGTEventLinkUpdateFrom::kID,
        CGTEventLinkUpdateTo::kID,
        CGTEventLinkUpdateLag::kID,
        CGTEventLinkUpdateType::kID,
    };
    for (std::int32_t id : kNetworkEvents)
        m_handlers[id] = &CGTDocument::OnNetworkChanged;
}

int CGTDocument::OnBeginDispatch()
{
    m_projectMarks.clear();
    return 0;
}

int CGTDocument::OnEvent(Event* event)
{
    if (!event)
        return 0;
    SetModified(true);
    const auto it = m_handlers.find(static_cast<std::int32_t>(event->GetID()));
    if (it != m_handlers.end())
        (this->*(it->second))(*event);
    return 0;
}

int CGTDocument::OnEndDispatch()
{
    // Here and not at the batch's end: the batch's events (and the model's, which share their
    // memory) are gone by now, so a large import does not hold them while its views fill.
    if (m_importing)
        GiveBackImportGrowth();
    // Dropped views first, so that a project id reused in the same batch gets fresh ones.
    for (const auto& [id, bits] : m_projectMarks)
        if ((bits & 2) && m_views)
            m_views->DropProjectViews(id);
    for (const auto& [id, bits] : m_projectMarks)
        if (bits & 1) {
            if (m_views)
                m_views->CreateProjectViews(id);
            m_lastAddedProject = id;
        }
    m_projectMarks.clear();
    return 0;
}

void CGTDocument::OnProjectAdded(Event& event)
{
    if (CGTProject* project = static_cast<CGTEventProject&>(event).GetProject())
        m_projectMarks[project->GetID()] |= 1;
}

void CGTDocument::OnProjectDeleted(Event& event)
{
    m_projectMarks[static_cast<CGTEventProjectDel&>(event).GetProjectID()] |= 2;
}

void CGTDocument::OnNetworkChanged(Event& /*event*/)
{
    m_netDiagramOutOfDate = true;
}
