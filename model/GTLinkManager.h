#pragma once
// The link manager (class 0x1004): the list of every link of the workspace, in the order the
// links were made or loaded, and every change of links. Links are created, re-pointed,
// retyped and deleted only here; each change is validated first and refused silently with a
// code (EGTLinkCheck in model/GTLink.h), then runs in its own update and posts its link event.
//
// It also removes links that a task-tree change made meaningless (a deleted task or item, a
// subtree moved under another parent), and computes the date bounds that incoming links put
// on a task (GetLinkBounds, called by task recalculation).
//
// Indexes: links by predecessor and by successor, in slots by task id (the object table hands
// out ids densely), kept beside the snapshot record. Undo and redo move each link they put
// back to its restored tasks' slots; the index is rebuilt from the list only when the
// record's revision shows that it fell behind (a cancelled update, a load). FindLink, the
// per-task walks and the bounds never scan the whole list nor hash.

#include "kernel/QNCowList.h"
#include "kernel/QNKernelObject.h"
#include "kernel/QNObjectPtr.h"
#include "model/GTClassID.h"
#include "model/GTIterator.h"
#include "model/GTKeptManager.h"
#include "model/GTLink.h"

#include <cstdint>
#include <functional>
#include <set>
#include <span>
#include <vector>

class CGTCalendarManagerMS;
class CGTDependencyManager;
class CGTProject;
class IGTProject;
class IGTLinkCycleChecker;
class CGTTreeItem;
class IGTCalendarMSGeneral;

using CGTLinkRef = CQNObjectPtrT<CGTLink>;

struct CGTLinkManagerFields {
    CQNCowList<CGTLinkRef> links;
    // Changes whenever a link joins or leaves the list or changes its tasks; a value that no
    // longer matches the manager's indexes means the list came back without them (a cancel,
    // or an undo or redo while they were behind).
    std::uint64_t revision = 0;
    bool operator==(const CGTLinkManagerFields&) const = default;
};
using CGTLinkManagerProp = CQNStateRecordT<CGTLinkManagerFields>;

// One link of a batch for CGTLinkManager::CreateLinks, with CreateLink's arguments.
struct SGTNewLink {
    CGTTask* from = nullptr;
    CGTTask* to = nullptr;
    std::int32_t type = GTLinkFinishStart;
    double lag = 0.0;
    std::int32_t unit = 0;
    bool lagInUnit = false;
};

// The links of one task on one side of the link manager's index, in id order, in one word:
// none, the link itself while it is the only one, or (low bit set) a block on the heap with
// their count, its room and the links. The index holds a word per object id and side, and
// most tasks have a link or two each way.
class CGTTaskLinks {
public:
    CGTTaskLinks() = default;
    CGTTaskLinks(const CGTTaskLinks&) = delete;
    CGTTaskLinks& operator=(const CGTTaskLinks&) = delete;
    CGTTaskLinks(CGTTaskLinks&& other) noexcept : m_word(other.m_word) { other.m_word = nullptr; }
    CGTTaskLinks& operator=(CGTTaskLinks&& other) noexcept
    {
        if (this != &other) {
            FreeBlock();
            m_word = other.m_word;
            other.m_word = nullptr;
        }
        return *this;
    }
    ~CGTTaskLinks() { FreeBlock(); }

    std::span<CGTLink* const> View() const
    {
        if (const Block* block = GetBlock())
            return {Links(block), block->count};
        return {&m_word, m_word ? 1u : 0u};
    }
    std::size_t Size() const { return View().size(); }
    bool IsEmpty() const { return View().empty(); }
    CGTLink* Back() const { return View().back(); }
    // Puts the link before the entry at `at` (Size(): at the end).
    void Insert(std::size_t at, CGTLink* link);
    void PushBack(CGTLink* link) { Insert(Size(), link); }
    // Drops every entry that is the link; the others keep their order.
    void Remove(const CGTLink* link);
    // Empty, keeping the room.
    void Clear();
    // Room for that many links in all.
    void Reserve(std::size_t count);

private:
    struct Block {
        std::uint32_t count;
        std::uint32_t room;
    };
    Block* GetBlock() const
    {
        const auto bits = reinterpret_cast<std::uintptr_t>(m_word);
        return bits & 1 ? reinterpret_cast<Block*>(bits & ~std::uintptr_t(1)) : nullptr;
    }
    static CGTLink** Links(const Block* block)
    {
        return reinterpret_cast<CGTLink**>(const_cast<Block*>(block) + 1);
    }
    // The links moved into a block of that room (at least their count).
    void Regrow(std::size_t room);
    void FreeBlock();

    CGTLink* m_word = nullptr; // a link, or a tagged Block* that this object owns
};

// Which links of a task a walk gives.
enum EGTLinkSide : std::int32_t { GTLinksFrom = 0, GTLinksTo = 1, GTLinksOf = 2 };

class IGTLinkManager : public virtual IQNKernelObject {
public:
    // 4 when a task is missing, else CreateLink's code.
    virtual std::int32_t AddLink(IGTTask* from, IGTTask* to, std::int32_t type, double lag, std::int32_t unit,
                                 bool lagInUnit) = 0;
    virtual void DeleteLink(IGTTask* from, IGTTask* to, std::int32_t type) = 0;
    // The first link from -> to of any type, or null.
    virtual IGTLink* FindLink(IGTTask* from, IGTTask* to) const = 0;
    virtual IteratorT<IGTLink> GetLinks() const = 0;
    virtual IteratorT<IGTLink> GetLinksReverse() const = 0;
    virtual IteratorT<IGTLink> GetLinksFrom(IGTTask* task) const = 0;
    virtual IteratorT<IGTLink> GetLinksFromReverse(IGTTask* task) const = 0;
    virtual IteratorT<IGTLink> GetLinksTo(IGTTask* task) const = 0;
    virtual IteratorT<IGTLink> GetLinksToReverse(IGTTask* task) const = 0;
    virtual IteratorT<IGTLink> GetLinksOf(IGTTask* task) const = 0;
    virtual IteratorT<IGTLink> GetLinksOfReverse(IGTTask* task) const = 0;
};

class CGTLinkManager;
struct CLinkAlgTraits {
    static std::size_t Count(const CGTLinkManager* manager);
    static CGTLink* Element(const CGTLinkManager* manager, std::size_t index);
};
// Every link of the list, forward from the first or backward from the last.
class CLinkAlgFull : public CGTListAlgT<CGTLink, CGTLinkManager, CLinkAlgTraits> {
public:
    using CGTListAlgT::CGTListAlgT;
    std::unique_ptr<IteratorAlgorithmT<CGTLink>> Clone() const override { return std::make_unique<CLinkAlgFull>(*this); }
};

// The links of one task (mode: EGTLinkSide) in list order. The matching links are taken from
// the manager's index when the walk starts, so the walk costs the task's links, not the list.
class CLinkAlgByMasterSlaveTask : public IteratorAlgorithmT<CGTLink> {
public:
    CLinkAlgByMasterSlaveTask(const CGTLinkManager* manager, EGTIterDirection direction, const CGTTask* task,
                              std::int32_t mode);
    std::unique_ptr<IteratorAlgorithmT<CGTLink>> Clone() const override
    {
        return std::make_unique<CLinkAlgByMasterSlaveTask>(*this);
    }
    void Next() override { Step(1); }
    void Prev() override { Step(-1); }
    bool IsEnd() const override { return m_index < 0 || m_index >= static_cast<std::int32_t>(m_links.size()); }
    CGTLink* Get() const override { return IsEnd() ? nullptr : m_links[static_cast<std::size_t>(m_index)]; }
    bool IsEqual(const IteratorAlgorithmT<CGTLink>& other) const override;

private:
    void Step(std::int32_t k);

    const CGTLinkManager* m_manager;
    const CGTTask* m_task;
    std::int32_t m_mode;
    std::int32_t m_direction;
    std::int32_t m_index = -1;
    std::vector<CGTLink*> m_links;
};

class CGTLinkManager : public IGTLinkManager, public CQNKernelManager, public CQNEventListener {
public:
    explicit CGTLinkManager(CQNKernelContext& context);
    ~CGTLinkManager() override;

    nb_ClassID GetClassID() const override { return kGTClassLinkManager; }
    bool IsKindOf(nb_ClassID id) const override { return id == kGTClassLinkManager; }
    std::unique_ptr<CQNStateUndoObjectData> CreateStateData() const override
    {
        return std::make_unique<CGTLinkManagerProp>();
    }
    // Joins the kernel event manager.
    void Init() override;
    // Writes nothing (the links' Init rebuilds the list); very old files carry a list of ids.
    void Serialize(CQNArch& archive) override;
    // Factories of links and of the cycle checker.
    void GetObjectClasses(FactoryMap& classes) override;
    // Makes the workspace's cycle checker (single instance) and keeps it.
    void OnRegistered() override;
    void OnObjectsPasted(const std::vector<std::int32_t>& newIds,
                         const std::map<std::uint32_t, std::uint32_t>& params) override;
    // A load into a current index files its links at its end (see AddToList).
    void OnBeginLoad() override;
    void OnEndLoad() override;

    // Event listener: removes the links of deleted tasks and items, and those between a moved
    // subtree and the rest of its tree.
    int OnBeginEvents(const EventList& events) override;
    int OnEvent(CQNEventT<CQNEventEnum>* event) override;
    int OnEndEvents(const EventList& events) override;

    // IGTLinkManager
    std::int32_t AddLink(IGTTask* from, IGTTask* to, std::int32_t type, double lag, std::int32_t unit,
                         bool lagInUnit) override;
    void DeleteLink(IGTTask* from, IGTTask* to, std::int32_t type) override;
    IGTLink* FindLink(IGTTask* from, IGTTask* to) const override;
    IteratorT<IGTLink> GetLinks() const override;
    IteratorT<IGTLink> GetLinksReverse() const override;
    IteratorT<IGTLink> GetLinksFrom(IGTTask* task) const override;
    IteratorT<IGTLink> GetLinksFromReverse(IGTTask* task) const override;
    IteratorT<IGTLink> GetLinksTo(IGTTask* task) const override;
    IteratorT<IGTLink> GetLinksToReverse(IGTTask* task) const override;
    IteratorT<IGTLink> GetLinksOf(IGTTask* task) const override;
    IteratorT<IGTLink> GetLinksOfReverse(IGTTask* task) const override;

    // Validates, then makes the link in one update and posts its add event. 0 or the code.
    std::int32_t CreateLink(CGTTask* from, CGTTask* to, std::int32_t type, double lag, std::int32_t unit,
                            bool lagInUnit);
    // Makes the links in one update, with the codes CreateLink would give them one after the
    // other (each made link counts for the ones after it), missing tasks as AddLink answers
    // them. The cycle checks share one pass over the graph instead of a delivery of the
    // queued events and a search per link.
    std::vector<std::int32_t> CreateLinks(const std::vector<SGTNewLink>& links);
    // 0 valid, 1 cycle/ancestry/same task, 2 refused, 3 a link from -> to exists. The link
    // being changed (null for a new one) is passed on to the cycle check.
    std::int32_t ValidateLink(CGTTask* from, CGTTask* to, std::int32_t type, CGTLink* link);
    // Deletes the first link from -> to of exactly that type, if any.
    void RemoveLink(CGTTask* from, CGTTask* to, std::int32_t type);
    CGTLink* FindLinkBetween(const CGTTask* from, const CGTTask* to) const;
    std::int32_t SetLinkFrom(CGTLink* link, CGTTask* task);
    std::int32_t SetLinkTo(CGTLink* link, CGTTask* task);
    // 0 when unchanged; otherwise the validation code, which is 3 after a successful change.
    std::int32_t SetLinkType(CGTLink* link, std::int32_t type);
    void SetLinkLag(CGTLink* link, double days, std::int32_t unit);
    void SetLinkLagInUnit(CGTLink* link, double value, std::int32_t unit);

    // The bounds that the task's incoming links (and those into every phase above it) put on
    // its start and finish, over the standard calendar: each bound the latest candidate.
    // False when neither bound is set (also without a dependency manager).
    bool GetLinkBounds(CGTTask* task, double& startBound, bool& hasStart, double& finishBound, bool& hasFinish);
    // The same over the standard calendar the caller already holds (null: plain days).
    bool GetLinkBounds(CGTTask* task, const IGTCalendarMSGeneral* calendar, double& startBound, bool& hasStart,
                       double& finishBound, bool& hasFinish);

    // The cycle checker's answers (model/GTLinkCycleChecker.h).
    std::int32_t CheckSubproject(IGTProject* project, IGTTask* task, std::int32_t position);
    bool IsLinkInsideTree(CGTLink* link);
    IGTLinkCycleChecker* GetCycleChecker() const { return m_checker; }

    // Undo and redo: the manager's record and each link they put back (CGTLink's restore).
    void OnStateRestored(std::int32_t kind) override;
    void FollowRestoredLink(CGTLink* link);

    // The list, in order.
    std::size_t GetLinkCount() const;
    CGTLink* GetLinkAt(std::size_t index) const;
    // The live links whose predecessor (successor) is the task, in list order.
    // Valid until the links change.
    std::span<CGTLink* const> GetLinksFromTask(const CGTTask* task) const;
    std::span<CGTLink* const> GetLinksToTask(const CGTTask* task) const;
    // Both, in list order, each link once.
    std::vector<CGTLink*> GetLinksOfTask(const CGTTask* task) const;
    // Calls visit with each live link that has both tasks, in list order. When the per-task
    // lists are behind (after an open), they are built in the same pass: the graph's build
    // at the end of a load walks the links anyway, so the first command finds them ready.
    // visit must not change the links.
    void ForEachLink(const std::function<void(CGTLink*)>& visit) const;

    // A link joins the list unless a reference with its id is there (the link's Init).
    void AddToList(CGTLink* link);
    // Gives back the per-task lists; they are built again at their next use.
    void ReleaseWorkMemory();

    static CGTLinkManager* Find(CQNKernel* kernel);

private:
    using LinksByTask = std::vector<CGTTaskLinks>; // by task id
    struct Index {
        LinksByTask from;
        LinksByTask to;
        std::uint64_t revision = UINT64_MAX; // the record revision it reflects
    };
    static std::span<CGTLink* const> LinksAt(const LinksByTask& lists, const CGTTask* task);
    static CGTTaskLinks& SlotOf(LinksByTask& lists, const CGTTask* task);

    // The index, rebuilt first when the record moved away from it.
    const Index& GetIndex() const;
    // Builds the index from the list in one pass, calling visit (if any) with each link filed.
    void RebuildIndex(const std::function<void(CGTLink*)>* visit) const;
    void IndexAdd(CGTLink* link, const CGTTask* from, const CGTTask* to);
    // Room in the current index's lists for the links to be filed: each from task's id, to
    // task's id.
    void ReserveIndex(const std::vector<std::uint32_t>& fromTo);
    void IndexRemove(CGTLink* link);
    // Writes a fresh revision into the record; the index follows it when it was current and
    // the caller keeps it so.
    void WriteRevision(bool indexFollows);
    void NoteRevisionSeen(std::uint64_t revision) const;
    // Files the link in its tasks' slots, in id order; unfiles it from the slots it is in.
    void File(CGTLink* link, const CGTTask* from, const CGTTask* to) const;
    void Unfile(CGTLink* link) const;
    std::size_t IndexOfLink(const CGTLink* link) const;
    // ValidateLink's checks before the cycle check.
    std::int32_t CheckLinkEnds(CGTTask* from, CGTTask* to) const;
    // The lag in days; false when it lies beyond the date range.
    bool LagInDays(double& lag, std::int32_t unit, bool lagInUnit) const;
    // Makes a validated link inside the caller's update and posts its add event.
    bool MakeLink(CGTTask* from, CGTTask* to, std::int32_t type, double lag, std::int32_t unit);
    // Takes the link out of the list and marks it deleted; announce posts its delete event.
    void RemoveLinkObject(CGTLink* link, bool announce);
    void NoteMoved(CGTTreeItem* item);
    void RemoveLinksOfTask(CGTTask* task, bool keepInsideTree);

    IGTLinkCycleChecker* m_checker = nullptr;
    CGTKeptManager<CGTDependencyManager> m_dependencies{kGTClassDependencyManager};
    CGTKeptManager<CGTCalendarManagerMS> m_calendars{kGTClassCalendarManagerMS};
    mutable Index m_index;
    std::uint64_t m_nextRevision = 1;
    // The record's revision as this manager last wrote, restored or read it, and the undo
    // manager's rollback count then: a restore that finds the index at that revision knows
    // the index matched the record it replaced (a cancelled update rolls back unannounced).
    mutable std::uint64_t m_seenRevision = UINT64_MAX;
    mutable std::uint64_t m_seenRollbacks = 0;
    // Where the links a load listed into a current index begin in the list (SIZE_MAX: none):
    // the index counts as current but holds them only once their tasks are read and filed.
    mutable std::size_t m_waitingFrom = SIZE_MAX;
    std::set<CGTTask*> m_movedTasks;
    std::set<CGTTask*> m_movedSubtreeTasks;
};
