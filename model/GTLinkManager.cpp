#include "model/GTLinkManager.h"

#include "kernel/QNArch.h"
#include "kernel/QNDateTime.h"
#include "kernel/QNStateUndoManager.h"
#include "kernel/QNUpdateBracket.h"
#include "model/GTCalendarManagerMS.h"
#include "model/GTDependencyManager.h"
#include "model/GTEventManager.h"
#include "model/GTExactCast.h"
#include "model/GTLinkCycleChecker.h"
#include "model/GTLinkType.h"
#include "model/GTModelKernel.h"
#include "model/GTPrefetch.h"
#include "model/GTProject.h"
#include "model/GTTreeItem.h"
#include "model/GTTreeItemManager.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <utility>

namespace {

bool IsLive(const CQNKernelObject* object)
{
    return object && !object->IsDeleted();
}

CGTProject* OwnProject(const CGTTask* task)
{
    const CGTTreeItem* item = task ? task->GetItem() : nullptr;
    return item ? item->GetOwnerProject() : nullptr;
}

bool ByID(const CGTLink* a, const CGTLink* b)
{
    return a->GetID() < b->GetID();
}

} // namespace

// ---- one task's links ----------------------------------------------------------------------

static_assert(sizeof(CGTTaskLinks) == sizeof(void*), "the index holds one per object id and side");
static_assert(alignof(CGTLink) > 1, "the low bit of a link's address tells a block");

void CGTTaskLinks::Insert(std::size_t at, CGTLink* link)
{
    Block* block = GetBlock();
    if (!block && !m_word) {
        m_word = link;
        return;
    }
    if (!block || block->count == block->room)
        Regrow(block ? 2 * std::size_t(block->room) : 2);
    block = GetBlock();
    CGTLink** links = Links(block);
    std::memmove(links + at + 1, links + at, (block->count - at) * sizeof(CGTLink*));
    links[at] = link;
    ++block->count;
}

void CGTTaskLinks::Remove(const CGTLink* link)
{
    if (Block* block = GetBlock()) {
        CGTLink** links = Links(block);
        block->count = static_cast<std::uint32_t>(std::remove(links, links + block->count, link) - links);
    } else if (m_word == link) {
        m_word = nullptr;
    }
}

void CGTTaskLinks::Clear()
{
    if (Block* block = GetBlock())
        block->count = 0;
    else
        m_word = nullptr;
}

void CGTTaskLinks::Reserve(std::size_t count)
{
    const Block* block = GetBlock();
    if (count > (block ? block->room : 1))
        Regrow(count);
}

void CGTTaskLinks::Regrow(std::size_t room)
{
    const std::span<CGTLink* const> now = View();
    room = std::max(room, now.size());
    auto* block = static_cast<Block*>(::operator new(sizeof(Block) + room * sizeof(CGTLink*)));
    block->count = static_cast<std::uint32_t>(now.size());
    block->room = static_cast<std::uint32_t>(room);
    if (!now.empty())
        std::memcpy(Links(block), now.data(), now.size() * sizeof(CGTLink*));
    FreeBlock();
    m_word = reinterpret_cast<CGTLink*>(reinterpret_cast<std::uintptr_t>(block) | 1);
}

void CGTTaskLinks::FreeBlock()
{
    if (Block* block = GetBlock())
        ::operator delete(block);
    m_word = nullptr;
}

// ---- walks ---------------------------------------------------------------------------------

std::size_t CLinkAlgTraits::Count(const CGTLinkManager* manager)
{
    return manager->GetLinkCount();
}

CGTLink* CLinkAlgTraits::Element(const CGTLinkManager* manager, std::size_t index)
{
    return manager->GetLinkAt(index);
}

CLinkAlgByMasterSlaveTask::CLinkAlgByMasterSlaveTask(const CGTLinkManager* manager, EGTIterDirection direction,
                                                     const CGTTask* task, std::int32_t mode)
    : m_manager(manager), m_task(task), m_mode(mode), m_direction(direction >= 0 ? 1 : -1)
{
    if (manager && task) {
        if (mode == GTLinksFrom) {
            const std::span<CGTLink* const> links = manager->GetLinksFromTask(task);
            m_links.assign(links.begin(), links.end());
        } else if (mode == GTLinksTo) {
            const std::span<CGTLink* const> links = manager->GetLinksToTask(task);
            m_links.assign(links.begin(), links.end());
        } else {
            m_links = manager->GetLinksOfTask(task);
        }
    }
    m_index = m_direction > 0 ? 0 : static_cast<std::int32_t>(m_links.size()) - 1;
}

bool CLinkAlgByMasterSlaveTask::IsEqual(const IteratorAlgorithmT<CGTLink>& other) const
{
    const auto* same = dynamic_cast<const CLinkAlgByMasterSlaveTask*>(&other);
    return same && same->m_manager == m_manager && same->m_index == m_index;
}

void CLinkAlgByMasterSlaveTask::Step(std::int32_t k)
{
    const auto count = static_cast<std::int64_t>(m_links.size());
    std::int64_t index = static_cast<std::int64_t>(m_index) + static_cast<std::int64_t>(k) * m_direction;
    index = std::clamp<std::int64_t>(index, -1, count);
    m_index = static_cast<std::int32_t>(index);
}

// ---- manager face --------------------------------------------------------------------------

CGTLinkManager::CGTLinkManager(CQNKernelContext& context) : CQNKernelManager(context) {}

CGTLinkManager::~CGTLinkManager() = default;

CGTLinkManager* CGTLinkManager::Find(CQNKernel* kernel)
{
    auto* objects = kernel ? kernel->GetObjectManager() : nullptr;
    return objects ? GTExactCast<CGTLinkManager>(objects->GetManagerObject(kGTClassLinkManager)) : nullptr;
}

void CGTLinkManager::Init()
{
    if (CQNKernel* kernel = GetKernel())
        if (CQNKernelEventManager* events = kernel->GetKernelEventManager())
            events->AddListener(this);
}

void CGTLinkManager::Serialize(CQNArch& archive)
{
    GTSkipOldManagerList(archive, GetKernel());
}

void CGTLinkManager::GetObjectClasses(FactoryMap& classes)
{
    classes[kGTClassLink] = &MakeModelObject<CGTLink>;
    classes[kGTClassLinkCycleCheckerEx] = &MakeModelObject<CGTLinkCycleCheckerEx>;
}

void CGTLinkManager::OnRegistered()
{
    auto* objects = GetContext().GetObjectManager();
    if (!objects)
        return;
    objects->AddManagerClass(kGTClassLinkCycleCheckerEx);
    m_checker = dynamic_cast<IGTLinkCycleChecker*>(objects->CreateObject(kGTClassLinkCycleCheckerEx));
    QN_ASSERT(m_checker);
}

void CGTLinkManager::OnObjectsPasted(const std::vector<std::int32_t>& newIds,
                                     const std::map<std::uint32_t, std::uint32_t>&)
{
    auto* objects = GetContext().GetObjectManager();
    CGTEventManager* events = CGTEventManager::Find(GetKernel());
    if (!objects)
        return;
    for (std::int32_t id : newIds) {
        auto* link = dynamic_cast<CGTLink*>(objects->FindObject(id));
        if (!IsLive(link))
            continue;
        // A link copied without one of its tasks points at nothing: it cannot constrain
        // anything and would be written back as a link to no task.
        if (!IsLive(link->GetFromTask()) || !IsLive(link->GetToTask())) {
            RemoveLinkObject(link, false);
            continue;
        }
        IndexAdd(link, link->GetFromTask(), link->GetToTask());
        WriteRevision(true);
        if (events)
            events->PostLinkAdd(link);
    }
}

// ---- list and indexes ----------------------------------------------------------------------

std::size_t CGTLinkManager::GetLinkCount() const
{
    const auto* p = ReadStateT<CGTLinkManagerProp>();
    return p ? p->links.size() : 0;
}

CGTLink* CGTLinkManager::GetLinkAt(std::size_t index) const
{
    const auto* p = ReadStateT<CGTLinkManagerProp>();
    return p && index < p->links.size() ? p->links[index].Get() : nullptr;
}

void CGTLinkManager::AddToList(CGTLink* link)
{
    auto* p = link ? GetStateT<CGTLinkManagerProp>() : nullptr;
    if (!p)
        return;
    // Links are made in ascending id order: a link newer than the last entry is not listed.
    if (!p->links.empty() && p->links.back().GetID() >= link->GetID() && IndexOfLink(link) != SIZE_MAX)
        return;
    // A loaded link reads its tasks after Init. A load that finds the index current (a paste
    // into a plan) keeps it current and files its links once they have their tasks, at the
    // latest when the load ends: a paste costs what it brings, not a pass over every link.
    // Any other load leaves the index to be built again from the list.
    const bool loading = GTIsLoading(GetKernel());
    if (loading && m_waitingFrom == SIZE_MAX && m_index.revision == p->revision)
        m_waitingFrom = p->links.size();
    p->links.push_back(CGTLinkRef(link));
    WriteRevision(!loading || m_waitingFrom != SIZE_MAX);
}

void CGTLinkManager::OnBeginLoad()
{
    m_waitingFrom = SIZE_MAX;
}

void CGTLinkManager::OnEndLoad()
{
    const auto* p = ReadStateT<CGTLinkManagerProp>();
    const std::size_t from = std::exchange(m_waitingFrom, SIZE_MAX);
    // A cancelled load has put the list back and left the index behind it.
    if (!p || from == SIZE_MAX || m_index.revision != p->revision)
        return;
    for (std::size_t i = from, n = p->links.size(); i < n; ++i) {
        CGTLink* link = p->links[i].Get();
        // A pasted link was filed when the paste placed it (OnObjectsPasted).
        if (IsLive(link) && link->m_filedFrom < 0 && link->GetFromTask() && link->GetToTask())
            File(link, link->GetFromTask(), link->GetToTask());
    }
}

std::size_t CGTLinkManager::IndexOfLink(const CGTLink* link) const
{
    const auto* p = ReadStateT<CGTLinkManagerProp>();
    if (!p || !link)
        return SIZE_MAX;
    const auto& links = p->links;
    // Ids ascend along the list (links are listed as they are made or loaded): binary
    // search, with a linear look where the order does not hold.
    const std::int32_t id = link->GetID();
    std::size_t lo = 0, hi = links.size();
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (links[mid].GetID() < id)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo < links.size() && links[lo].GetID() == id)
        return lo;
    std::size_t index = 0;
    for (const CGTLinkRef& ref : links) {
        if (ref.GetID() == id)
            return index;
        ++index;
    }
    return SIZE_MAX;
}

void CGTLinkManager::WriteRevision(bool indexFollows)
{
    auto* p = GetStateT<CGTLinkManagerProp>();
    if (!p)
        return;
    const bool indexWasCurrent = m_index.revision == p->revision;
    p->revision = m_nextRevision++;
    NoteRevisionSeen(p->revision);
    if (indexFollows && indexWasCurrent)
        m_index.revision = p->revision;
}

void CGTLinkManager::NoteRevisionSeen(std::uint64_t revision) const
{
    const CQNStateUndoManager* undo = GetUndoManager();
    m_seenRevision = revision;
    m_seenRollbacks = undo ? undo->GetRollbackCount() : 0;
}

void CGTLinkManager::OnStateRestored(std::int32_t kind)
{
    CQNKernelManager::OnStateRestored(kind);
    const auto* p = ReadStateT<CGTLinkManagerProp>();
    const CQNStateUndoManager* undo = GetUndoManager();
    // The links of the step refile themselves while the index is current: on undo before
    // this record comes back, on redo after it.
    const bool followed = m_index.revision == m_seenRevision && undo && undo->GetRollbackCount() == m_seenRollbacks;
    NoteRevisionSeen(p ? p->revision : UINT64_MAX);
    if (followed && p)
        m_index.revision = p->revision;
}

void CGTLinkManager::FollowRestoredLink(CGTLink* link)
{
    const auto* p = ReadStateT<CGTLinkManagerProp>();
    if (!p || m_index.revision != p->revision)
        return; // a stale index is built anew before its next use
    Unfile(link);
    if (IsLive(link) && link->GetFromTask() && link->GetToTask())
        File(link, link->GetFromTask(), link->GetToTask());
}

void CGTLinkManager::File(CGTLink* link, const CGTTask* from, const CGTTask* to) const
{
    auto place = [link](CGTTaskLinks& list) {
        // A link just made has the highest id so far (a load may give others): the last one
        // alone places it.
        const std::span<CGTLink* const> now = list.View();
        if (now.empty() || ByID(now.back(), link))
            list.PushBack(link);
        else
            list.Insert(static_cast<std::size_t>(std::upper_bound(now.begin(), now.end(), link, ByID) - now.begin()),
                        link);
    };
    place(SlotOf(m_index.from, from));
    place(SlotOf(m_index.to, to));
    link->m_filedFrom = from->GetID();
    link->m_filedTo = to->GetID();
}

void CGTLinkManager::Unfile(CGTLink* link) const
{
    const auto drop = [link](LinksByTask& lists, std::int32_t id) {
        if (id < 0 || static_cast<std::size_t>(id) >= lists.size())
            return;
        lists[static_cast<std::size_t>(id)].Remove(link);
    };
    drop(m_index.from, link->m_filedFrom);
    drop(m_index.to, link->m_filedTo);
    link->m_filedFrom = link->m_filedTo = -1;
}

std::span<CGTLink* const> CGTLinkManager::LinksAt(const LinksByTask& lists, const CGTTask* task)
{
    const std::int32_t id = task ? task->GetID() : -1;
    return id >= 0 && static_cast<std::size_t>(id) < lists.size() ? lists[static_cast<std::size_t>(id)].View()
                                                                     : std::span<CGTLink* const>();
}

CGTTaskLinks& CGTLinkManager::SlotOf(LinksByTask& lists, const CGTTask* task)
{
    const auto id = static_cast<std::size_t>(task->GetID());
    if (id >= lists.size())
        lists.resize(id + 1);
    return lists[id];
}

const CGTLinkManager::Index& CGTLinkManager::GetIndex() const
{
    const auto* p = ReadStateT<CGTLinkManagerProp>();
    if (m_index.revision != (p ? p->revision : 0))
        RebuildIndex(nullptr);
    return m_index;
}

void CGTLinkManager::ForEachLink(const std::function<void(CGTLink*)>& visit) const
{
    const auto* p = ReadStateT<CGTLinkManagerProp>();
    if (m_index.revision != (p ? p->revision : 0)) {
        RebuildIndex(&visit);
        return;
    }
    if (!p)
        return;
    for (std::size_t i = 0, n = p->links.size(); i < n; ++i) {
        CGTLink* link = p->links[i].Get();
        if (IsLive(link) && link->GetFromTask() && link->GetToTask())
            visit(link);
    }
}

void CGTLinkManager::RebuildIndex(const std::function<void(CGTLink*)>* visit) const
{
    const auto* p = ReadStateT<CGTLinkManagerProp>();
    const std::uint64_t revision = p ? p->revision : 0;
    // The lists keep their room: undo and redo of link edits build the index again.
    for (LinksByTask* lists : {&m_index.from, &m_index.to})
        for (CGTTaskLinks& list : *lists)
            list.Clear();
    if (p) {
        // Counted first, so that each list takes its room once (after an open every list
        // starts empty and would grow step by step, an allocation each). The ids are kept
        // beside the links: the second pass touches no link again.
        struct Live {
            CGTLink* link;
            std::uint32_t from, to;
        };
        std::vector<Live> live;
        live.reserve(p->links.size());
        std::vector<std::uint32_t> fromCount, toCount;
        const auto count = [](std::vector<std::uint32_t>& counts, std::uint32_t at) {
            if (at >= counts.size())
                counts.resize(std::max<std::size_t>(at + 1, 2 * counts.size()), 0);
            ++counts[at];
        };
        for (std::size_t i = 0, n = p->links.size(); i < n; ++i) {
            GTPrefetchAhead(i, n, [p](std::size_t j) { return p->links[j].Get(); });
            CGTLink* link = p->links[i].Get();
            if (!IsLive(link) || !link->GetFromTask() || !link->GetToTask())
                continue;
            link->m_filedFrom = link->GetFromTask()->GetID();
            link->m_filedTo = link->GetToTask()->GetID();
            const Live entry{link, static_cast<std::uint32_t>(link->m_filedFrom),
                             static_cast<std::uint32_t>(link->m_filedTo)};
            live.push_back(entry);
            count(fromCount, entry.from);
            count(toCount, entry.to);
            if (visit)
                (*visit)(link);
        }
        const auto reserve = [](LinksByTask& lists, const std::vector<std::uint32_t>& counts) {
            for (std::size_t id = counts.size(); id-- > 0;)
                if (counts[id] > 0) {
                    if (id >= lists.size())
                        lists.resize(id + 1);
                    lists[id].Reserve(counts[id]);
                }
        };
        reserve(m_index.from, fromCount);
        reserve(m_index.to, toCount);
        for (const Live& entry : live) {
            m_index.from[entry.from].PushBack(entry.link);
            m_index.to[entry.to].PushBack(entry.link);
        }
    }
    m_index.revision = revision;
    m_waitingFrom = SIZE_MAX; // filed with the rest
    NoteRevisionSeen(revision);
}

void CGTLinkManager::ReleaseWorkMemory()
{
    m_index = Index{};
}

void CGTLinkManager::ReserveIndex(const std::vector<std::uint32_t>& fromTo)
{
    const auto* p = ReadStateT<CGTLinkManagerProp>();
    if (!p || m_index.revision != p->revision || fromTo.empty())
        return; // a stale index is built anew, each list at once
    const std::size_t top = *std::max_element(fromTo.begin(), fromTo.end());
    for (LinksByTask* lists : {&m_index.from, &m_index.to})
        if (lists->size() <= top)
            lists->resize(top + 1);
    // Counted in the lists' own room: each list grows once, not step by step.
    std::vector<std::uint32_t> more(top + 1, 0);
    for (std::size_t side = 0; side < 2; ++side) {
        LinksByTask& lists = side == 0 ? m_index.from : m_index.to;
        for (std::size_t k = side; k < fromTo.size(); k += 2)
            ++more[fromTo[k]];
        for (std::size_t k = side; k < fromTo.size(); k += 2) {
            const std::uint32_t id = fromTo[k];
            if (more[id] == 0)
                continue;
            lists[id].Reserve(lists[id].Size() + more[id]);
            more[id] = 0;
        }
    }
}

void CGTLinkManager::IndexAdd(CGTLink* link, const CGTTask* from, const CGTTask* to)
{
    const auto* p = ReadStateT<CGTLinkManagerProp>();
    if (!p || m_index.revision != p->revision || !from || !to)
        return; // a stale index is built anew before its next use
    File(link, from, to);
}

void CGTLinkManager::IndexRemove(CGTLink* link)
{
    const auto* p = ReadStateT<CGTLinkManagerProp>();
    if (!p || m_index.revision != p->revision)
        return;
    Unfile(link);
}

std::span<CGTLink* const> CGTLinkManager::GetLinksFromTask(const CGTTask* task) const
{
    return LinksAt(GetIndex().from, task);
}

std::span<CGTLink* const> CGTLinkManager::GetLinksToTask(const CGTTask* task) const
{
    return LinksAt(GetIndex().to, task);
}

std::vector<CGTLink*> CGTLinkManager::GetLinksOfTask(const CGTTask* task) const
{
    const std::span<CGTLink* const> from = GetLinksFromTask(task);
    const std::span<CGTLink* const> to = GetLinksToTask(task);
    std::vector<CGTLink*> all;
    all.reserve(from.size() + to.size());
    std::merge(from.begin(), from.end(), to.begin(), to.end(), std::back_inserter(all), ByID);
    all.erase(std::unique(all.begin(), all.end()), all.end()); // a link from the task to itself
    return all;
}

CGTLink* CGTLinkManager::FindLinkBetween(const CGTTask* from, const CGTTask* to) const
{
    if (!from || !to)
        return nullptr;
    for (CGTLink* link : GetLinksFromTask(from))
        if (link->GetToTask() == to)
            return link;
    return nullptr;
}

// ---- IGTLinkManager ------------------------------------------------------------------------

std::int32_t CGTLinkManager::AddLink(IGTTask* from, IGTTask* to, std::int32_t type, double lag, std::int32_t unit,
                                     bool lagInUnit)
{
    auto* f = dynamic_cast<CGTTask*>(from);
    auto* t = dynamic_cast<CGTTask*>(to);
    // A deleted task is as missing as a null one: a link to it would vanish from the file.
    if (!IsLive(f) || !IsLive(t))
        return GTLinkMissingTask;
    return CreateLink(f, t, type, lag, unit, lagInUnit);
}

void CGTLinkManager::DeleteLink(IGTTask* from, IGTTask* to, std::int32_t type)
{
    auto* f = dynamic_cast<CGTTask*>(from);
    auto* t = dynamic_cast<CGTTask*>(to);
    if (f && t)
        RemoveLink(f, t, type);
}

IGTLink* CGTLinkManager::FindLink(IGTTask* from, IGTTask* to) const
{
    return FindLinkBetween(dynamic_cast<CGTTask*>(from), dynamic_cast<CGTTask*>(to));
}

IteratorT<IGTLink> CGTLinkManager::GetLinks() const
{
    return IteratorT<IGTLink>(
        std::make_unique<CGTInterfaceAlgT<IGTLink, CLinkAlgFull>>(CLinkAlgFull(this, GTIterForward)));
}

IteratorT<IGTLink> CGTLinkManager::GetLinksReverse() const
{
    return IteratorT<IGTLink>(
        std::make_unique<CGTInterfaceAlgT<IGTLink, CLinkAlgFull>>(CLinkAlgFull(this, GTIterBackward)));
}

namespace {
IteratorT<IGTLink> TaskWalk(const CGTLinkManager* manager, IGTTask* task, EGTIterDirection direction,
                            std::int32_t mode)
{
    return IteratorT<IGTLink>(std::make_unique<CGTInterfaceAlgT<IGTLink, CLinkAlgByMasterSlaveTask>>(
        CLinkAlgByMasterSlaveTask(manager, direction, dynamic_cast<CGTTask*>(task), mode)));
}
} // namespace

IteratorT<IGTLink> CGTLinkManager::GetLinksFrom(IGTTask* task) const
{
    return TaskWalk(this, task, GTIterForward, GTLinksFrom);
}
IteratorT<IGTLink> CGTLinkManager::GetLinksFromReverse(IGTTask* task) const
{
    return TaskWalk(this, task, GTIterBackward, GTLinksFrom);
}
IteratorT<IGTLink> CGTLinkManager::GetLinksTo(IGTTask* task) const
{
    return TaskWalk(this, task, GTIterForward, GTLinksTo);
}
IteratorT<IGTLink> CGTLinkManager::GetLinksToReverse(IGTTask* task) const
{
    return TaskWalk(this, task, GTIterBackward, GTLinksTo);
}
IteratorT<IGTLink> CGTLinkManager::GetLinksOf(IGTTask* task) const
{
    return TaskWalk(this, task, GTIterForward, GTLinksOf);
}
IteratorT<IGTLink> CGTLinkManager::GetLinksOfReverse(IGTTask* task) const
{
    return TaskWalk(this, task, GTIterBackward, GTLinksOf);
}

// ---- edits ---------------------------------------------------------------------------------

std::int32_t CGTLinkManager::CheckLinkEnds(CGTTask* from, CGTTask* to) const
{
    if (!IsLive(from) || !IsLive(to))
        return GTLinkMissingTask;
    if (FindLinkBetween(from, to))
        return GTLinkExists;
    if (from->IsProjectSummary() && to->IsProjectSummary())
        return GTLinkRefused;
    CGTProject* project = OwnProject(from);
    if (project != OwnProject(to))
        return GTLinkRefused;
    // The successor must show in the predecessor's project or in one that holds a copy of it.
    bool found = project && to->FindTreeItemOf(project);
    const CGTTreeItem* item = from->GetItem();
    for (std::int32_t i = 0; !found && item && i < item->GetLinkedCount(); ++i) {
        const CGTTreeItem* copy = item->GetLinkedItem(i);
        found = copy && to->FindTreeItemOf(copy->GetOwnerProject());
    }
    return found ? GTLinkValid : GTLinkRefused;
}

std::int32_t CGTLinkManager::ValidateLink(CGTTask* from, CGTTask* to, std::int32_t type, CGTLink* link)
{
    if (const std::int32_t code = CheckLinkEnds(from, to); code != GTLinkValid)
        return code;
    if (!m_checker)
        return GTLinkValid;
    return m_checker->CheckLink(from, to, type, link) != 0 ? GTLinkCycle : GTLinkValid;
}

bool CGTLinkManager::LagInDays(double& lag, std::int32_t unit, bool lagInUnit) const
{
    auto* objects = GetContext().GetObjectManager();
    if (lagInUnit && objects)
        if (auto* calendars =
                dynamic_cast<CGTCalendarManagerMS*>(objects->GetManagerObject(kGTClassCalendarManagerMS)))
            lag = calendars->UnitToDays(lag, unit);
    return IsQNDaySpan(lag);
}

bool CGTLinkManager::MakeLink(CGTTask* from, CGTTask* to, std::int32_t type, double lag, std::int32_t unit)
{
    auto* objects = GetContext().GetObjectManager();
    auto* link = objects ? dynamic_cast<CGTLink*>(objects->CreateObject(kGTClassLink)) : nullptr;
    auto* p = link ? link->GetStateT<CGTLinkProp>() : nullptr;
    if (!p)
        return false;
    p->from.Set(from);
    p->to.Set(to);
    p->type = type;
    p->lag = lag;
    p->lagUnit = unit;
    IndexAdd(link, from, to);
    WriteRevision(true);
    if (CGTEventManager* events = CGTEventManager::Find(GetKernel()))
        events->PostLinkAdd(link);
    return true;
}

std::int32_t CGTLinkManager::CreateLink(CGTTask* from, CGTTask* to, std::int32_t type, double lag,
                                        std::int32_t unit, bool lagInUnit)
{
    const std::int32_t code = ValidateLink(from, to, type, nullptr);
    if (code != GTLinkValid)
        return code;
    if (!GetContext().GetObjectManager() || !LagInDays(lag, unit, lagInUnit))
        return GTLinkRefused;
    CQNUpdateBracket<CQNKernel> update(*GetKernel());
    if (!MakeLink(from, to, type, lag, unit)) {
        update.Cancel();
        return GTLinkRefused;
    }
    return GTLinkValid;
}

std::vector<std::int32_t> CGTLinkManager::CreateLinks(const std::vector<SGTNewLink>& links)
{
    constexpr std::size_t kNone = SIZE_MAX;
    std::vector<std::int32_t> codes(links.size(), GTLinkRefused);
    if (links.empty() || !GetContext().GetObjectManager())
        return codes;
    // The checks of each link on its own (its tasks, a link already there, the tree, the lag)
    // read both tasks and their items. They are taken in the order of the predecessors'
    // addresses: a batch in any order then walks its tasks' memory forwards, where in the
    // batch's order each read of a large workspace is a cache miss of its own.
    std::vector<std::int32_t> ends(links.size());
    std::vector<std::uint64_t> pairIds(links.size(), 0);
    std::vector<double> lags(links.size(), 0.0);
    std::vector<std::uint8_t> lagFits(links.size(), 0);
    const std::vector<std::uint32_t> byAddress =
        GTOrderByAddress(links.size(), [&](std::size_t i) { return links[i].from; });
    for (const std::uint32_t at : byAddress) {
        const SGTNewLink& link = links[at];
        ends[at] = CheckLinkEnds(link.from, link.to);
        if (ends[at] != GTLinkValid && ends[at] != GTLinkRefused)
            continue;
        pairIds[at] = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(link.from->GetID())) << 32)
                      | static_cast<std::uint32_t>(link.to->GetID());
        if (ends[at] == GTLinkValid) {
            lags[at] = link.lag;
            lagFits[at] = LagInDays(lags[at], link.unit, link.lagInUnit);
        }
    }
    // The tasks' ids were read with the checks: the runs of repeated pairs, the index's room and
    // the filing ask for them without reading the tasks again.
    const auto fromId = [&](std::size_t i) { return static_cast<std::uint32_t>(pairIds[i] >> 32); };
    const auto toId = [&](std::size_t i) { return static_cast<std::uint32_t>(pairIds[i]); };
    // Then, in order, what depends on the links before. A later link between the same two
    // tasks as one to be made waits for that one: made, it exists; refused as a cycle, so is
    // the later one (the graph only grows). A link whose lag is refused after its cycle check
    // is checked but never made.
    //
    // The links of one predecessor lie together in the address order, in the batch's order:
    // each such run finds the links it repeats among its own few, where a table of every
    // pair of the batch is a cache miss per link on a large batch.
    std::vector<std::size_t> sameAs(links.size(), kNone);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> run; // successor id, link
    for (std::size_t begin = 0, end = 0; begin < byAddress.size(); begin = end) {
        for (end = begin + 1; end < byAddress.size() && links[byAddress[end]].from == links[byAddress[begin]].from;)
            ++end;
        if (end - begin < 2)
            continue;
        run.clear();
        for (std::size_t k = begin; k < end; ++k)
            if (const std::uint32_t at = byAddress[k]; ends[at] == GTLinkValid || ends[at] == GTLinkRefused)
                run.emplace_back(toId(at), at);
        std::sort(run.begin(), run.end());
        // Per successor, in the batch's order: the first link to be made, and those after it.
        for (std::size_t k = 0; k < run.size(); ++k) {
            const bool sameTasks = k > 0 && run[k - 1].first == run[k].first;
            std::size_t& maker = sameAs[run[k].second];
            if (sameTasks && sameAs[run[k - 1].second] != kNone)
                maker = sameAs[run[k - 1].second];
            else if (sameTasks && ends[run[k - 1].second] == GTLinkValid && lagFits[run[k - 1].second])
                maker = run[k - 1].second;
        }
    }
    std::vector<std::size_t> checked;
    std::vector<bool> makes;
    for (std::size_t i = 0; i < links.size(); ++i) {
        if (ends[i] == GTLinkMissingTask || ends[i] == GTLinkExists) {
            codes[i] = ends[i];
            continue;
        }
        if (sameAs[i] != kNone)
            continue;
        codes[i] = ends[i];
        if (codes[i] != GTLinkValid)
            continue;
        checked.push_back(i);
        makes.push_back(lagFits[i] != 0);
    }
    std::vector<std::pair<CGTTask*, CGTTask*>> pairs;
    pairs.reserve(checked.size());
    // The checker walks the checked links in address order too: the batch's order filtered,
    // where sorting again cost as much as the checks above at 100,000 links.
    std::vector<std::uint32_t> atChecked(links.size(), UINT32_MAX);
    for (std::size_t k = 0; k < checked.size(); ++k) {
        pairs.emplace_back(links[checked[k]].from, links[checked[k]].to);
        atChecked[checked[k]] = static_cast<std::uint32_t>(k);
    }
    std::vector<std::uint32_t> checkedByAddress;
    checkedByAddress.reserve(checked.size());
    for (const std::uint32_t at : byAddress)
        if (atChecked[at] != UINT32_MAX)
            checkedByAddress.push_back(atChecked[at]);
    const std::vector<std::int32_t> cycles = m_checker ? m_checker->CheckLinks(pairs, makes, checkedByAddress)
                                                       : std::vector<std::int32_t>(pairs.size(), 0);
    std::vector<std::uint32_t> filed;
    for (std::size_t k = 0; k < checked.size(); ++k)
        if (cycles[k] == 0 && makes[k]) {
            filed.push_back(fromId(checked[k]));
            filed.push_back(toId(checked[k]));
        }
    ReserveIndex(filed);
    CQNUpdateBracket<CQNKernel> update(*GetKernel());
    for (std::size_t k = 0; k < checked.size(); ++k) {
        // Each link made reads its two tasks and files itself in their slots of the index: asked
        // for a few links ahead (the batch's order is the links' order, not the tasks').
        if (const std::size_t ahead = k + kGTPrefetchAhead; ahead < checked.size()) {
            const std::size_t j = checked[ahead];
            GTPrefetchObject(links[j].from);
            GTPrefetchObject(links[j].to);
            if (fromId(j) < m_index.from.size() && toId(j) < m_index.to.size()) {
                __builtin_prefetch(&m_index.from[fromId(j)]);
                __builtin_prefetch(&m_index.to[toId(j)]);
            }
        }
        // The filing compares the link with the last one of each slot: that link's id, asked
        // for once the slots' lists have arrived.
        if (const std::size_t near = k + kGTPrefetchAhead / 2; near < checked.size()) {
            const std::size_t j = checked[near];
            for (const auto& [lists, id] : {std::pair{&m_index.from, fromId(j)}, std::pair{&m_index.to, toId(j)}})
                if (id < lists->size() && !(*lists)[id].IsEmpty())
                    GTPrefetchObject((*lists)[id].Back());
        }
        const std::size_t i = checked[k];
        const SGTNewLink& link = links[i];
        if (cycles[k] != 0)
            codes[i] = GTLinkCycle;
        else if (!makes[k] || !MakeLink(link.from, link.to, link.type, lags[i], link.unit))
            codes[i] = GTLinkRefused;
    }
    for (std::size_t i = 0; i < links.size(); ++i)
        if (sameAs[i] != kNone)
            codes[i] = codes[sameAs[i]] == GTLinkValid ? GTLinkExists : codes[sameAs[i]];
    return codes;
}

void CGTLinkManager::RemoveLink(CGTTask* from, CGTTask* to, std::int32_t type)
{
    if (!from || !to)
        return;
    for (CGTLink* link : GetLinksFromTask(from))
        if (link->GetToTask() == to && link->GetType() == type) {
            RemoveLinkObject(link, true);
            return;
        }
}

void CGTLinkManager::RemoveLinkObject(CGTLink* link, bool announce)
{
    if (!IsLive(link))
        return;
    CQNUpdateBracket<CQNKernel> update(*GetKernel());
    CGTTask* from = link->GetFromTask();
    CGTTask* to = link->GetToTask();
    IndexRemove(link);
    const std::size_t index = IndexOfLink(link);
    if (auto* p = GetStateT<CGTLinkManagerProp>(); p && index != SIZE_MAX)
        p->links.erase(index);
    WriteRevision(true);
    link->MarkDeleted();
    if (announce)
        if (CGTEventManager* events = CGTEventManager::Find(GetKernel()))
            events->PostLinkDel(link, from, to);
}

std::int32_t CGTLinkManager::SetLinkFrom(CGTLink* link, CGTTask* task)
{
    if (!IsLive(link))
        return GTLinkMissingTask;
    CGTTask* old = link->GetFromTask();
    if (task == old)
        return GTLinkValid;
    const std::int32_t code = ValidateLink(task, link->GetToTask(), link->GetType(), link);
    if (code != GTLinkValid)
        return code;
    CQNUpdateBracket<CQNKernel> update(*GetKernel());
    if (CGTEventManager* events = CGTEventManager::Find(GetKernel()))
        events->PostLinkUpdateFrom(link, old, task);
    IndexRemove(link);
    link->GetStateT<CGTLinkProp>()->from.Set(task);
    IndexAdd(link, task, link->GetToTask());
    WriteRevision(true);
    return GTLinkValid;
}

std::int32_t CGTLinkManager::SetLinkTo(CGTLink* link, CGTTask* task)
{
    if (!IsLive(link))
        return GTLinkMissingTask;
    CGTTask* old = link->GetToTask();
    if (task == old)
        return GTLinkValid;
    const std::int32_t code = ValidateLink(link->GetFromTask(), task, link->GetType(), link);
    if (code != GTLinkValid)
        return code;
    CQNUpdateBracket<CQNKernel> update(*GetKernel());
    if (CGTEventManager* events = CGTEventManager::Find(GetKernel()))
        events->PostLinkUpdateTo(link, old, task);
    IndexRemove(link);
    link->GetStateT<CGTLinkProp>()->to.Set(task);
    IndexAdd(link, link->GetFromTask(), task);
    WriteRevision(true);
    return GTLinkValid;
}

std::int32_t CGTLinkManager::SetLinkType(CGTLink* link, std::int32_t type)
{
    if (!IsLive(link) || link->GetType() == type)
        return GTLinkValid;
    // The link itself joins its two tasks, so 3 is the answer of a change that may go ahead.
    const std::int32_t code = ValidateLink(link->GetFromTask(), link->GetToTask(), type, link);
    if (code != GTLinkValid && code != GTLinkExists)
        return code;
    CQNUpdateBracket<CQNKernel> update(*GetKernel());
    const std::int32_t old = link->GetType();
    if (CGTEventManager* events = CGTEventManager::Find(GetKernel()))
        events->PostLinkUpdateType(link, old, type);
    link->GetStateT<CGTLinkProp>()->type = type;
    return code;
}

void CGTLinkManager::SetLinkLag(CGTLink* link, double days, std::int32_t unit)
{
    if (!IsLive(link) || !IsQNDaySpan(days))
        return;
    if (link->GetLag() == days && link->GetLagUnit() == unit)
        return;
    CQNUpdateBracket<CQNKernel> update(*GetKernel());
    const double old = link->GetLag();
    if (CGTEventManager* events = CGTEventManager::Find(GetKernel()))
        events->PostLinkUpdateLag(link, old, days);
    auto* p = link->GetStateT<CGTLinkProp>();
    p->lag = days;
    p->lagUnit = unit;
}

void CGTLinkManager::SetLinkLagInUnit(CGTLink* link, double value, std::int32_t unit)
{
    auto* objects = GetContext().GetObjectManager();
    auto* calendars =
        objects ? dynamic_cast<CGTCalendarManagerMS*>(objects->GetManagerObject(kGTClassCalendarManagerMS)) : nullptr;
    SetLinkLag(link, calendars ? calendars->UnitToDays(value, unit) : value, unit);
}

// ---- bounds and checks ---------------------------------------------------------------------

bool CGTLinkManager::GetLinkBounds(CGTTask* task, double& startBound, bool& hasStart, double& finishBound,
                                   bool& hasFinish)
{
    const CGTCalendarManagerMS* calendars = m_calendars.Get(GetContext());
    return GetLinkBounds(task, calendars ? calendars->GetFirstCalendar() : nullptr, startBound, hasStart, finishBound,
                         hasFinish);
}

bool CGTLinkManager::GetLinkBounds(CGTTask* task, const IGTCalendarMSGeneral* calendar, double& startBound,
                                   bool& hasStart, double& finishBound, bool& hasFinish)
{
    hasStart = false;
    hasFinish = false;
    CGTDependencyManager* dependencies = m_dependencies.Get(GetContext());
    if (!dependencies || !task)
        return false;
    // Asked of every task an edit recalculates: the list's room is kept between calls.
    thread_local std::vector<CGTPredecessorInfo> predecessors;
    dependencies->GetPredecessorsOf(task, predecessors);
    if (predecessors.empty())
        return false;
    for (const CGTPredecessorInfo& entry : predecessors) {
        if (!entry.task)
            continue;
        const SGTLinkTypeInfo* link = GTFindLinkType(entry.type);
        if (!link)
            continue;
        const double date =
            link->reads == GTLinkEndStart ? entry.task->GetDesignStart() : entry.task->GetDesignFinish();
        bool* flag = link->binds == GTLinkEndStart ? &hasStart : &hasFinish;
        double* bound = link->binds == GTLinkEndStart ? &startBound : &finishBound;
        double candidate = date + entry.lag;
        // Most links have no lag: no work added answers the date itself, without the call.
        if (calendar && entry.lag != 0.0)
            calendar->AddWork(date, entry.lag, candidate, nullptr);
        if (!*flag || candidate > *bound) {
            *bound = candidate;
            *flag = true;
        }
    }
    return hasStart || hasFinish;
}

std::int32_t CGTLinkManager::CheckSubproject(IGTProject* project, IGTTask* task, std::int32_t position)
{
    return m_checker ? m_checker->CheckSubproject(project, task, position) : 5;
}

bool CGTLinkManager::IsLinkInsideTree(CGTLink* link)
{
    return m_checker && m_checker->IsLinkInsideTree(link);
}

// ---- events --------------------------------------------------------------------------------

int CGTLinkManager::OnBeginEvents(const EventList&)
{
    m_movedTasks.clear();
    m_movedSubtreeTasks.clear();
    return 0;
}

void CGTLinkManager::RemoveLinksOfTask(CGTTask* task, bool keepInsideTree)
{
    if (!task)
        return;
    // A copy: removing changes the index being read.
    for (CGTLink* link : GetLinksOfTask(task)) {
        if (keepInsideTree && IsLinkInsideTree(link))
            continue;
        RemoveLinkObject(link, true);
    }
}

void CGTLinkManager::NoteMoved(CGTTreeItem* item)
{
    auto* task = item ? dynamic_cast<CGTTask*>(item->GetObject()) : nullptr;
    if (!task)
        return;
    m_movedTasks.insert(task);
    m_movedSubtreeTasks.erase(task);
    CGTTreeItemManager* tree = item->GetManager();
    if (!tree)
        return;
    for (auto it = tree->GetItems(item, false); !it.IsEnd(); it.Next())
        if (auto* below = dynamic_cast<CGTTask*>(it.GetCurrent()->GetTask()); below && !m_movedTasks.count(below))
            m_movedSubtreeTasks.insert(below);
}

int CGTLinkManager::OnEvent(CQNEventT<CQNEventEnum>* event)
{
    switch (static_cast<std::int32_t>(event->GetID())) {
    case CGTEventTaskDel::kID:
        RemoveLinksOfTask(static_cast<CGTEventTaskDel*>(event)->GetTask(), false);
        break;
    case CGTEventTreeItemDel::kID:
        RemoveLinksOfTask(static_cast<CGTEventTreeItemDel*>(event)->GetTask(), true);
        break;
    case CGTEventTreeItemShiftLeft::kID:
    case CGTEventTreeItemShiftRight::kID:
        NoteMoved(static_cast<CGTEventTreeItem*>(event)->GetTreeItem());
        break;
    case CGTEventTreeItemChangeParent::kID: {
        auto* e = static_cast<CGTEventTreeItemChangeParent*>(event);
        CGTTreeItem* item = e->GetTreeItem();
        // An item placed for the first time has no links that a move could cut.
        if (item && !item->IsDeleted() && e->GetOldParent())
            NoteMoved(item);
        break;
    }
    default:
        break;
    }
    return 0;
}

int CGTLinkManager::OnEndEvents(const EventList&)
{
    if (m_movedTasks.empty())
        return 0;
    auto inMoved = [this](CGTTask* t) { return m_movedTasks.count(t) != 0; };
    auto inSubtree = [this](CGTTask* t) { return m_movedSubtreeTasks.count(t) != 0; };
    // Only links that touch a moved task can cross the cut.
    std::vector<CGTLink*> candidates;
    for (const auto* set : {&m_movedTasks, &m_movedSubtreeTasks})
        for (CGTTask* task : *set) {
            const std::vector<CGTLink*> links = GetLinksOfTask(task);
            candidates.insert(candidates.end(), links.begin(), links.end());
        }
    std::sort(candidates.begin(), candidates.end(), ByID);
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    std::vector<CGTLink*> remove;
    for (CGTLink* link : candidates) {
        CGTTask* from = link->GetFromTask();
        CGTTask* to = link->GetToTask();
        if (inMoved(from) != inMoved(to))
            remove.push_back(link);
        else if (inSubtree(from) != inSubtree(to))
            remove.push_back(link);
    }
    for (CGTLink* link : remove)
        RemoveLinkObject(link, true);
    m_movedTasks.clear();
    m_movedSubtreeTasks.clear();
    return 0;
}
