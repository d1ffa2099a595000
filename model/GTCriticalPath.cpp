#include "model/GTCriticalPath.h"

#include "kernel/QNAssert.h"
#include "kernel/QNKernel.h"
#include "kernel/QNStateUndoManager.h"
#include "model/GTCalendarManagerMS.h"
#include "model/GTDependencyManager.h"
#include "model/GTExactCast.h"
#include "model/GTLink.h"
#include "model/GTPlanArrays.h"
#include "model/GTPrefetch.h"
#include "model/GTProject.h"
#include "model/GTProjectManager.h"
#include "model/GTTask.h"
#include "model/GTTreeItem.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <typeinfo>
#include <unordered_set>

namespace {

// The slack within which a task counts as critical (the task model's tolerance).
constexpr double kCriticalEps = 1e-6;

// A sorted set changed by one value.
void KeepInSet(std::vector<std::int32_t>& set, std::int32_t value, bool in)
{
    const auto it = std::lower_bound(set.begin(), set.end(), value);
    const bool there = it != set.end() && *it == value;
    if (in && !there)
        set.insert(it, value);
    else if (!in && there)
        set.erase(it);
}

} // namespace

std::int32_t SGTCriticalPathInput::AddTask(double designStart, double designDuration, EGTCriticalPathKind kind)
{
    SGTCriticalPathTask task;
    task.designStart = designStart;
    task.designDuration = designDuration;
    task.kind = kind;
    tasks.push_back(task);
    return static_cast<std::int32_t>(tasks.size() - 1);
}

void SGTCriticalPathInput::AddStructural(std::int32_t child, std::int32_t parent)
{
    SGTCriticalPathEdge edge;
    edge.from = child;
    edge.to = parent;
    edge.structural = true;
    edges.push_back(edge);
}

void SGTCriticalPathInput::AddLink(std::int32_t from, std::int32_t to, std::int32_t type, double lag)
{
    SGTCriticalPathEdge edge;
    edge.from = from;
    edge.to = to;
    edge.type = type;
    edge.lag = lag;
    edges.push_back(edge);
}

CGTCriticalPathEngine::CGTCriticalPathEngine() = default;
CGTCriticalPathEngine::~CGTCriticalPathEngine() = default;

void CGTCriticalPathEngine::Run(const IGTCalendarMSGetData& calendarIn, const SGTCriticalPathInput& input,
                                SGTCriticalPathOutput& output)
{
    // A run changes no calendar, so one work index answers all its questions; its sums stay
    // for the next run while the calendar does.
    m_workTime.Refresh(calendarIn);
    CGTWorkTimeIndex& calendar = m_workTime;
    const auto nodeCount = static_cast<std::int32_t>(input.tasks.size());
    m_beforeKept = false;
    m_finishPutBack = false;

    output.tasks.assign(input.tasks.size(), SGTCriticalPathResult{});
    for (std::int32_t v = 0; v < nodeCount; ++v) {
        const SGTCriticalPathTask& in = input.tasks[v];
        SGTCriticalPathResult& out = output.tasks[v];
        out.earlyStart = in.earlyStart;
        out.earlyFinish = in.earlyFinish;
        out.lateStart = in.lateStart;
        out.lateFinish = in.lateFinish;
        out.startSlack = in.startSlack;
        out.finishSlack = in.finishSlack;
        out.critical = in.critical;
    }
    output.startTasks.clear();
    output.endTasks.clear();
    output.projectStart = 0.0;
    output.projectFinish = 0.0;
    output.cycleNodeCount = 0;

    // Most runs follow an edit that changed no edge: the order and the cycles still hold.
    if (NeedsEdges(input)) {
        for (const SGTCriticalPathEdge& edge : input.edges) {
            QN_ASSERT(edge.from >= 0 && edge.to >= 0 && edge.from < nodeCount && edge.to < nodeCount);
        }
        const std::int32_t absent = MarkAbsent(input);
        // Every list is made again: no slot names an old lag.
        m_lags.assign(1, 0.0);
        m_lagPlace = {};
        BuildSlots(input);
        Order(nodeCount);
        if (static_cast<std::int32_t>(m_order.size()) + absent < nodeCount) {
            // Kahn left nodes over: find those that lie on a cycle, drop their edges, order again.
            MarkCycles(nodeCount);
            BuildSlots(input);
            Order(nodeCount);
            QN_ASSERT(m_order.size() + static_cast<std::size_t>(absent) +
                          static_cast<std::size_t>(std::count(m_onCycle.begin(), m_onCycle.end(), kOnCycle)) ==
                      input.tasks.size());
        }
        KeepGraph(input, nodeCount);
        DropNodeSlots();
    }
    std::int32_t absent = 0;
    for (std::int32_t v = 0; v < nodeCount; ++v) {
        absent += m_onCycle[v] == kAbsent;
        if (m_onCycle[v] == kOnCycle) {
            output.tasks[v].onCycle = true;
            ++output.cycleNodeCount;
        }
    }

    ListStartAndEnd(nodeCount, output);

    output.projectStart = ProjectStart(input);

    // The passes read and write the nodes by rank.
    const std::size_t ranks = m_order.size();
    SizeRankArrays(ranks);
    // Gathered and scattered in node order: the large arrays are read and written in order,
    // the small rank arrays at random.
    for (std::int32_t v = 0; v < nodeCount; ++v) {
        const std::int32_t r = m_rankOf[static_cast<std::size_t>(v)];
        if (r < 0)
            continue;
        const SGTCriticalPathTask& in = input.tasks[v];
        m_early[r] = Dates{in.earlyStart, in.earlyFinish};
        m_late[r] = Dates{in.lateStart, in.lateFinish};
        m_reached[r] = 0;
        m_duration[r] = Duration(calendar, in);
        m_phase[r] = in.kind == GTCriticalPathPhase;
    }
    Forward(calendar, output.projectStart, output.projectFinish);
    Backward(calendar, output.projectFinish);

    for (std::int32_t v = 0; v < nodeCount; ++v)
        if (m_rankOf[static_cast<std::size_t>(v)] >= 0)
            WriteResult(calendar, v, input.tasks[v], output.tasks[v]);
    for (std::size_t r = 0; r < ranks; ++r)
        if (m_order[r] >= 0 && m_phase[r])
            RollUpPhase(calendar, r, input, output);
    m_acyclic = static_cast<std::int32_t>(GetOrderedCount()) + absent == nodeCount;
    m_ready = true;
}

bool CGTCriticalPathEngine::NeedsEdges(const SGTCriticalPathInput& input) const
{
    const bool sameEdges = input.edgesRevision ? input.edgesRevision == m_edgesRevision
                                               : m_edgesRevision == 0 && input.edges == m_graphEdges;
    return static_cast<std::int32_t>(input.tasks.size()) != m_graphNodeCount || !sameEdges || m_nodeSlotsStale;
}

bool CGTCriticalPathEngine::HoldsEdges(const SGTCriticalPathInput& input) const
{
    if (!input.edgesRevision || input.edgesRevision != m_edgesRevision || NeedsEdges(input) || !m_acyclic)
        return false;
    const auto count = static_cast<std::int32_t>(input.tasks.size());
    const auto rankOf = [&](std::int32_t v) { return v >= 0 && v < count ? m_rankOf[static_cast<std::size_t>(v)] : -1; };
    // Each source's out slots are its edges in input order: met one by one, each list to its end.
    std::int32_t from = -1;
    std::int32_t at = 0;
    std::int32_t end = 0;
    std::size_t met = 0;
    for (const SGTCriticalPathEdge& edge : input.edges) {
        if (edge.from != from) {
            if (at != end || edge.from < from || rankOf(edge.from) < 0)
                return false;
            from = edge.from;
            const SlotRange span = m_rankOutSpan[static_cast<std::size_t>(rankOf(from))];
            at = span.begin;
            end = span.end;
        }
        if (at == end)
            return false;
        const Slot slot = m_rankOut[static_cast<std::size_t>(at++)];
        const std::uint32_t code = KindCode(edge);
        if (slot.node != rankOf(edge.to) || (slot.how & ((1u << kKindBits) - 1)) != code ||
            (code < 4 && std::bit_cast<std::uint64_t>(LagOf(slot)) != std::bit_cast<std::uint64_t>(edge.lag)))
            return false;
        ++met;
    }
    if (at != end)
        return false;
    std::size_t slots = 0;
    for (std::size_t r = 0; r < m_order.size(); ++r)
        if (m_order[r] >= 0)
            slots += static_cast<std::size_t>(m_rankOutSpan[r].end - m_rankOutSpan[r].begin);
    return met == slots;
}

std::int32_t CGTCriticalPathEngine::MarkAbsent(const SGTCriticalPathInput& input)
{
    m_onCycle.assign(input.tasks.size(), 0);
    std::int32_t absent = 0;
    for (std::size_t v = 0; v < input.tasks.size(); ++v)
        if (input.tasks[v].absent) {
            m_onCycle[v] = kAbsent;
            ++absent;
        }
    return absent;
}

void CGTCriticalPathEngine::NodeSlotsFromRanks()
{
    const auto n = static_cast<std::size_t>(m_graphNodeCount);
    const auto byNode = [&](const std::vector<SlotRange>& rankSpans, const std::vector<Slot>& rankSlots,
                            std::vector<std::int32_t>& begin, std::vector<Slot>& slots) {
        begin.assign(n + 1, 0);
        for (std::size_t v = 0; v < n; ++v) {
            const std::int32_t r = m_rankOf[v];
            begin[v + 1] = begin[v] + (r < 0 ? 0 : rankSpans[static_cast<std::size_t>(r)].end - rankSpans[static_cast<std::size_t>(r)].begin);
        }
        slots.resize(static_cast<std::size_t>(begin[n]));
        for (std::size_t v = 0; v < n; ++v) {
            const std::int32_t r = m_rankOf[v];
            if (r < 0)
                continue;
            std::size_t at = static_cast<std::size_t>(begin[v]);
            const SlotRange span = rankSpans[static_cast<std::size_t>(r)];
            for (std::int32_t i = span.begin; i < span.end; ++i) {
                const Slot& slot = rankSlots[static_cast<std::size_t>(i)];
                slots[at++] = Slot{m_order[static_cast<std::size_t>(slot.node)], slot.how};
            }
        }
    };
    byNode(m_rankInSpan, m_rankIn, m_inBegin, m_in);
    byNode(m_rankOutSpan, m_rankOut, m_outBegin, m_out);
    m_nodeSlotsStale = false;
}

void CGTCriticalPathEngine::DropNodeSlots()
{
    // Given back, not cleared: these are as large as the graph.
    std::vector<std::int32_t>().swap(m_inBegin);
    std::vector<std::int32_t>().swap(m_outBegin);
    std::vector<Slot>().swap(m_in);
    std::vector<Slot>().swap(m_out);
    std::vector<std::int32_t>().swap(m_index);
    std::vector<std::int32_t>().swap(m_low);
    std::vector<std::int32_t>().swap(m_degree);
    std::vector<std::uint8_t>().swap(m_onStack);
    std::vector<std::int32_t>().swap(m_stack);
    std::vector<std::int32_t>().swap(m_callNode);
    std::vector<std::int32_t>().swap(m_callEdge);
}

void CGTCriticalPathEngine::DropOldArrays()
{
    std::vector<std::int32_t>().swap(m_oldInBegin);
    std::vector<std::int32_t>().swap(m_oldOutBegin);
    std::vector<std::int32_t>().swap(m_oldRankOf);
    std::vector<SlotRange>().swap(m_oldInSpan);
    std::vector<SlotRange>().swap(m_oldOutSpan);
    std::vector<Slot>().swap(m_oldIn);
    std::vector<Slot>().swap(m_oldOut);
    std::vector<Dates>().swap(m_oldEarly);
    std::vector<Dates>().swap(m_oldLate);
    std::vector<std::uint8_t>().swap(m_oldReached);
    std::vector<double>().swap(m_oldDuration);
    std::vector<std::uint8_t>().swap(m_oldPhase);
    std::vector<SGTCriticalPathResult>().swap(m_oldResults);
}

void CGTCriticalPathEngine::SizeRankArrays(std::size_t ranks)
{
    m_early.resize(ranks);
    m_late.resize(ranks);
    m_reached.resize(ranks);
    m_duration.resize(ranks);
    m_phase.resize(ranks);
    m_span.assign(ranks, -1.0);
}

bool CGTCriticalPathEngine::Update(const IGTCalendarMSGetData& calendarIn, const SGTCriticalPathInput& input,
                                   const std::vector<std::int32_t>& changed, SGTCriticalPathOutput& output,
                                   std::vector<std::int32_t>& touched)
{
    touched.clear();
    m_beforeKept = false;
    m_beforeDurations.clear();
    const auto nodeCount = static_cast<std::int32_t>(input.tasks.size());
    if (!m_ready || nodeCount != m_graphNodeCount || output.tasks.size() != input.tasks.size())
        return false;
    // The sums answer the same questions only while the working time stands.
    if (!m_workTime.Refresh(calendarIn) || ProjectStart(input) != output.projectStart) {
        m_ready = false;
        return false;
    }
    BeginUpdate();
    // A put-back project finish is the latest of the ends that run had.
    bool endMoved = m_finishPutBack;
    m_finishPutBack = false;
    if (!QueueChanged(input, changed, endMoved)) {
        m_ready = false;
        return false;
    }
    m_beforeFinish = output.projectFinish;
    Propagate(input, output, touched, endMoved, true);
    m_beforeKept = true;
    return true;
}

bool CGTCriticalPathEngine::UpdateGraph(const IGTCalendarMSGetData& calendarIn, const SGTCriticalPathInput& input,
                                        const std::vector<std::int32_t>& previous,
                                        const std::vector<std::int32_t>& changed, SGTCriticalPathOutput& output,
                                        std::vector<std::int32_t>& touched)
{
    touched.clear();
    m_beforeKept = false;
    m_beforeDurations.clear();
    const auto nodeCount = static_cast<std::int32_t>(input.tasks.size());
    const auto oldCount = static_cast<std::int32_t>(output.tasks.size());
    if (!m_ready || !m_acyclic || oldCount != m_graphNodeCount || previous.size() != input.tasks.size())
        return false;
    NodeSlotsFromRanks(); // the old lists are compared below
    m_ready = false; // the arrays are rebuilt below; answered true only when whole again
    if (!m_workTime.Refresh(calendarIn) || ProjectStart(input) != output.projectStart)
        return false;
    for (const std::int32_t o : previous)
        if (!QN_ASSERT(o < oldCount))
            return false;
    for (const SGTCriticalPathEdge& edge : input.edges)
        if (!QN_ASSERT(edge.from >= 0 && edge.to >= 0 && edge.from < nodeCount && edge.to < nodeCount))
            return false;
    CGTWorkTimeIndex& calendar = m_workTime;

    // The last run's graph and values, by its own node numbers and ranks.
    m_oldInBegin.swap(m_inBegin);
    m_oldOutBegin.swap(m_outBegin);
    m_oldIn.swap(m_in);
    m_oldOut.swap(m_out);
    m_oldRankOf.swap(m_rankOf);
    m_oldEarly.swap(m_early);
    m_oldLate.swap(m_late);
    m_oldReached.swap(m_reached);
    m_oldDuration.swap(m_duration);
    m_oldPhase.swap(m_phase);
    m_oldResults.swap(output.tasks);

    const std::int32_t absent = MarkAbsent(input);
    BuildSlots(input);
    Order(nodeCount);
    m_graphNodeCount = -1; // whatever comes next, a Run must build its own order
    if (static_cast<std::int32_t>(m_order.size()) + absent < nodeCount) {
        output.tasks.swap(m_oldResults);
        DropOldArrays();
        return false; // a cycle: a Run finds and leaves out its nodes
    }
    KeepGraph(input, nodeCount);

    // Every node that was there keeps its values exactly; a new one starts from its row.
    const std::size_t ranks = m_order.size();
    SizeRankArrays(ranks);
    output.tasks.resize(input.tasks.size());
    for (std::size_t v = 0; v < input.tasks.size(); ++v)
        if (m_onCycle[v] == kAbsent)
            output.tasks[v] = SGTCriticalPathResult{};
    for (std::size_t r = 0; r < ranks; ++r) {
        if (m_order[r] < 0) {
            m_phase[r] = 0;
            continue;
        }
        const auto v = static_cast<std::size_t>(m_order[r]);
        const SGTCriticalPathTask& in = input.tasks[v];
        const std::int32_t o = previous[v] >= 0 && m_oldRankOf[static_cast<std::size_t>(previous[v])] >= 0 ? previous[v] : -1;
        m_phase[r] = in.kind == GTCriticalPathPhase;
        if (o >= 0) {
            const auto was = static_cast<std::size_t>(m_oldRankOf[static_cast<std::size_t>(o)]);
            m_early[r] = m_oldEarly[was];
            m_late[r] = m_oldLate[was];
            m_reached[r] = m_oldReached[was];
            m_duration[r] = m_oldDuration[was];
            output.tasks[v] = m_oldResults[static_cast<std::size_t>(o)];
        } else {
            m_early[r] = Dates{in.earlyStart, in.earlyFinish};
            m_late[r] = Dates{in.lateStart, in.lateFinish};
            m_reached[r] = 0;
            m_duration[r] = Duration(calendar, in);
            output.tasks[v] = SGTCriticalPathResult{};
        }
    }
    output.startTasks.clear();
    output.endTasks.clear();
    ListStartAndEnd(nodeCount, output);

    BeginUpdate();
    // What a node's edges reach changed where its list differs from the last run's (an edge
    // added or removed, a node gone at the other end, another type or lag): the forward pass
    // starts again at a node whose incoming list changed, the backward pass at one whose
    // outgoing list did. A new node, or one that became a phase or stopped being one, starts
    // both.
    const auto sameSlots = [&](const std::vector<std::int32_t>& begin, const std::vector<Slot>& slots,
                               std::int32_t v, const std::vector<std::int32_t>& oldBegin,
                               const std::vector<Slot>& oldSlots, std::int32_t o) {
        if (begin[v + 1] - begin[v] != oldBegin[o + 1] - oldBegin[o])
            return false;
        for (std::int32_t i = begin[v], j = oldBegin[o]; i < begin[v + 1]; ++i, ++j) {
            const Slot& now = slots[static_cast<std::size_t>(i)];
            const Slot& was = oldSlots[static_cast<std::size_t>(j)];
            if (previous[static_cast<std::size_t>(now.node)] != was.node || KindOf(now) != KindOf(was) || LagOf(now) != LagOf(was))
                return false;
        }
        return true;
    };
    for (std::int32_t v = 0; v < nodeCount; ++v) {
        const std::int32_t r = m_rankOf[static_cast<std::size_t>(v)];
        if (r < 0)
            continue; // absent
        const std::int32_t was = previous[static_cast<std::size_t>(v)];
        const std::int32_t o = was >= 0 && m_oldRankOf[static_cast<std::size_t>(was)] >= 0 ? was : -1;
        bool forward = o < 0;
        bool backward = o < 0;
        if (o >= 0) {
            const bool wasPhase = m_oldPhase[static_cast<std::size_t>(m_oldRankOf[static_cast<std::size_t>(o)])] != 0;
            if (wasPhase != (m_phase[static_cast<std::size_t>(r)] != 0))
                forward = backward = true;
            forward = forward || !sameSlots(m_inBegin, m_in, v, m_oldInBegin, m_oldIn, o);
            backward = backward || !sameSlots(m_outBegin, m_out, v, m_oldOutBegin, m_oldOut, o);
        }
        if (forward)
            QueueForward(r);
        if (backward)
            QueueBackward(r);
        if (forward || backward)
            Touch(r);
    }
    DropNodeSlots();
    DropOldArrays();
    bool endMoved = true; // the end tasks may be others: the project finish is found again
    if (!QueueChanged(input, changed, endMoved))
        return false;
    Propagate(input, output, touched, endMoved);
    // The start and end sets, not only the touched nodes, are the new graph's.
    m_ready = true;
    return true;
}

bool CGTCriticalPathEngine::PatchGraph(const IGTCalendarMSGetData& calendarIn, const SGTCriticalPathInput& input,
                                       const std::vector<std::int32_t>& nodes,
                                       const std::vector<SGTCriticalPathEdge>& edges,
                                       const std::vector<std::int32_t>& changed, SGTCriticalPathOutput& output,
                                       std::vector<std::int32_t>& touched)
{
    touched.clear();
    m_beforeKept = false;
    m_beforeDurations.clear();
    const auto nodeCount = static_cast<std::int32_t>(input.tasks.size());
    const auto oldCount = static_cast<std::int32_t>(output.tasks.size());
    if (!m_ready || !m_acyclic || oldCount != m_graphNodeCount || nodeCount < oldCount)
        return false;
    if (!m_workTime.Refresh(calendarIn)) {
        m_ready = false;
        return false;
    }
    if (ProjectStart(input) != output.projectStart)
        return false;
    const auto oldRanks = static_cast<std::int32_t>(m_order.size());
    const auto oldRank = [&](std::int32_t v) { return v < oldCount ? m_rankOf[static_cast<std::size_t>(v)] : -1; };

    // The listed nodes' lists, in edge order as BuildSlots makes them, still naming nodes.
    GTGrowTo(m_patchAt, static_cast<std::size_t>(nodeCount), -1);
    const auto listed = [&](std::int32_t v) { return PatchListedAt(v); };
    // m_patchPos and m_patchAtPos hold the identity between patches; a reorder notes in
    // m_patchMoved what it moves, put back here.
    const auto clearMarks = [&] {
        for (const std::int32_t v : nodes)
            if (v >= 0 && v < nodeCount)
                m_patchAt[static_cast<std::size_t>(v)] = -1;
        for (const std::int32_t r : m_patchMoved)
            m_patchPos[static_cast<std::size_t>(r)] = m_patchAtPos[static_cast<std::size_t>(r)] = r;
        m_patchMoved.clear();
    };
    const auto count = static_cast<std::int32_t>(nodes.size());
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t v = nodes[static_cast<std::size_t>(i)];
        if (!QN_ASSERT(v >= 0 && v < nodeCount && (i == 0 || v > nodes[static_cast<std::size_t>(i) - 1]))) {
            clearMarks();
            return false;
        }
        m_patchAt[static_cast<std::size_t>(v)] = i;
    }
    m_patchInBegin.assign(static_cast<std::size_t>(count) + 1, 0);
    m_patchOutBegin.assign(static_cast<std::size_t>(count) + 1, 0);
    for (const SGTCriticalPathEdge& edge : edges) {
        const bool inRange = edge.from >= 0 && edge.to >= 0 && edge.from < nodeCount && edge.to < nodeCount;
        if (!QN_ASSERT(inRange && (listed(edge.from) >= 0 || listed(edge.to) >= 0) &&
                       !input.tasks[static_cast<std::size_t>(edge.from)].absent &&
                       !input.tasks[static_cast<std::size_t>(edge.to)].absent)) {
            clearMarks();
            return false;
        }
        if (listed(edge.from) >= 0)
            ++m_patchOutBegin[static_cast<std::size_t>(listed(edge.from)) + 1];
        if (listed(edge.to) >= 0)
            ++m_patchInBegin[static_cast<std::size_t>(listed(edge.to)) + 1];
    }
    for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
        m_patchInBegin[i + 1] += m_patchInBegin[i];
        m_patchOutBegin[i + 1] += m_patchOutBegin[i];
    }
    m_patchIn.resize(static_cast<std::size_t>(m_patchInBegin.back()));
    m_patchOut.resize(static_cast<std::size_t>(m_patchOutBegin.back()));
    // m_patchFrom and m_patchRank serve as fill positions here; they are written again below.
    m_patchFrom.assign(m_patchInBegin.begin(), m_patchInBegin.end() - 1);
    m_patchRank.assign(m_patchOutBegin.begin(), m_patchOutBegin.end() - 1);
    for (const SGTCriticalPathEdge& edge : edges) {
        const std::uint32_t how = EdgeSlot(edge.to, edge).how;
        if (const std::int32_t at = listed(edge.from); at >= 0)
            m_patchOut[static_cast<std::size_t>(m_patchRank[static_cast<std::size_t>(at)]++)] = Slot{edge.to, how};
        if (const std::int32_t at = listed(edge.to); at >= 0)
            m_patchIn[static_cast<std::size_t>(m_patchFrom[static_cast<std::size_t>(at)]++)] = Slot{edge.from, how};
    }

    const auto isNew = [&](std::int32_t v) { return !input.tasks[static_cast<std::size_t>(v)].absent && oldRank(v) < 0; };
    // The kept nodes' places: the old ranks, reordered locally where an edge between kept
    // nodes runs against them (m_patchPos: old rank -> place, m_patchAtPos: the inverse).
    if (!QN_ASSERT(m_patchPos.size() >= static_cast<std::size_t>(oldRanks))) {
        clearMarks();
        return false;
    }
    const auto place = [&](std::int32_t v) { return m_patchPos[static_cast<std::size_t>(oldRank(v))]; };
    // The kept neighbours of a kept node in the new graph.
    const auto eachKept = [&](std::int32_t v, bool out, const auto& visit) {
        if (const std::int32_t at = listed(v); at >= 0) {
            const std::vector<std::int32_t>& begin = out ? m_patchOutBegin : m_patchInBegin;
            const std::vector<Slot>& slots = out ? m_patchOut : m_patchIn;
            for (std::int32_t i = begin[static_cast<std::size_t>(at)]; i < begin[static_cast<std::size_t>(at) + 1]; ++i)
                if (const std::int32_t w = slots[static_cast<std::size_t>(i)].node; !isNew(w))
                    visit(w);
            return;
        }
        const auto r = static_cast<std::size_t>(oldRank(v));
        const SlotRange span = (out ? m_rankOutSpan : m_rankInSpan)[r];
        const std::vector<Slot>& slots = out ? m_rankOut : m_rankIn;
        for (std::int32_t i = span.begin; i < span.end; ++i)
            visit(m_order[static_cast<std::size_t>(slots[static_cast<std::size_t>(i)].node)]);
    };
    // An edge u -> w against the places (Pearce and Kelly): what w reaches and what reaches
    // u, between w's place and u's, swap into the places they held together, the latter
    // first. A cycle (w reaches u) refuses. The cost is that region, not the graph. Edges
    // still against the places may lead out of it: the searches stay inside, where every
    // other edge runs along the places.
    std::vector<std::int32_t> forward, backward, places;
    const auto reorder = [&](std::int32_t u, std::int32_t w) {
        const std::int32_t low = place(w);
        const std::int32_t high = place(u);
        forward.assign(1, w);
        backward.assign(1, u);
        m_patchSeen.resize(static_cast<std::size_t>(oldRanks), 0);
        if (++m_patchStamp == 0) {
            std::fill(m_patchSeen.begin(), m_patchSeen.end(), 0);
            m_patchStamp = 1;
        }
        const auto seen = [&](std::int32_t v) -> std::uint32_t& { return m_patchSeen[static_cast<std::size_t>(oldRank(v))]; };
        seen(w) = m_patchStamp;
        bool cycle = false;
        for (std::size_t i = 0; i < forward.size() && !cycle; ++i)
            eachKept(forward[i], true, [&](std::int32_t x) {
                if (x == u)
                    cycle = true;
                if (place(x) >= low && place(x) <= high && seen(x) != m_patchStamp) {
                    seen(x) = m_patchStamp;
                    forward.push_back(x);
                }
            });
        if (cycle)
            return false;
        seen(u) = m_patchStamp;
        for (std::size_t i = 0; i < backward.size(); ++i)
            eachKept(backward[i], false, [&](std::int32_t x) {
                if (place(x) >= low && place(x) <= high && seen(x) != m_patchStamp) {
                    seen(x) = m_patchStamp;
                    backward.push_back(x);
                }
            });
        const auto byPlace = [&](std::int32_t a, std::int32_t b) { return place(a) < place(b); };
        std::sort(forward.begin(), forward.end(), byPlace);
        std::sort(backward.begin(), backward.end(), byPlace);
        places.clear();
        for (const std::vector<std::int32_t>* part : {&backward, &forward})
            for (const std::int32_t v : *part)
                places.push_back(place(v));
        std::sort(places.begin(), places.end());
        std::size_t k = 0;
        for (const std::vector<std::int32_t>* part : {&backward, &forward})
            for (const std::int32_t v : *part) {
                const auto r = static_cast<std::size_t>(oldRank(v));
                m_patchPos[r] = places[k];
                m_patchAtPos[static_cast<std::size_t>(places[k])] = static_cast<std::int32_t>(r);
                m_patchMoved.push_back(static_cast<std::int32_t>(r));
                m_patchMoved.push_back(places[k]);
                ++k;
            }
        return true;
    };
    // Every edge between kept nodes runs along the places, after a reorder for each one that
    // did not (fix). Each reorder keeps every edge that ran along the places: one that still
    // runs against them closes a cycle an earlier search could not see.
    const auto keptEdgesAlong = [&](bool fix) {
        for (const std::int32_t v : nodes) {
            if (isNew(v) || input.tasks[static_cast<std::size_t>(v)].absent)
                continue;
            const auto at = static_cast<std::size_t>(listed(v));
            for (std::int32_t i = m_patchOutBegin[at]; i < m_patchOutBegin[at + 1]; ++i) {
                const std::int32_t w = m_patchOut[static_cast<std::size_t>(i)].node;
                if (!isNew(w) && place(w) <= place(v) && !(fix && reorder(v, w)))
                    return false;
            }
        }
        return true;
    };
    if (!keptEdgesAlong(true) || !keptEdgesAlong(false)) {
        clearMarks();
        return false;
    }
    // A new node (no edge to another new one) fits between its predecessors and successors.
    std::vector<NewNode> added;
    for (const std::int32_t v : nodes) {
        if (!isNew(v))
            continue;
        std::int32_t low = -1;
        std::int32_t high = oldRanks;
        const auto at = static_cast<std::size_t>(listed(v));
        for (std::int32_t i = m_patchInBegin[at]; i < m_patchInBegin[at + 1]; ++i) {
            const std::int32_t u = m_patchIn[static_cast<std::size_t>(i)].node;
            if (isNew(u))
                high = -1;
            else
                low = std::max(low, place(u));
        }
        for (std::int32_t i = m_patchOutBegin[at]; i < m_patchOutBegin[at + 1]; ++i) {
            const std::int32_t w = m_patchOut[static_cast<std::size_t>(i)].node;
            high = std::min(high, isNew(w) ? -1 : place(w));
        }
        if (low >= high) {
            clearMarks();
            return false;
        }
        added.push_back(NewNode{high, v, low, -1});
    }
    // Nothing below refuses (but for a phase change Update refuses too).
    std::sort(added.begin(), added.end());

    // Where each new node finds a free rank in its place, the places are the new ranks: only
    // the listed nodes' lists, the ranks a reorder moved and those freed or taken are written,
    // at the cost of those and their neighbours'.
    if (PlaceAdded(input, added))
        PatchInPlace(input, nodes, added, output);
    else
        PatchByCopy(input, nodes, added, output);
    // The graph is no longer the one the caller's edges describe: a Run builds its order again.
    m_graphNodeCount = nodeCount;
    m_edgesRevision = 0;
    m_graphEdges.clear();
    m_nodeSlotsStale = true;

    // Every listed node is computed again both ways; so is what it reaches.
    BeginUpdate();
    for (const std::int32_t v : nodes) {
        if (const std::int32_t r = m_rankOf[static_cast<std::size_t>(v)]; r >= 0) {
            QueueForward(r);
            QueueBackward(r);
            Touch(r);
        }
    }
    clearMarks();
    bool endMoved = true; // the end tasks may be others: the project finish is found again
    if (!QueueChanged(input, changed, endMoved)) {
        m_ready = false;
        return false;
    }
    m_beforeFinish = output.projectFinish;
    Propagate(input, output, touched, endMoved, true);
    m_beforeKept = true;
    return true;
}

bool CGTCriticalPathEngine::PlaceAdded(const SGTCriticalPathInput& input, std::vector<NewNode>& added)
{
    const auto ranks = static_cast<std::int32_t>(m_order.size());
    // A place is free where its rank holds no node, or one that went; each new node takes its own
    // (the places taken so far in a set: a paste of thousands scans the same free places).
    std::unordered_set<std::int32_t> taken;
    const auto freeAt = [&](std::int32_t p) {
        const std::int32_t v = m_order[static_cast<std::size_t>(m_patchAtPos[static_cast<std::size_t>(p)])];
        if (v >= 0 && !(input.tasks[static_cast<std::size_t>(v)].absent && PatchListedAt(v) >= 0))
            return false;
        return !taken.contains(p);
    };
    std::int32_t past = ranks;
    for (NewNode& n : added) {
        const std::int32_t lowest = std::max(n.after + 1, n.before - kFreeRankScan);
        for (std::int32_t p = std::min(n.before, ranks) - 1; p >= lowest && n.rank < 0; --p)
            if (freeAt(p))
                n.rank = p;
        if (n.rank >= 0) {
            taken.insert(n.rank);
            continue;
        }
        if (n.before < ranks)
            return false;
        n.rank = past++; // without a successor: past every rank
    }
    return true;
}

void CGTCriticalPathEngine::FreeRank(std::size_t r)
{
    for (SlotRange* span : {&m_rankInSpan[r], &m_rankOutSpan[r]}) {
        m_rankUnused += static_cast<std::size_t>(span->end - span->begin);
        span->end = span->begin;
    }
    m_order[r] = -1;
    ++m_freeRanks;
    m_early[r] = m_late[r] = Dates{0.0, 0.0};
    m_reached[r] = 0;
    m_phase[r] = 0;
    m_span[r] = -1.0;
    KeepInSet(m_endRanks, static_cast<std::int32_t>(r), false);
}

void CGTCriticalPathEngine::PatchInPlace(const SGTCriticalPathInput& input, const std::vector<std::int32_t>& nodes,
                                         const std::vector<NewNode>& added, SGTCriticalPathOutput& output)
{
    const std::size_t nodeCount = input.tasks.size();
    GTGrowTo(m_rankOf, nodeCount, -1);
    GTGrowTo(m_onCycle, nodeCount, 0);
    GTGrowTo(output.tasks, nodeCount);
    // A list that grew moves to the end of its array; the slots it left count as unused.
    const auto write = [&](SlotRange& span, std::vector<Slot>& slots, const std::vector<std::int32_t>& patchBegin,
                           const std::vector<Slot>& patchSlots, std::size_t p) {
        const std::int32_t count = patchBegin[p + 1] - patchBegin[p];
        const std::int32_t had = span.end - span.begin;
        if (count > had) {
            span.begin = static_cast<std::int32_t>(slots.size());
            slots.resize(slots.size() + static_cast<std::size_t>(count));
        }
        m_rankUnused += static_cast<std::size_t>(count > had ? had : had - count);
        std::int32_t at = span.begin;
        for (std::int32_t i = patchBegin[p]; i < patchBegin[p + 1]; ++i) {
            const Slot& slot = patchSlots[static_cast<std::size_t>(i)];
            slots[static_cast<std::size_t>(at++)] = Slot{m_rankOf[static_cast<std::size_t>(slot.node)], slot.how};
        }
        span.end = at;
    };
    MoveRanks();
    // The places are the ranks now: a node that went leaves its rank free, a new one takes its own.
    bool ordered = false;
    for (const std::int32_t v : nodes) {
        const auto node = static_cast<std::size_t>(v);
        if (const std::int32_t r = m_rankOf[node]; r >= 0 && input.tasks[node].absent) {
            FreeRank(static_cast<std::size_t>(r));
            m_rankOf[node] = -1;
            output.tasks[node] = SGTCriticalPathResult{};
            ordered = true;
        }
    }
    for (const NewNode& n : added) {
        const auto r = static_cast<std::size_t>(n.rank);
        if (r >= m_order.size()) {
            m_freeRanks += r + 1 - m_order.size();
            GTGrowTo(m_order, r + 1, -1);
            GTGrowTo(m_early, r + 1);
            GTGrowTo(m_late, r + 1);
            GTGrowTo(m_reached, r + 1, 0);
            GTGrowTo(m_duration, r + 1);
            GTGrowTo(m_phase, r + 1, 0);
            GTGrowTo(m_span, r + 1, -1.0);
            GTGrowTo(m_rankInSpan, r + 1, SlotRange{0, 0});
            GTGrowTo(m_rankOutSpan, r + 1, SlotRange{0, 0});
        }
        const auto node = static_cast<std::size_t>(n.node);
        m_order[r] = n.node;
        --m_freeRanks;
        m_rankOf[node] = n.rank;
        const SGTCriticalPathTask& in = input.tasks[node];
        m_early[r] = Dates{in.earlyStart, in.earlyFinish};
        m_late[r] = Dates{in.lateStart, in.lateFinish};
        m_reached[r] = 0;
        output.tasks[node] = SGTCriticalPathResult{};
        ordered = true;
    }
    if (ordered)
        NewOrder();
    for (const std::int32_t v : nodes) {
        const auto node = static_cast<std::size_t>(v);
        const std::int32_t r = m_rankOf[node];
        m_onCycle[node] = r < 0 ? kAbsent : 0;
        if (r < 0) {
            KeepInSet(output.startTasks, v, false);
            KeepInSet(output.endTasks, v, false);
            continue;
        }
        const auto at = static_cast<std::size_t>(r);
        const auto p = static_cast<std::size_t>(PatchListedAt(v));
        write(m_rankInSpan[at], m_rankIn, m_patchInBegin, m_patchIn, p);
        write(m_rankOutSpan[at], m_rankOut, m_patchOutBegin, m_patchOut, p);
        const SGTCriticalPathTask& in = input.tasks[node];
        m_duration[at] = Duration(m_workTime, in);
        m_phase[at] = in.kind == GTCriticalPathPhase;
        m_span[at] = -1.0;
        const bool end = m_rankOutSpan[at].begin == m_rankOutSpan[at].end;
        KeepInSet(output.startTasks, v, m_rankInSpan[at].begin == m_rankInSpan[at].end);
        KeepInSet(output.endTasks, v, end);
        KeepInSet(m_endRanks, r, end);
    }
    if (2 * m_rankUnused > m_rankIn.size() + m_rankOut.size())
        PackRankLists();
}

void CGTCriticalPathEngine::MoveRanks()
{
    // The ranks a reorder moved: m_patchPos takes each to its new one, a permutation of them.
    std::vector<std::int32_t>& moved = m_patchMoved;
    std::sort(moved.begin(), moved.end());
    moved.erase(std::unique(moved.begin(), moved.end()), moved.end());
    moved.erase(std::remove_if(moved.begin(), moved.end(),
                               [&](std::int32_t r) { return m_patchPos[static_cast<std::size_t>(r)] == r; }),
                moved.end());
    if (moved.empty())
        return;
    // Every slot naming a moved rank lies in a list of it or of a neighbour; each such list is
    // renamed once, while every slot still names an old rank.
    std::vector<std::pair<std::int32_t, bool>> lists; // (rank, outgoing)
    for (const std::int32_t r : moved) {
        const auto at = static_cast<std::size_t>(r);
        lists.emplace_back(r, false);
        lists.emplace_back(r, true);
        for (std::int32_t i = m_rankInSpan[at].begin; i < m_rankInSpan[at].end; ++i)
            lists.emplace_back(m_rankIn[static_cast<std::size_t>(i)].node, true);
        for (std::int32_t i = m_rankOutSpan[at].begin; i < m_rankOutSpan[at].end; ++i)
            lists.emplace_back(m_rankOut[static_cast<std::size_t>(i)].node, false);
    }
    std::sort(lists.begin(), lists.end());
    lists.erase(std::unique(lists.begin(), lists.end()), lists.end());
    for (const auto& [r, out] : lists) {
        const auto at = static_cast<std::size_t>(r);
        std::vector<Slot>& slots = out ? m_rankOut : m_rankIn;
        const std::int32_t end = out ? m_rankOutSpan[at].end : m_rankInSpan[at].end;
        for (std::int32_t i = out ? m_rankOutSpan[at].begin : m_rankInSpan[at].begin; i < end; ++i) {
            Slot& slot = slots[static_cast<std::size_t>(i)];
            slot.node = m_patchPos[static_cast<std::size_t>(slot.node)];
        }
    }
    // Then each moved rank's values go to its new place.
    struct Values {
        std::int32_t node;
        Dates early, late;
        double duration, span;
        std::uint8_t phase, reached;
        SlotRange in, out;
    };
    std::vector<Values> values;
    values.reserve(moved.size());
    for (const std::int32_t r : moved) {
        const auto at = static_cast<std::size_t>(r);
        values.push_back(Values{m_order[at], m_early[at], m_late[at], m_duration[at], m_span[at], m_phase[at],
                                m_reached[at], m_rankInSpan[at], m_rankOutSpan[at]});
        KeepInSet(m_endRanks, r, false);
    }
    for (std::size_t k = 0; k < moved.size(); ++k) {
        const Values& v = values[k];
        const auto at = static_cast<std::size_t>(m_patchPos[static_cast<std::size_t>(moved[k])]);
        m_order[at] = v.node;
        if (v.node >= 0)
            m_rankOf[static_cast<std::size_t>(v.node)] = static_cast<std::int32_t>(at);
        m_early[at] = v.early;
        m_late[at] = v.late;
        m_reached[at] = v.reached;
        m_duration[at] = v.duration;
        m_span[at] = v.span;
        m_phase[at] = v.phase;
        m_rankInSpan[at] = v.in;
        m_rankOutSpan[at] = v.out;
    }
    for (std::size_t k = 0; k < moved.size(); ++k) {
        const std::int32_t at = m_patchPos[static_cast<std::size_t>(moved[k])];
        const SlotRange out = m_rankOutSpan[static_cast<std::size_t>(at)];
        KeepInSet(m_endRanks, at, m_order[static_cast<std::size_t>(at)] >= 0 && out.begin == out.end);
    }
    NewOrder();
}

void CGTCriticalPathEngine::PackRankLists()
{
    const auto pack = [](std::vector<SlotRange>& spans, std::vector<Slot>& slots, std::vector<Slot>& packed) {
        packed.clear();
        packed.reserve(slots.size() + slots.size() / 8 + 64);
        for (SlotRange& span : spans) {
            const auto first = static_cast<std::int32_t>(packed.size());
            packed.insert(packed.end(), slots.begin() + span.begin, slots.begin() + span.end);
            span = SlotRange{first, static_cast<std::int32_t>(packed.size())};
        }
        slots.swap(packed);
    };
    pack(m_rankInSpan, m_rankIn, m_oldIn);
    pack(m_rankOutSpan, m_rankOut, m_oldOut);
    m_rankUnused = 0;
    DropOldArrays();
}

void CGTCriticalPathEngine::PatchByCopy(const SGTCriticalPathInput& input, const std::vector<std::int32_t>& nodes,
                                        const std::vector<NewNode>& added, SGTCriticalPathOutput& output)
{
    const auto nodeCount = static_cast<std::int32_t>(input.tasks.size());
    const auto oldRanks = static_cast<std::int32_t>(m_order.size());
    // The new order with its free ranks spread again (-1), each new rank's old one (-1: new or
    // free), and each old rank's new one (m_patchRank).
    m_patchOrder.clear();
    m_patchOrder.reserve(static_cast<std::size_t>(oldRanks) + added.size() + static_cast<std::size_t>(oldRanks / kRankGap) + 1);
    m_patchFrom.clear();
    m_patchFrom.reserve(m_patchOrder.capacity());
    m_patchRank.assign(static_cast<std::size_t>(oldRanks), -1);
    m_freeRanks = 0;
    const auto push = [&](std::int32_t v, std::int32_t from) {
        if (m_patchOrder.size() % kRankGap == 0) {
            m_patchOrder.push_back(-1);
            m_patchFrom.push_back(-1);
            ++m_freeRanks;
        }
        m_patchOrder.push_back(v);
        m_patchFrom.push_back(from);
    };
    std::size_t next = 0;
    for (std::int32_t p = 0; p <= oldRanks; ++p) {
        for (; next < added.size() && added[next].before == p; ++next)
            push(added[next].node, -1);
        if (p == oldRanks)
            break;
        const std::int32_t r = m_patchAtPos[static_cast<std::size_t>(p)];
        const std::int32_t v = m_order[static_cast<std::size_t>(r)];
        if (v < 0 || input.tasks[static_cast<std::size_t>(v)].absent)
            continue; // free, or gone
        push(v, r);
        m_patchRank[static_cast<std::size_t>(r)] = static_cast<std::int32_t>(m_patchOrder.size()) - 1;
    }
    const std::size_t ranks = m_patchOrder.size();
    GTGrowTo(m_rankOf, static_cast<std::size_t>(nodeCount), -1);
    for (const std::int32_t v : nodes)
        m_rankOf[static_cast<std::size_t>(v)] = -1;
    for (std::size_t r = 0; r < ranks; ++r)
        if (m_patchOrder[r] >= 0)
            m_rankOf[static_cast<std::size_t>(m_patchOrder[r])] = static_cast<std::int32_t>(r);

    // The lists and values by rank, in one pass: a listed node takes its new lists, every other
    // one its old lists renumbered (their other ends never went: those edges went with them).
    // The old arrays serve as the copy's source.
    m_oldInSpan.swap(m_rankInSpan);
    m_oldOutSpan.swap(m_rankOutSpan);
    m_oldIn.swap(m_rankIn);
    m_oldOut.swap(m_rankOut);
    m_oldEarly.swap(m_early);
    m_oldLate.swap(m_late);
    m_oldReached.swap(m_reached);
    m_oldDuration.swap(m_duration);
    m_oldPhase.swap(m_phase);
    SizeRankArrays(ranks);
    CGTWorkTimeIndex& calendar = m_workTime;
    const auto copy = [&](const std::vector<SlotRange>& oldSpans, const std::vector<Slot>& oldSlots,
                          const std::vector<std::int32_t>& patchBegin, const std::vector<Slot>& patchSlots,
                          std::vector<SlotRange>& spans, std::vector<Slot>& slots) {
        spans.resize(ranks);
        slots.clear();
        slots.reserve(oldSlots.size() + oldSlots.size() / 8 + patchSlots.size() + 64);
        for (std::size_t r = 0; r < ranks; ++r) {
            const std::int32_t v = m_patchOrder[r];
            spans[r].begin = static_cast<std::int32_t>(slots.size());
            if (v < 0) {
                // free
            } else if (const std::int32_t p = PatchListedAt(v); p >= 0) {
                for (std::int32_t i = patchBegin[static_cast<std::size_t>(p)]; i < patchBegin[static_cast<std::size_t>(p) + 1]; ++i) {
                    const Slot& slot = patchSlots[static_cast<std::size_t>(i)];
                    slots.push_back(Slot{m_rankOf[static_cast<std::size_t>(slot.node)], slot.how});
                }
            } else {
                const auto o = static_cast<std::size_t>(m_patchFrom[r]);
                for (std::int32_t i = oldSpans[o].begin; i < oldSpans[o].end; ++i) {
                    const Slot& slot = oldSlots[static_cast<std::size_t>(i)];
                    slots.push_back(Slot{m_patchRank[static_cast<std::size_t>(slot.node)], slot.how});
                }
            }
            spans[r].end = static_cast<std::int32_t>(slots.size());
        }
    };
    copy(m_oldInSpan, m_oldIn, m_patchInBegin, m_patchIn, m_rankInSpan, m_rankIn);
    copy(m_oldOutSpan, m_oldOut, m_patchOutBegin, m_patchOut, m_rankOutSpan, m_rankOut);
    m_rankUnused = 0;
    for (std::size_t r = 0; r < ranks; ++r) {
        if (m_patchOrder[r] < 0) {
            m_early[r] = m_late[r] = Dates{0.0, 0.0};
            m_reached[r] = 0;
            m_phase[r] = 0;
            continue;
        }
        const auto v = static_cast<std::size_t>(m_patchOrder[r]);
        const SGTCriticalPathTask& in = input.tasks[v];
        if (const std::int32_t o = m_patchFrom[r]; o >= 0) {
            m_early[r] = m_oldEarly[static_cast<std::size_t>(o)];
            m_late[r] = m_oldLate[static_cast<std::size_t>(o)];
            m_reached[r] = m_oldReached[static_cast<std::size_t>(o)];
            m_duration[r] = m_oldDuration[static_cast<std::size_t>(o)];
            m_phase[r] = m_oldPhase[static_cast<std::size_t>(o)];
        } else {
            m_early[r] = Dates{in.earlyStart, in.earlyFinish};
            m_late[r] = Dates{in.lateStart, in.lateFinish};
            m_reached[r] = 0;
        }
        if (PatchListedAt(static_cast<std::int32_t>(v)) >= 0) {
            m_duration[r] = Duration(calendar, in);
            m_phase[r] = in.kind == GTCriticalPathPhase;
        }
    }
    m_order.swap(m_patchOrder);
    NewOrder();
    m_endRanks.clear();
    for (std::size_t r = 0; r < ranks; ++r)
        if (m_order[r] >= 0 && m_rankOutSpan[r].begin == m_rankOutSpan[r].end)
            m_endRanks.push_back(static_cast<std::int32_t>(r));
    GTGrowTo(m_onCycle, static_cast<std::size_t>(nodeCount), 0);
    GTGrowTo(output.tasks, static_cast<std::size_t>(nodeCount));
    for (const std::int32_t v : nodes) {
        const std::int32_t r = m_rankOf[static_cast<std::size_t>(v)];
        m_onCycle[static_cast<std::size_t>(v)] = r < 0 ? kAbsent : 0;
        if (r < 0 || m_patchFrom[static_cast<std::size_t>(r)] < 0)
            output.tasks[static_cast<std::size_t>(v)] = SGTCriticalPathResult{}; // gone, or new
    }
    DropOldArrays();
    // As large as the graph: a patch in place needs them only as large as its list.
    std::vector<std::int32_t>().swap(m_patchOrder);
    std::vector<std::int32_t>().swap(m_patchFrom);
    std::vector<std::int32_t>().swap(m_patchRank);
    output.startTasks.clear();
    output.endTasks.clear();
    for (std::int32_t v = 0; v < nodeCount; ++v) {
        const std::int32_t r = m_rankOf[static_cast<std::size_t>(v)];
        if (r < 0)
            continue;
        if (m_rankInSpan[static_cast<std::size_t>(r)].begin == m_rankInSpan[static_cast<std::size_t>(r)].end)
            output.startTasks.push_back(v);
        if (m_rankOutSpan[static_cast<std::size_t>(r)].begin == m_rankOutSpan[static_cast<std::size_t>(r)].end)
            output.endTasks.push_back(v);
    }
}

void CGTCriticalPathEngine::NewOrder()
{
    ++m_orderSerial;
    // PatchGraph's places start from the identity over every rank. A new order takes its
    // room at once (pushed one by one, the tables would double); a rank added later grows them
    // as usual.
    if (m_patchPos.capacity() < m_order.size()) {
        const std::size_t room = std::max(m_order.size(), 2 * m_patchPos.size());
        m_patchPos.reserve(room);
        m_patchAtPos.reserve(room);
    }
    for (auto r = static_cast<std::int32_t>(m_patchPos.size()); r < static_cast<std::int32_t>(m_order.size()); ++r) {
        m_patchPos.push_back(r);
        m_patchAtPos.push_back(r);
    }
}

void CGTCriticalPathEngine::KeepGraph(const SGTCriticalPathInput& input, std::int32_t nodeCount)
{
    BuildRanks(nodeCount);
    m_graphNodeCount = nodeCount;
    m_edgesRevision = input.edgesRevision;
    if (m_edgesRevision)
        m_graphEdges.clear();
    else
        m_graphEdges = input.edges;
}

void CGTCriticalPathEngine::ListStartAndEnd(std::int32_t nodeCount, SGTCriticalPathOutput& output) const
{
    for (std::int32_t v = 0; v < nodeCount; ++v) {
        const std::int32_t r = m_rankOf[static_cast<std::size_t>(v)];
        if (m_onCycle[v] || r < 0)
            continue;
        const SlotRange in = m_rankInSpan[static_cast<std::size_t>(r)];
        const SlotRange out = m_rankOutSpan[static_cast<std::size_t>(r)];
        if (in.begin == in.end)
            output.startTasks.push_back(v);
        if (out.begin == out.end)
            output.endTasks.push_back(v);
    }
}

void CGTCriticalPathEngine::BeginUpdate()
{
    const std::size_t ranks = m_order.size();
    if (++m_updateStamp == 0) {
        m_queuedForward.assign(ranks, 0);
        m_queuedBackward.assign(ranks, 0);
        m_touchedMark.assign(ranks, 0);
        m_updateStamp = 1;
    } else if (m_touchedMark.size() != ranks) {
        // Older stamps never match: a rank that came or went keeps what it held.
        GTGrowTo(m_queuedForward, ranks, 0);
        GTGrowTo(m_queuedBackward, ranks, 0);
        GTGrowTo(m_touchedMark, ranks, 0);
    }
    m_forwardQueue.clear();
    m_backwardQueue.clear();
    m_touchedRanks.clear();
    m_forwardWalk = m_backwardWalk = QueueWalk::kList;
}

// Min-heap forward, max-heap backward: each pass takes its nodes in its own order. Until its
// pass begins a queue is a plain list; a pass over many nodes walks the marks instead.
void CGTCriticalPathEngine::QueueForward(std::int32_t r)
{
    if (m_queuedForward[static_cast<std::size_t>(r)] == m_updateStamp)
        return;
    m_queuedForward[static_cast<std::size_t>(r)] = m_updateStamp;
    if (m_forwardWalk == QueueWalk::kMarks)
        return;
    m_forwardQueue.push_back(r);
    if (m_forwardWalk == QueueWalk::kHeap)
        std::push_heap(m_forwardQueue.begin(), m_forwardQueue.end(), std::greater<>());
}

void CGTCriticalPathEngine::QueueBackward(std::int32_t r)
{
    if (m_queuedBackward[static_cast<std::size_t>(r)] == m_updateStamp)
        return;
    m_queuedBackward[static_cast<std::size_t>(r)] = m_updateStamp;
    if (m_backwardWalk == QueueWalk::kMarks)
        return;
    m_backwardQueue.push_back(r);
    if (m_backwardWalk == QueueWalk::kHeap)
        std::push_heap(m_backwardQueue.begin(), m_backwardQueue.end());
}

std::int32_t CGTCriticalPathEngine::NextQueued(bool forward, std::int32_t& at)
{
    std::vector<std::int32_t>& queue = forward ? m_forwardQueue : m_backwardQueue;
    QueueWalk& walk = forward ? m_forwardWalk : m_backwardWalk;
    const auto ranks = static_cast<std::int32_t>(m_order.size());
    if (walk != QueueWalk::kMarks) {
        if (queue.empty())
            return -1;
        // Past one queued rank in kWalkShare the marks are walked: every rank from the
        // nearest queued one on is looked at once, where the heap would cost a log each.
        if (queue.size() * kWalkShare <= static_cast<std::size_t>(ranks)) {
            if (walk == QueueWalk::kList) {
                walk = QueueWalk::kHeap;
                if (forward)
                    std::make_heap(queue.begin(), queue.end(), std::greater<>());
                else
                    std::make_heap(queue.begin(), queue.end());
            }
            std::int32_t r = 0;
            if (forward) {
                std::pop_heap(queue.begin(), queue.end(), std::greater<>());
                r = queue.back();
            } else {
                std::pop_heap(queue.begin(), queue.end());
                r = queue.back();
            }
            queue.pop_back();
            return r;
        }
        // Every rank taken so far lies before the nearest queued one.
        at = walk == QueueWalk::kHeap ? queue.front()
                                      : (forward ? *std::min_element(queue.begin(), queue.end())
                                                 : *std::max_element(queue.begin(), queue.end()));
        walk = QueueWalk::kMarks;
        queue.clear();
    }
    const std::vector<std::uint32_t>& marks = forward ? m_queuedForward : m_queuedBackward;
    if (forward) {
        while (at < ranks && marks[static_cast<std::size_t>(at)] != m_updateStamp)
            ++at;
        return at < ranks ? at++ : -1;
    }
    while (at >= 0 && marks[static_cast<std::size_t>(at)] != m_updateStamp)
        --at;
    return at >= 0 ? at-- : -1;
}

void CGTCriticalPathEngine::Touch(std::int32_t r)
{
    if (m_touchedMark[static_cast<std::size_t>(r)] != m_updateStamp) {
        m_touchedMark[static_cast<std::size_t>(r)] = m_updateStamp;
        m_touchedRanks.push_back(r);
    }
}

bool CGTCriticalPathEngine::QueueChanged(const SGTCriticalPathInput& input, const std::vector<std::int32_t>& changed,
                                         bool& endMoved)
{
    const auto nodeCount = static_cast<std::int32_t>(input.tasks.size());
    for (const std::int32_t v : changed) {
        if (!QN_ASSERT(v >= 0 && v < nodeCount))
            continue;
        const std::int32_t r = m_rankOf[static_cast<std::size_t>(v)];
        if (r < 0)
            continue; // on a cycle: kept as it is
        const SGTCriticalPathTask& in = input.tasks[static_cast<std::size_t>(v)];
        if ((in.kind == GTCriticalPathPhase) != (m_phase[static_cast<std::size_t>(r)] != 0))
            return false;
        const auto at = static_cast<std::size_t>(r);
        m_beforeDurations.emplace_back(v, m_duration[at]);
        m_duration[at] = Duration(m_workTime, in);
        // The caller's results of the node may have been put back to an older state: those are
        // what it keeps where no pass reaches it, as in a Run; where they differ from what its
        // neighbours were computed from, the neighbours are recomputed too.
        Dates& early = m_early[at];
        if (early.start != in.earlyStart || early.finish != in.earlyFinish) {
            for (std::int32_t i = m_rankOutSpan[at].begin; i < m_rankOutSpan[at].end; ++i)
                QueueForward(m_rankOut[static_cast<std::size_t>(i)].node);
            early.start = in.earlyStart;
            early.finish = in.earlyFinish;
        }
        // A phase's row holds its tasks' roll-up, not the late dates the pass hands down: the
        // pass works those out again below, and its children follow where they move.
        Dates& late = m_late[at];
        if (in.kind != GTCriticalPathPhase && (late.start != in.lateStart || late.finish != in.lateFinish)) {
            for (std::int32_t i = m_rankInSpan[at].begin; i < m_rankInSpan[at].end; ++i)
                QueueBackward(m_rankIn[static_cast<std::size_t>(i)].node);
            late.start = in.lateStart;
            late.finish = in.lateFinish;
        }
        m_span[at] = -1.0;
        if (m_rankOutSpan[at].begin == m_rankOutSpan[at].end)
            endMoved = true; // the project finish is found again
        QueueForward(r);
        QueueBackward(r);
        Touch(r);
    }
    return true;
}

void CGTCriticalPathEngine::Propagate(const SGTCriticalPathInput& input, SGTCriticalPathOutput& output,
                                      std::vector<std::int32_t>& touched, bool endMoved, bool keepBefore)
{
    CGTWorkTimeIndex& calendar = m_workTime;
    const auto nodeCount = static_cast<std::int32_t>(input.tasks.size());
    const std::size_t ranks = m_order.size();
    std::int32_t at = 0;
    for (std::int32_t next = NextQueued(true, at); next >= 0; next = NextQueued(true, at)) {
        const auto r = static_cast<std::size_t>(next);
        const Dates before = m_early[r];
        const bool reachedBefore = Reached(r, kEarlyReached);
        ForwardNode(calendar, r, output.projectStart);
        const Dates& after = m_early[r];
        if (after.start == before.start && after.finish == before.finish && Reached(r, kEarlyReached) == reachedBefore)
            continue;
        Touch(static_cast<std::int32_t>(r));
        // A phase lasts what its children now span, and a late finish reads on the side of
        // the early one: the node's late dates are worked out again.
        if (m_phase[r])
            m_span[r] = -1.0;
        QueueBackward(static_cast<std::int32_t>(r));
        if (m_rankOutSpan[r].begin == m_rankOutSpan[r].end)
            endMoved = true;
        for (std::int32_t i = m_rankOutSpan[r].begin; i < m_rankOutSpan[r].end; ++i)
            QueueForward(m_rankOut[static_cast<std::size_t>(i)].node);
    }
    const double projectFinish = endMoved ? ProjectFinish() : output.projectFinish;
    if (projectFinish != output.projectFinish) {
        // Every end task finishes late at the project finish: all late dates follow.
        output.projectFinish = projectFinish;
        Backward(calendar, projectFinish);
        touched.reserve(ranks);
        for (std::int32_t v = 0; v < nodeCount; ++v)
            if (m_rankOf[static_cast<std::size_t>(v)] >= 0)
                touched.push_back(v);
    } else {
        at = 0;
        for (std::int32_t next = NextQueued(false, at); next >= 0; next = NextQueued(false, at)) {
            const auto r = static_cast<std::size_t>(next);
            const Dates before = m_late[r];
            const bool reachedBefore = Reached(r, kLateReached);
            BackwardNode(calendar, r, projectFinish);
            const Dates& after = m_late[r];
            if (after.start == before.start && after.finish == before.finish && Reached(r, kLateReached) == reachedBefore)
                continue;
            Touch(static_cast<std::int32_t>(r));
            for (std::int32_t i = m_rankInSpan[r].begin; i < m_rankInSpan[r].end; ++i)
                QueueBackward(m_rankIn[static_cast<std::size_t>(i)].node);
        }
        // The phases above a recomputed node may take or lose its critical flag.
        for (std::size_t k = 0; k < m_touchedRanks.size(); ++k) {
            const auto r = static_cast<std::size_t>(m_touchedRanks[k]);
            for (std::int32_t i = m_rankOutSpan[r].begin; i < m_rankOutSpan[r].end; ++i)
                if (KindOf(m_rankOut[static_cast<std::size_t>(i)]) == kStructural)
                    Touch(m_rankOut[static_cast<std::size_t>(i)].node);
        }
        touched.reserve(m_touchedRanks.size());
        if (m_touchedRanks.size() * kWalkShare > ranks) {
            // Many: in node order by their marks, not by a sort.
            for (std::int32_t v = 0; v < nodeCount; ++v)
                if (const std::int32_t r = m_rankOf[static_cast<std::size_t>(v)];
                    r >= 0 && m_touchedMark[static_cast<std::size_t>(r)] == m_updateStamp)
                    touched.push_back(v);
        } else {
            for (const std::int32_t r : m_touchedRanks)
                touched.push_back(m_order[static_cast<std::size_t>(r)]);
            std::sort(touched.begin(), touched.end());
        }
    }
    // Every node whose dates may have moved is touched, and its result still holds them as
    // they were.
    if (keepBefore) {
        m_before.clear();
        m_before.reserve(touched.size());
        for (const std::int32_t v : touched)
            m_before.emplace_back(v, output.tasks[static_cast<std::size_t>(v)]);
    }
    for (const std::int32_t v : touched)
        WriteResult(calendar, v, input.tasks[static_cast<std::size_t>(v)], output.tasks[static_cast<std::size_t>(v)]);
    // Children before their phases: by rank.
    std::vector<std::size_t> phases;
    for (const std::int32_t v : touched)
        if (const std::int32_t r = m_rankOf[static_cast<std::size_t>(v)]; r >= 0 && m_phase[static_cast<std::size_t>(r)])
            phases.push_back(static_cast<std::size_t>(r));
    std::sort(phases.begin(), phases.end());
    for (const std::size_t r : phases)
        RollUpPhase(calendar, r, input, output);
}

bool CGTCriticalPathEngine::HoldsRow(std::int32_t node, const SGTCriticalPathTask& row)
{
    const std::int32_t r = node >= 0 && static_cast<std::size_t>(node) < m_rankOf.size() ? m_rankOf[static_cast<std::size_t>(node)] : -1;
    if (!m_ready || r < 0 || (row.kind == GTCriticalPathPhase) != (m_phase[static_cast<std::size_t>(r)] != 0))
        return false;
    return Duration(m_workTime, row) == m_duration[static_cast<std::size_t>(r)];
}

bool CGTCriticalPathEngine::PutBackLastUpdate(SGTCriticalPathOutput& output)
{
    if (!m_beforeKept || !m_ready)
        return false;
    m_beforeKept = false;
    // A result holds its node's dates as the passes had them: the neighbours of a node put
    // back read what they read before that run.
    for (const auto& [v, result] : m_before) {
        const std::int32_t r = m_rankOf[static_cast<std::size_t>(v)];
        if (!QN_ASSERT(r >= 0 && static_cast<std::size_t>(v) < output.tasks.size())) {
            m_ready = false;
            return false;
        }
        const auto at = static_cast<std::size_t>(r);
        output.tasks[static_cast<std::size_t>(v)] = result;
        m_early[at] = Dates{result.earlyStart, result.earlyFinish};
        m_late[at] = Dates{result.passLateStart, result.passLateFinish};
        m_reached[at] = static_cast<std::uint8_t>((result.reachedForward ? kEarlyReached : 0) |
                                                  (result.reachedBackward ? kLateReached : 0));
        m_span[at] = -1.0; // a phase's span follows its dates
    }
    // A changed node's duration too (a node whose list changed is given again whatever it holds).
    for (const auto& [v, duration] : m_beforeDurations)
        if (const std::int32_t r = m_rankOf[static_cast<std::size_t>(v)]; r >= 0)
            m_duration[static_cast<std::size_t>(r)] = duration;
    output.projectFinish = m_beforeFinish;
    m_finishPutBack = true;
    return true;
}

// A phase's results from its tasks: the backward pass hands its late finish down and never
// pulls it up from them, so the dates it holds would put a phase's late start weeks after its
// critical task's. Its late start is the earliest of its children's, its late finish the
// latest, and its slacks and flag follow from those dates as any task's do. Its children's
// results are final: they come earlier in the order.
void CGTCriticalPathEngine::RollUpPhase(CGTWorkTimeIndex& calendar, std::size_t rank,
                                        const SGTCriticalPathInput& input, SGTCriticalPathOutput& output)
{
    const auto node = static_cast<std::size_t>(m_order[rank]);
    SGTCriticalPathResult& out = output.tasks[node];
    bool any = false;
    for (std::int32_t i = m_rankInSpan[rank].begin; i < m_rankInSpan[rank].end; ++i) {
        const Slot& child = m_rankIn[static_cast<std::size_t>(i)];
        if (KindOf(child) != kStructural)
            continue;
        const SGTCriticalPathResult& c =
            output.tasks[static_cast<std::size_t>(m_order[static_cast<std::size_t>(child.node)])];
        out.lateStart = any ? std::min(out.lateStart, c.lateStart) : c.lateStart;
        out.lateFinish = any ? std::max(out.lateFinish, c.lateFinish) : c.lateFinish;
        any = true;
    }
    if (!any)
        return;
    out.startSlack = calendar.Between(out.earlyStart, out.lateStart);
    out.finishSlack = calendar.Between(out.earlyFinish, out.lateFinish);
    out.critical = std::fabs(out.startSlack) <= kCriticalEps || std::fabs(out.finishSlack) <= kCriticalEps;
    out.criticalChanged = out.critical != input.tasks[node].critical;
}

double CGTCriticalPathEngine::ProjectStart(const SGTCriticalPathInput& input)
{
    double projectStart = 0.0;
    bool anySummary = false;
    for (std::int32_t s : input.summaries) {
        if (!QN_ASSERT(s >= 0 && static_cast<std::size_t>(s) < input.tasks.size()))
            continue;
        const double start = input.tasks[static_cast<std::size_t>(s)].designStart;
        if (!anySummary || start < projectStart)
            projectStart = start;
        anySummary = true;
    }
    return projectStart;
}

double CGTCriticalPathEngine::ProjectFinish() const
{
    // As Forward finds it: the latest early finish of a reached end task, 0 at the least.
    double projectFinish = 0.0;
    for (const std::int32_t r : m_endRanks) {
        const Dates& node = m_early[static_cast<std::size_t>(r)];
        if (Reached(static_cast<std::size_t>(r), kEarlyReached) && node.finish > projectFinish)
            projectFinish = node.finish;
    }
    return projectFinish;
}

double CGTCriticalPathEngine::Duration(CGTWorkTimeIndex& calendar, const SGTCriticalPathTask& in)
{
    return in.kind == GTCriticalPathLeaf && in.designFinish > in.designStart
               ? calendar.Between(in.designStart, in.designFinish)
               : in.designDuration;
}

void CGTCriticalPathEngine::WriteResult(CGTWorkTimeIndex& calendar, std::int32_t node, const SGTCriticalPathTask& in,
                                        SGTCriticalPathResult& out)
{
    const auto r = static_cast<std::size_t>(m_rankOf[static_cast<std::size_t>(node)]);
    out.earlyStart = m_early[r].start;
    out.earlyFinish = m_early[r].finish;
    out.reachedForward = Reached(r, kEarlyReached);
    out.lateStart = out.passLateStart = m_late[r].start;
    out.lateFinish = out.passLateFinish = m_late[r].finish;
    out.reachedBackward = Reached(r, kLateReached);
    out.startSlack = calendar.Between(out.earlyStart, out.lateStart);
    out.finishSlack = calendar.Between(out.earlyFinish, out.lateFinish);
    out.critical = std::fabs(out.startSlack) <= kCriticalEps || std::fabs(out.finishSlack) <= kCriticalEps;
    out.criticalChanged = out.critical != in.critical;
}

void CGTCriticalPathEngine::SpreadOrder()
{
    // The i-th node takes rank i + 1 + i / (kRankGap - 1): ranks 0, kRankGap, 2 kRankGap ... stay free.
    const std::size_t count = m_order.size();
    const std::size_t gap = kRankGap;
    const std::size_t ranks = count ? count + 1 + (count - 1) / (gap - 1) : 0;
    m_order.resize(ranks, -1);
    for (std::size_t i = count; i-- > 0;)
        m_order[i + 1 + i / (gap - 1)] = m_order[i];
    for (std::size_t r = 0; r < ranks; r += gap)
        m_order[r] = -1;
    m_freeRanks = ranks - count;
}

void CGTCriticalPathEngine::BuildRanks(std::int32_t nodeCount)
{
    SpreadOrder();
    m_rankOf.assign(static_cast<std::size_t>(nodeCount), -1);
    for (std::size_t r = 0; r < m_order.size(); ++r)
        if (m_order[r] >= 0)
            m_rankOf[static_cast<std::size_t>(m_order[r])] = static_cast<std::int32_t>(r);
    // Each rank's slots in the node's edge order, naming the other end's rank (never on a
    // cycle: those edges have no slots).
    const auto byRank = [&](const std::vector<std::int32_t>& begin, const std::vector<Slot>& slots,
                            std::vector<SlotRange>& rankSpans, std::vector<Slot>& rankSlots) {
        rankSpans.resize(m_order.size());
        rankSlots.clear();
        // Room for a patch's lists to grow without moving the whole array.
        rankSlots.reserve(slots.size() + slots.size() / 8 + 64);
        for (std::size_t r = 0; r < m_order.size(); ++r) {
            const std::int32_t v = m_order[r];
            rankSpans[r].begin = static_cast<std::int32_t>(rankSlots.size());
            for (std::int32_t i = v < 0 ? 0 : begin[v], end = v < 0 ? 0 : begin[v + 1]; i < end; ++i)
                rankSlots.push_back(Slot{m_rankOf[static_cast<std::size_t>(slots[i].node)], slots[i].how});
            rankSpans[r].end = static_cast<std::int32_t>(rankSlots.size());
        }
    };
    byRank(m_inBegin, m_in, m_rankInSpan, m_rankIn);
    byRank(m_outBegin, m_out, m_rankOutSpan, m_rankOut);
    m_rankUnused = 0;
    NewOrder();
    m_endRanks.clear();
    for (std::size_t r = 0; r < m_order.size(); ++r)
        if (m_order[r] >= 0 && m_rankOutSpan[r].begin == m_rankOutSpan[r].end)
            m_endRanks.push_back(static_cast<std::int32_t>(r));
}

void CGTCriticalPathEngine::BuildSlots(const SGTCriticalPathInput& input)
{
    const std::size_t n = input.tasks.size();
    const auto live = [&](const SGTCriticalPathEdge& edge) {
        return edge.from >= 0 && edge.to >= 0 && static_cast<std::size_t>(edge.from) < n &&
               static_cast<std::size_t>(edge.to) < n && !m_onCycle[edge.from] && !m_onCycle[edge.to];
    };
    m_outBegin.assign(n + 1, 0);
    m_inBegin.assign(n + 1, 0);
    for (const SGTCriticalPathEdge& edge : input.edges) {
        if (!live(edge))
            continue;
        ++m_outBegin[edge.from + 1];
        ++m_inBegin[edge.to + 1];
    }
    for (std::size_t v = 0; v < n; ++v) {
        m_outBegin[v + 1] += m_outBegin[v];
        m_inBegin[v + 1] += m_inBegin[v];
    }
    m_out.resize(static_cast<std::size_t>(m_outBegin[n]));
    m_in.resize(static_cast<std::size_t>(m_inBegin[n]));
    m_nodeSlotsStale = false;
    // Filled in edge order, so each node's lists keep it.
    m_index.assign(m_outBegin.begin(), m_outBegin.end() - 1);
    m_low.assign(m_inBegin.begin(), m_inBegin.end() - 1);
    for (const SGTCriticalPathEdge& edge : input.edges) {
        if (!live(edge))
            continue;
        const Slot out = EdgeSlot(edge.to, edge);
        m_out[static_cast<std::size_t>(m_index[edge.from]++)] = out;
        m_in[static_cast<std::size_t>(m_low[edge.to]++)] = Slot{edge.from, out.how};
    }
}

std::uint32_t CGTCriticalPathEngine::KindCode(const SGTCriticalPathEdge& edge)
{
    // Types no row has are never followed, so they share one code.
    return edge.structural              ? kStructuralCode
           : GTFindLinkType(edge.type) ? static_cast<std::uint32_t>(edge.type)
                                       : kUnfollowedCode;
}

CGTCriticalPathEngine::Slot CGTCriticalPathEngine::EdgeSlot(std::int32_t node, const SGTCriticalPathEdge& edge)
{
    // Only followed links read a lag.
    const std::uint32_t code = KindCode(edge);
    std::uint32_t place = 0;
    if (code < kStructuralCode && std::bit_cast<std::uint64_t>(edge.lag) != 0) {
        const auto [it, made] = m_lagPlace.try_emplace(std::bit_cast<std::uint64_t>(edge.lag),
                                                       static_cast<std::uint32_t>(m_lags.size()));
        if (made)
            m_lags.push_back(edge.lag);
        place = it->second;
    }
    QN_ASSERT(place < (1u << (32 - kKindBits)));
    return Slot{node, (place << kKindBits) | code};
}

void CGTCriticalPathEngine::Order(std::int32_t nodeCount)
{
    // Kahn, the lowest node first among the ready ones: nodes are numbered as their tasks were
    // made, which is how the tasks lie in memory, so the passes and an edit's walk along the
    // ranks go through them mostly forwards (first come first served would take the network
    // level by level, each node on lines of its own).
    ++m_orderSerial;
    m_degree.resize(static_cast<std::size_t>(nodeCount));
    m_order.clear();
    // With the free ranks SpreadOrder adds: growing past a bare node count would double it.
    m_order.reserve(static_cast<std::size_t>(nodeCount) + static_cast<std::size_t>(nodeCount) / (kRankGap - 1) + 1);
    // The ready nodes: those without predecessors in ascending order (m_low), and a min-heap
    // of those made ready on the way (m_index), which stays as small as the front of the walk.
    // BuildSlots is done with both.
    std::vector<std::int32_t>& starts = m_low;
    std::vector<std::int32_t>& later = m_index;
    starts.clear();
    later.clear();
    for (std::int32_t v = 0; v < nodeCount; ++v) {
        m_degree[v] = m_inBegin[v + 1] - m_inBegin[v];
        if (!m_onCycle[v] && m_degree[v] == 0)
            starts.push_back(v);
    }
    for (std::size_t next = 0; next < starts.size() || !later.empty();) {
        std::int32_t v = 0;
        if (later.empty() || (next < starts.size() && starts[next] < later.front())) {
            v = starts[next++];
        } else {
            std::pop_heap(later.begin(), later.end(), std::greater<>());
            v = later.back();
            later.pop_back();
        }
        m_order.push_back(v);
        for (std::int32_t i = m_outBegin[v]; i < m_outBegin[v + 1]; ++i) {
            const std::int32_t w = m_out[i].node;
            if (--m_degree[w] == 0) {
                later.push_back(w);
                std::push_heap(later.begin(), later.end(), std::greater<>());
            }
        }
    }
}

void CGTCriticalPathEngine::MarkCycles(std::int32_t nodeCount)
{
    // Tarjan's strongly connected components with an explicit call stack: a chain of any
    // length costs heap, not stack. A component of more than one node, or a node with an
    // edge to itself, lies on a cycle.
    const auto n = static_cast<std::size_t>(nodeCount);
    m_index.assign(n, -1);
    m_low.assign(n, 0);
    m_onStack.assign(n, 0);
    m_stack.clear();
    m_callNode.clear();
    m_callEdge.clear();
    std::int32_t counter = 0;
    for (std::int32_t root = 0; root < nodeCount; ++root) {
        if (m_index[root] >= 0)
            continue;
        m_index[root] = m_low[root] = counter++;
        m_stack.push_back(root);
        m_onStack[root] = 1;
        m_callNode.push_back(root);
        m_callEdge.push_back(m_outBegin[root]);
        while (!m_callNode.empty()) {
            const std::int32_t v = m_callNode.back();
            std::int32_t& pos = m_callEdge.back();
            if (pos < m_outBegin[v + 1]) {
                const std::int32_t w = m_out[pos++].node;
                if (w == v) {
                    m_onCycle[v] = 1;
                } else if (m_index[w] < 0) {
                    m_index[w] = m_low[w] = counter++;
                    m_stack.push_back(w);
                    m_onStack[w] = 1;
                    m_callNode.push_back(w);
                    m_callEdge.push_back(m_outBegin[w]);
                } else if (m_onStack[w]) {
                    m_low[v] = std::min(m_low[v], m_index[w]);
                }
                continue;
            }
            m_callNode.pop_back();
            m_callEdge.pop_back();
            if (m_low[v] == m_index[v]) {
                // v's component is v and everything above it on the stack.
                std::size_t bottom = m_stack.size() - 1;
                while (m_stack[bottom] != v)
                    --bottom;
                const bool cycle = m_stack.size() - bottom > 1;
                for (std::size_t i = bottom; i < m_stack.size(); ++i) {
                    m_onStack[m_stack[i]] = 0;
                    if (cycle)
                        m_onCycle[m_stack[i]] = 1;
                }
                m_stack.resize(bottom);
            }
            if (!m_callNode.empty()) {
                const std::int32_t parent = m_callNode.back();
                m_low[parent] = std::min(m_low[parent], m_low[v]);
            }
        }
    }
}

double CGTCriticalPathEngine::Span(CGTWorkTimeIndex& calendar, std::size_t rank)
{
    if (!m_phase[rank])
        return m_duration[rank];
    // A phase lasts what its children span; measured once per run, after the forward pass.
    double& span = m_span[rank];
    if (span < 0.0)
        span = calendar.Between(m_early[rank].start, m_early[rank].finish);
    return span;
}

void CGTCriticalPathEngine::Forward(CGTWorkTimeIndex& calendar, double projectStart, double& projectFinish)
{
    for (std::size_t r = 0; r < m_early.size(); ++r) {
        if (m_order[r] < 0)
            continue;
        ForwardNode(calendar, r, projectStart);
        const Dates& node = m_early[r];
        if (m_rankOutSpan[r].begin == m_rankOutSpan[r].end && Reached(r, kEarlyReached) && node.finish > projectFinish)
            projectFinish = node.finish;
    }
}

void CGTCriticalPathEngine::ForwardNode(CGTWorkTimeIndex& calendar, std::size_t r, double projectStart)
{
    Dates& node = m_early[r];
    bool reached = false; // the dates it holds stay where nothing reaches it
    const double duration = m_duration[r];
    if (m_rankInSpan[r].begin == m_rankInSpan[r].end) {
        node.start = projectStart;
        node.finish = calendar.Add(node.start, duration);
        reached = true;
    }
    // A date an edge set makes the other one due; it is worked out only where an edge compares
    // against it or the edges are done (most edges of a node lose, or a later one wins).
    bool finishDue = false;
    bool startDue = false;
    const auto settle = [&] {
        if (finishDue)
            node.finish = calendar.Add(node.start, duration);
        else if (startDue)
            node.start = calendar.Subtract(node.finish, duration);
        finishDue = startDue = false;
    };
    for (std::int32_t i = m_rankInSpan[r].begin; i < m_rankInSpan[r].end; ++i) {
        const Slot& edge = m_rankIn[i];
        if (!Reached(static_cast<std::size_t>(edge.node), kEarlyReached))
            continue;
        const Dates& from = m_early[static_cast<std::size_t>(edge.node)];
        const std::int32_t kind = KindOf(edge);
        switch (kind) {
        case kStructural:
            // A phase spans its children.
            settle();
            if (!reached) {
                node.start = from.start;
                node.finish = from.finish;
                reached = true;
            } else {
                node.start = std::min(node.start, from.start);
                node.finish = std::max(node.finish, from.finish);
            }
            continue;
        default: {
            const SGTLinkTypeInfo* link = GTFindLinkType(kind);
            if (!link)
                continue; // a link of no known type is never followed
            const double date = calendar.Add(link->reads == GTLinkEndStart ? from.start : from.finish, LagOf(edge));
            if (link->binds == GTLinkEndStart) {
                if (startDue)
                    settle();
                if (reached && node.start >= date)
                    continue;
                node.start = date;
                finishDue = true;
            } else {
                if (finishDue)
                    settle();
                if (reached && node.finish >= date)
                    continue;
                node.finish = date;
                startDue = true;
            }
            break;
        }
        }
        reached = true;
    }
    settle();
    // Links may pull a task before the project start; it starts there at the earliest, as
    // its design dates do. A phase spans its children, which are bounded already.
    if (reached && !m_phase[r] && node.start < projectStart) {
        node.start = projectStart;
        node.finish = calendar.Add(projectStart, duration);
    }
    // A start at the end of a shift (a predecessor's finish) does its first work when the
    // next shift begins, and that is where it reads. A milestone stays at its day's end, and
    // a phase spans its children.
    if (reached && !m_phase[r] && duration > kGTWorkEps)
        node.start = calendar.NextStart(node.start);
    SetReached(r, kEarlyReached, reached);
}

void CGTCriticalPathEngine::Backward(CGTWorkTimeIndex& calendar, double projectFinish)
{
    for (std::size_t r = m_late.size(); r-- > 0;)
        if (m_order[r] >= 0)
            BackwardNode(calendar, r, projectFinish);
}

void CGTCriticalPathEngine::BackwardNode(CGTWorkTimeIndex& calendar, std::size_t r, double projectFinish)
{
    Dates& node = m_late[r];
    bool reached = false; // the dates it holds stay where nothing reaches it
    if (m_rankOutSpan[r].begin == m_rankOutSpan[r].end) {
        node.finish = projectFinish;
        node.start = calendar.Subtract(node.finish, Span(calendar, r));
        reached = true;
    }
    // As forward: the date an edge did not set is worked out once it is read, or at the end.
    bool finishDue = false;
    bool startDue = false;
    const auto settle = [&] {
        if (finishDue)
            node.finish = calendar.Add(node.start, Span(calendar, r));
        else if (startDue)
            node.start = calendar.Subtract(node.finish, Span(calendar, r));
        finishDue = startDue = false;
    };
    for (std::int32_t i = m_rankOutSpan[r].begin; i < m_rankOutSpan[r].end; ++i) {
        const Slot& edge = m_rankOut[i];
        if (!Reached(static_cast<std::size_t>(edge.node), kLateReached))
            continue;
        const Dates& to = m_late[static_cast<std::size_t>(edge.node)];
        const std::int32_t kind = KindOf(edge);
        switch (kind) {
        case kStructural:
            // The phase hands its late finish down unless the child already finishes earlier.
            if (finishDue)
                settle();
            if (reached && node.finish <= to.finish)
                continue;
            node.finish = to.finish;
            startDue = true;
            break;
        default: {
            const SGTLinkTypeInfo* link = GTFindLinkType(kind);
            if (!link)
                continue;
            const double date = calendar.Subtract(link->binds == GTLinkEndStart ? to.start : to.finish, LagOf(edge));
            if (link->reads == GTLinkEndStart) {
                if (startDue)
                    settle();
                if (reached && node.start <= date)
                    continue;
                node.start = date;
                finishDue = true;
            } else {
                if (finishDue)
                    settle();
                if (reached && node.finish <= date)
                    continue;
                node.finish = date;
                startDue = true;
            }
            break;
        }
        }
        reached = true;
    }
    settle();
    if (reached) {
        // The mirror of the start: a late finish at a shift's start (a successor's late start,
        // Monday 08:00) did its last work when the previous shift ended (Friday 17:00) and
        // reads there, so a task on the critical path finishes late where it finishes early.
        // Where the early finish lies after that end (a milestone on the project's first
        // morning, a finish pulled to a morning by a start-to-finish link) the late one stays
        // on its side: the same moment of working time, read as the early one is.
        const double span = Span(calendar, r);
        const double finish = calendar.PrevFinish(node.finish);
        if (finish < node.finish && (!Reached(r, kEarlyReached) || finish >= m_early[r].finish - kGTWorkEps)) {
            node.finish = finish;
            if (span <= kGTWorkEps)
                node.start = finish; // a milestone
        }
        // As forward: a late start at a shift's end reads as the next shift's start.
        if (span > kGTWorkEps)
            node.start = calendar.NextStart(node.start);
    }
    SetReached(r, kLateReached, reached);
}

namespace {

template <class T>
T* FindManager(CQNKernel& kernel, nb_ClassID id)
{
    auto* objects = kernel.GetObjectManager();
    return objects ? dynamic_cast<T*>(objects->GetManagerObject(id)) : nullptr;
}

bool Moved(double before, double after)
{
    return !(std::fabs(after - before) <= kGTTaskEps);
}

const CGTCalendarMS* StandardCalendar(CQNKernel& kernel)
{
    auto* calendars = FindManager<CGTCalendarManagerMS>(kernel, kGTClassCalendarManagerMS);
    return calendars ? calendars->GetFirstCalendar() : nullptr;
}

// A task's results so far.
void ReadResults(const CGTTaskFields& fields, SGTCriticalPathTask& in)
{
    in.earlyStart = fields.earlyStart;
    in.earlyFinish = fields.earlyFinish;
    in.lateStart = fields.lateStart;
    in.lateFinish = fields.lateFinish;
    in.startSlack = fields.startSlack;
    in.finishSlack = fields.finishSlack;
    in.critical = fields.critical;
}

// A task's row: what the run reads of it, and its results so far.
void ReadTask(const CGTTask& task, SGTCriticalPathTask& in)
{
    const CGTTaskFields& fields = task.Fields();
    in.designStart = fields.designStart;
    in.designDuration = fields.designDuration;
    in.designFinish = fields.designFinish;
    const EGTTaskKind kind = task.GetKind();
    in.kind = kind == GTTaskKindPhase       ? GTCriticalPathPhase
              : kind == GTTaskKindMilestone ? GTCriticalPathMilestone
                                            : GTCriticalPathLeaf;
    in.absent = false;
    ReadResults(fields, in);
}

} // namespace

namespace {

// The edges a run reads, by node index (-1: no task) and with their links: each source's
// edges in edge-number order, those to deleted tasks left out.
template <class Visit>
void EachReadEdge(const CGTDependencyGraph& graph, const std::vector<std::int32_t>& nodeIndex, Visit visit)
{
    const auto nodeCount = static_cast<std::uint32_t>(nodeIndex.size());
    for (std::uint32_t node = 0; node < nodeCount; ++node) {
        const std::int32_t source = nodeIndex[node];
        if (source < 0)
            continue;
        for (const std::uint32_t slot : graph.GetOutEdges(node)) {
            const CGTGraphItem& edge = graph.GetEdge(slot);
            const std::int32_t target = edge.alive && edge.targetNode < nodeCount ? nodeIndex[edge.targetNode] : -1;
            if (target >= 0)
                visit(source, target, static_cast<const CGTLink*>(edge.link));
        }
    }
}

} // namespace

bool CGTCriticalPath::Collect(bool linksKept)
{
    auto* dependencies = CGTDependencyManager::Find(&m_kernel);
    if (!dependencies)
        return false;
    const CGTDependencyGraph& graph = dependencies->GetGraph();
    const bool sameGraph = &graph == m_graph && graph.GetRevision() == m_graphRevision;

    // The input is kept from run to run and written over in place: while the graph and its
    // live tasks stay, only the tasks' values and the links' type and lag are read again. Node
    // index = the graph's node: a free slot or a deleted task's node is an absent row, so that
    // tasks coming and going leave every other index as it was.
    const std::size_t nodeCount = graph.GetNodeCount();
    bool sameNodes = sameGraph && !m_edgesStale && m_nodeIndex.size() == nodeCount;
    if (!sameNodes)
        m_nodeIndex.assign(nodeCount, -1);
    GTGrowTo(m_input.tasks, nodeCount);
    GTGrowTo(m_tasks, nodeCount);
    GTGrowTo(m_taskIds, nodeCount);
    m_presentCount = 0;
    // The graph's nodes are every live task (a full build connects each one); walking them
    // saves a lookup per task.
    for (std::uint32_t node = 0; node < nodeCount; ++node) {
        GTPrefetchAhead(node, nodeCount, [&](std::size_t j) { return graph.GetNodeTask(static_cast<std::uint32_t>(j)); });
        CGTTask* task = graph.GetNodeTask(node);
        if (task && task->IsDeleted())
            task = nullptr;
        const std::int32_t index = task ? static_cast<std::int32_t>(node) : -1;
        if (m_nodeIndex[node] != index || m_tasks[node] != task) {
            sameNodes = false;
            m_nodeIndex[node] = index;
        }
        m_tasks[node] = task;
        m_taskIds[node] = task ? task->GetID() : -1;
        SGTCriticalPathTask& row = m_input.tasks[node];
        if (!task) {
            row = SGTCriticalPathTask{};
            row.absent = true;
            continue;
        }
        ++m_presentCount;
        ReadTask(*task, row);
    }
    if (!sameNodes) {
        // Ids are handed out densely: the notes of a run find their tasks by id in one step.
        // Sized to the largest id at once: grown id by id it would keep up to twice that.
        std::int32_t largest = -1;
        for (std::size_t i = 0; i < nodeCount; ++i)
            if (m_taskIds[i] > largest)
                largest = m_taskIds[i];
        const auto size = static_cast<std::size_t>(largest + 1);
        if (m_indexById.capacity() > size + size / 8)
            std::vector<std::int32_t>().swap(m_indexById);
        m_indexById.assign(size, -1);
        for (std::size_t i = 0; i < nodeCount; ++i)
            if (m_taskIds[i] >= 0)
                m_indexById[static_cast<std::size_t>(m_taskIds[i])] = static_cast<std::int32_t>(i);
    }

    if (sameNodes && !linksKept && m_edgesGivenBack) {
        // Read again: the engine tells whether they are those its order was built from.
        ReadEdges(graph);
        if (!m_engine.HoldsEdges(m_input))
            m_input.edgesRevision = ++m_edgesRevision;
    } else if (sameNodes && !linksKept) {
        // The graph stands, so the walk meets the edges of the input in its order again.
        bool moved = false;
        std::size_t i = 0;
        EachReadEdge(graph, m_nodeIndex, [&](std::int32_t, std::int32_t, const CGTLink* link) {
            if (link) {
                const CGTLinkFields& fields = link->Fields();
                SGTCriticalPathEdge& edge = m_input.edges[i];
                moved |= edge.type != fields.type || edge.lag != fields.lag;
                edge.type = fields.type;
                edge.lag = fields.lag;
            }
            ++i;
        });
        if (moved)
            m_input.edgesRevision = ++m_edgesRevision;
    } else if (!sameNodes) {
        m_graph = &graph;
        m_graphRevision = graph.GetRevision();
        ReadEdges(graph);
        m_input.edgesRevision = ++m_edgesRevision;
        m_readEveryEdge = m_input.edges.size() == graph.GetEdgeCount();
        m_edgesStale = false;
    }
    ReadSummaries(graph);
    return true;
}

void CGTCriticalPath::ReadEdges(const CGTDependencyGraph& graph)
{
    m_input.edges.clear();
    m_input.edges.reserve(graph.GetEdgeCount());
    EachReadEdge(graph, m_nodeIndex, [&](std::int32_t source, std::int32_t target, const CGTLink* link) {
        if (link) {
            const CGTLinkFields& fields = link->Fields();
            m_input.AddLink(source, target, fields.type, fields.lag);
        } else {
            m_input.AddStructural(source, target);
        }
    });
    m_edgesGivenBack = false;
}

void CGTCriticalPath::ReadSummaries(const CGTDependencyGraph& graph)
{
    m_input.summaries.clear();
    if (auto* projects = FindManager<CGTProjectManager>(m_kernel, kGTClassProjectManager)) {
        for (std::int32_t p = 0, n = projects->GetProjectCount(); p < n; ++p) {
            CGTProject* project = projects->GetProjectAt(static_cast<std::size_t>(p));
            CGTTask* summary = project ? project->GetSummary() : nullptr;
            const std::uint32_t node = summary ? graph.FindNode(summary) : CGTDependencyGraph::kNoNode;
            if (node != CGTDependencyGraph::kNoNode && m_nodeIndex[node] >= 0)
                m_input.summaries.push_back(m_nodeIndex[node]);
        }
    }
}

void CGTCriticalPath::TakeNotes()
{
    if (m_takesNotes)
        return;
    m_takesNotes = true;
    m_wholeChanged = true;
    if (CQNStateUndoManager* undo = m_kernel.GetUndoManager()) {
        undo->AddListener(this);
        m_rollbacks = undo->GetRollbackCount();
    }
}

bool CGTCriticalPath::OnNotify(CQNBroadcaster*, CQNNotification* notification)
{
    const auto* restored = dynamic_cast<CQNStateUndoNotification*>(notification);
    if (!restored)
        return false;
    if (++m_standStamp == 0) {
        std::fill(m_standMark.begin(), m_standMark.end(), 0);
        m_standStamp = 1;
    }
    if (restored->GetCode() == 0)
        PutBackLastRun();
    // Past a quarter of the tasks noted, a run reads every task: a task read to spare its note
    // spares nothing (one the put-back found in step is known without a read).
    std::size_t noted = 0;
    const auto noteUnlessInStep = [&](const CGTTask* task, std::int32_t id) {
        if (task && RestoredInStep(*task, noted <= m_presentCount / 4))
            return;
        NoteTaskChanged(id);
        ++noted;
    };
    for (const auto& [kind, object] : restored->GetRestoreList()) {
        // The views' rows, cells and drawings share the undo history: a run reads none of them.
        const CQNKernelObject* kernelObject = AsKernelObject(object);
        if (!kernelObject)
            continue;
        // Steps of a large edit put back a task or a tree item at a time: those skip the cross
        // casts (a failed one costs more than the rest of the loop).
        if (typeid(*kernelObject) == typeid(CGTTreeItem)) {
            NoteGraphChanged();
            continue;
        }
        if (const CGTTask* task = GTExactCast<const CGTTask>(kernelObject)) {
            if (kind == CQNStateUndoObject::kRestoredChanged)
                noteUnlessInStep(task, task->GetID());
            else
                NoteGraphChanged(task->GetID());
            continue;
        }
        const nb_ClassID id = kernelObject->GetClassID();
        if (id == kGTClassTask) {
            if (kind == CQNStateUndoObject::kRestoredChanged)
                noteUnlessInStep(dynamic_cast<const CGTTask*>(kernelObject), kernelObject->GetID());
            else
                NoteGraphChanged(kernelObject->GetID());
            continue;
        }
        // A link put back may have another type or lag: its edges are read again.
        if (id == kGTClassLink) {
            NoteLinkChanged(kernelObject->GetID());
            continue;
        }
        // What the graph is made of: the dependency manager patches it, and a run compares it
        // with the last one's. A project made or removed brings its summary, whose start a
        // run compares too.
        if (id == kGTClassLink || id == kGTClassLinkManager || id == kGTClassTreeItem ||
            id == kGTClassTreeItemManager || id == kGTClassTaskManager || id == kGTClassDependencyManager ||
            id == kGTClassProject || id == kGTClassProjectManager) {
            if (kind != CQNStateUndoObject::kRestoredChanged || id != kGTClassProject)
                NoteGraphChanged();
            continue;
        }
        // Their records hold nothing a run reads (a calendar's working time is compared by
        // value at the next run; the workspace settings, whose name counters every task made
        // under its default name moves, reach a run only through the tasks they change).
        const bool unread = kind == CQNStateUndoObject::kRestoredChanged &&
                            (id == kGTClassKernelProperty || id == kGTClassResource || id == kGTClassResourceManager ||
                             id == kGTClassAssignment || id == kGTClassAssignmentManager ||
                             id == kGTClassCalendarMS || id == kGTClassWPCalendarMS ||
                             id == kGTClassCalendarManagerMS);
        if (!unread)
            NoteWholeChanged();
    }
    return false;
}

bool CGTCriticalPath::Run(IGTCriticalPathResults& results)
{
    const CGTCalendarMS* standard = StandardCalendar(m_kernel);
    m_lastRunIds.clear();
    m_lastRunChangedIds.clear();
    if (const CQNStateUndoManager* undo = m_kernel.GetUndoManager()) {
        if (undo->GetRollbackCount() != m_rollbacks) {
            m_rollbacks = undo->GetRollbackCount();
            m_wholeChanged = true;
        }
        m_runUndoCount = undo->GetUndoCount();
        m_runUndoTop = undo->GetUndoCommand();
    }
    // Only task notes since a run over this graph: every link's type and lag are as it read them.
    bool linksKept = false;
    if (standard && m_takesNotes && m_ran && !m_wholeChanged) {
        const bool done = m_graphChanged ? RunGraphChanged(*standard, results) : RunChanged(*standard, results);
        if (done) {
            ForgetNotes();
            m_graphChanged = false;
            return true;
        }
        linksKept = !m_graphChanged;
    }
    ForgetNotes();
    m_wholeChanged = false;
    m_graphChanged = false;
    m_ran = false;
    m_ranksReady = false;
    if (!standard || !Collect(linksKept)) {
        m_wholeChanged = true;
        return false;
    }
    RunWhole(*standard, results);
    return true;
}

bool CGTCriticalPath::Adopt()
{
    // Counts what a run would write, and writes nothing.
    class CCountWrites final : public IGTCriticalPathResults {
    public:
        void SetTaskEarlyStart(CGTTask*, double) override { ++count; }
        void SetTaskEarlyFinish(CGTTask*, double) override { ++count; }
        void SetTaskLateStart(CGTTask*, double) override { ++count; }
        void SetTaskLateFinish(CGTTask*, double) override { ++count; }
        void SetTaskStartSlack(CGTTask*, double) override { ++count; }
        void SetTaskFinishSlack(CGTTask*, double) override { ++count; }
        void SetTaskCritical(CGTTask*, bool) override { ++count; }
        std::size_t count = 0;
    };
    ForgetNotes();
    m_graphChanged = false;
    m_wholeChanged = true;
    m_ran = false;
    m_ranksReady = false;
    const CGTCalendarMS* standard = StandardCalendar(m_kernel);
    if (!m_takesNotes || !standard || !Collect())
        return false;
    if (const CQNStateUndoManager* undo = m_kernel.GetUndoManager())
        m_rollbacks = undo->GetRollbackCount();
    CCountWrites writes;
    RunWhole(*standard, writes);
    // A run that wrote nothing leaves the tasks as they are now: the same state as here.
    m_ran = writes.count == 0;
    m_wholeChanged = !m_ran;
    return m_ran;
}

void CGTCriticalPath::RunWhole(const CGTCalendarMS& calendar, IGTCriticalPathResults& results)
{
    // Given back only while the graph stands (a change of it reads them again).
    if (m_edgesGivenBack && m_engine.NeedsEdges(m_input))
        ReadEdges(*m_graph);
    m_engine.Run(calendar, m_input, m_output);
    // The engine keeps its own lists: these are as large as the graph, and most runs to come
    // change no edge.
    std::vector<SGTCriticalPathEdge>().swap(m_input.edges);
    m_edgesGivenBack = true;
    m_ran = true;
    for (std::size_t i = 0, n = m_tasks.size(); i < n; ++i) {
        // Where a result moved, its setter writes the task's record.
        GTPrefetchAhead(i, n, [this](std::size_t j) { return m_tasks[j]; });
        if (m_tasks[i] && !m_output.tasks[i].onCycle)
            Write(i, m_input.tasks[i], results);
    }
}

void CGTCriticalPath::NoteGraphChanged(std::int32_t taskId)
{
    if (m_wholeChanged || !m_takesNotes)
        return;
    m_graphChanged = true;
    if (taskId >= 0)
        m_graphTaskIds.push_back(taskId);
}

void CGTCriticalPath::NoteLinkChanged(std::int32_t linkId)
{
    if (m_wholeChanged || !m_takesNotes)
        return;
    m_graphChanged = true;
    m_changedLinkIds.push_back(linkId);
}

void CGTCriticalPath::PutBackLastRun()
{
    const CQNStateUndoManager* undo = m_kernel.GetUndoManager();
    // Only an undo of the step the last run wrote into (it is filed when the update ends)
    // finds the history as that run did.
    if (!m_takesNotes || m_wholeChanged || !m_ran || !undo || undo->GetUndoCount() != m_runUndoCount ||
        undo->GetUndoCommand() != m_runUndoTop || undo->GetRollbackCount() != m_rollbacks)
        return;
    if (!m_engine.PutBackLastUpdate(m_output))
        return;
    // Put back, the nodes whose lists that run patched hold what it was given as it found
    // them: the next run is given them again. So is a task it was given whose row the engine
    // does not hold as it is now (an undo of a moved task brings its old dates back, but
    // rarely another duration).
    for (const std::int32_t id : m_lastRunIds)
        NoteTaskChanged(id);
    auto* objects = m_kernel.GetObjectManager();
    for (std::size_t k = 0, n = m_lastRunChangedIds.size(); k < n; ++k) {
        // The object the run knew some steps ahead (its own lines only: it may be gone).
        if (k + kGTPrefetchAhead < n)
            if (const std::int32_t ahead = IndexOfId(m_lastRunChangedIds[k + kGTPrefetchAhead]); ahead >= 0)
                GTPrefetchObject(m_tasks[static_cast<std::size_t>(ahead)]);
        const std::int32_t id = m_lastRunChangedIds[k];
        const std::int32_t index = IndexOfId(id);
        const auto* task = objects && index >= 0 ? dynamic_cast<const CGTTask*>(objects->FindObject(id)) : nullptr;
        SGTCriticalPathTask now;
        if (task && ResultsStandFor(*task, static_cast<std::size_t>(index), now) && m_engine.HoldsRow(index, now)) {
            m_input.tasks[static_cast<std::size_t>(index)] = now;
            // Its restore, in the same list, needs no second read.
            if (m_standMark.size() < m_input.tasks.size())
                GTGrowTo(m_standMark, m_input.tasks.size(), 0);
            m_standMark[static_cast<std::size_t>(index)] = m_standStamp;
        } else {
            NoteTaskChanged(id);
        }
    }
    m_lastRunIds.clear();
    m_lastRunChangedIds.clear();
}

bool CGTCriticalPath::ResultsStandFor(const CGTTask& task, std::size_t i, SGTCriticalPathTask& now) const
{
    if (i >= m_output.tasks.size() || i >= m_input.tasks.size() || m_tasks[i] != &task || task.IsDeleted())
        return false;
    // A node no pass reached keeps the dates its row brings: a note hands them over.
    const SGTCriticalPathResult& got = m_output.tasks[i];
    if (got.onCycle || !got.reachedForward || !got.reachedBackward)
        return false;
    ReadTask(task, now);
    return !Moved(got.earlyStart, now.earlyStart) && !Moved(got.earlyFinish, now.earlyFinish) &&
           !Moved(got.lateStart, now.lateStart) && !Moved(got.lateFinish, now.lateFinish) &&
           !Moved(got.startSlack, now.startSlack) && !Moved(got.finishSlack, now.finishSlack) &&
           got.critical == now.critical;
}

void CGTCriticalPath::KeepLastRunIds(bool listed)
{
    m_lastRunIds.clear();
    m_lastRunChangedIds.clear();
    const auto keep = [&](const std::vector<std::int32_t>& nodes, std::vector<std::int32_t>& ids) {
        for (const std::int32_t v : nodes)
            if (const std::int32_t id = m_taskIds[static_cast<std::size_t>(v)]; id >= 0)
                ids.push_back(id);
    };
    if (listed)
        keep(m_listed, m_lastRunIds);
    keep(m_changedNodes, m_lastRunChangedIds);
}

bool CGTCriticalPath::RestoredInStep(const CGTTask& task, bool read) const
{
    if (!m_takesNotes || m_wholeChanged || !m_ran)
        return false;
    const std::int32_t index = IndexOfId(task.GetID());
    if (index >= 0 && static_cast<std::size_t>(index) < m_standMark.size() &&
        m_standMark[static_cast<std::size_t>(index)] == m_standStamp && m_tasks[static_cast<std::size_t>(index)] == &task)
        return true;
    SGTCriticalPathTask now;
    if (!read || index < 0 || !ResultsStandFor(task, static_cast<std::size_t>(index), now))
        return false;
    const SGTCriticalPathTask& row = m_input.tasks[static_cast<std::size_t>(index)];
    return now.designStart == row.designStart && now.designDuration == row.designDuration &&
           now.designFinish == row.designFinish && now.kind == row.kind;
}

void CGTCriticalPath::ForgetNotes()
{
    m_changedIds.clear();
    m_graphTaskIds.clear();
    m_changedLinkIds.clear();
}

bool CGTCriticalPath::PatchListed(const CGTDependencyGraph& graph)
{
    auto* objects = m_kernel.GetObjectManager();
    std::vector<CGTDependencyGraph::Change>& changes = m_graphChanges;
    if (!objects)
        return false;
    if (&graph != m_graph || !m_readEveryEdge || m_nodeIndex.size() != m_tasks.size() ||
        graph.GetNodeCount() < m_tasks.size() || !graph.GetChangesSince(m_graphRevision, changes))
        return false;
    // Past a small edit's worth the whole graph is ordered again.
    const std::size_t limit = 64 + m_presentCount / 16;
    if (changes.size() > 4 * limit)
        return false;
    m_listed.clear();
    const auto list = [&](std::uint32_t node) {
        if (node != CGTDependencyGraph::kNoNode)
            m_listed.push_back(static_cast<std::int32_t>(node));
    };
    for (const CGTDependencyGraph::Change& change : changes) {
        list(change.node);
        list(change.sourceNode);
        list(change.targetNode);
    }
    // A task made or deleted without a change of the graph (a deleted task's node not yet
    // removed) is on its node as the run knew it, or as the graph has it now.
    for (const std::int32_t id : m_graphTaskIds) {
        if (const std::int32_t index = IndexOfId(id); index >= 0)
            list(static_cast<std::uint32_t>(index));
        if (const auto* task = dynamic_cast<const CGTTask*>(objects->FindObject(id)))
            list(graph.FindNode(task));
    }
    // A link of another type or lag: its edges are read again.
    for (const std::int32_t id : m_changedLinkIds) {
        const auto* link = dynamic_cast<const CGTLink*>(objects->FindObject(id));
        for (std::uint32_t e = link ? graph.FirstEdgeOfLink(link) : CGTDependencyGraph::kNoEdge;
             e != CGTDependencyGraph::kNoEdge; e = graph.GetEdge(e).nextOfLink) {
            list(graph.GetEdge(e).sourceNode);
            list(graph.GetEdge(e).targetNode);
        }
    }
    std::sort(m_listed.begin(), m_listed.end());
    m_listed.erase(std::unique(m_listed.begin(), m_listed.end()), m_listed.end());
    if (m_listed.size() > limit)
        return false;
    // The listed nodes' edges, each once, in the order Collect lists them (by source node,
    // then edge number); none may lead to a deleted task's node.
    m_patchSlots.clear();
    for (const std::int32_t v : m_listed) {
        const auto node = static_cast<std::uint32_t>(v);
        const CGTTask* task = graph.GetNodeTask(node);
        if (task && task->IsDeleted())
            return false;
        for (const std::span<const std::uint32_t> slots : {graph.GetOutEdges(node), graph.GetInEdges(node)})
            for (const std::uint32_t slot : slots) {
                const CGTGraphItem& edge = graph.GetEdge(slot);
                if (graph.GetSource(edge)->IsDeleted() || graph.GetTarget(edge)->IsDeleted())
                    return false;
                m_patchSlots.emplace_back((std::uint64_t(edge.sourceNode) << 32) | edge.number, slot);
            }
    }
    std::sort(m_patchSlots.begin(), m_patchSlots.end());
    m_patchSlots.erase(std::unique(m_patchSlots.begin(), m_patchSlots.end()), m_patchSlots.end());
    m_patchEdges.clear();
    for (const auto& [key, slot] : m_patchSlots) {
        const CGTGraphItem& edge = graph.GetEdge(slot);
        SGTCriticalPathEdge in;
        in.from = static_cast<std::int32_t>(edge.sourceNode);
        in.to = static_cast<std::int32_t>(edge.targetNode);
        in.structural = !edge.link;
        if (edge.link) {
            const CGTLinkFields& fields = edge.link->Fields();
            in.type = fields.type;
            in.lag = fields.lag;
        }
        m_patchEdges.push_back(in);
    }
    return true;
}

void CGTCriticalPath::PatchRows(const CGTDependencyGraph& graph)
{
    m_savedRows.clear();
    m_savedIds.clear();
    m_savedCount = m_tasks.size();
    m_savedPresent = m_presentCount;
    const std::size_t nodeCount = graph.GetNodeCount();
    GTGrowTo(m_tasks, nodeCount, nullptr);
    GTGrowTo(m_taskIds, nodeCount, -1);
    GTGrowTo(m_nodeIndex, nodeCount, -1);
    if (m_input.tasks.size() < nodeCount) {
        SGTCriticalPathTask absent;
        absent.absent = true;
        GTGrowTo(m_input.tasks, nodeCount, absent);
    }
    const auto setId = [&](std::int32_t taskId, std::int32_t index) {
        const auto id = static_cast<std::size_t>(taskId);
        if (id >= m_indexById.size())
            GTGrowTo(m_indexById, id + 1, -1);
        m_savedIds.emplace_back(id, m_indexById[id]);
        m_indexById[id] = index;
    };
    // A task may leave one node and take another: every old entry goes before a new one is set.
    for (const std::int32_t v : m_listed) {
        const auto i = static_cast<std::size_t>(v);
        m_savedRows.push_back(SavedRow{m_tasks[i], v, m_taskIds[i], m_input.tasks[i]});
        // The task the run knew here may be gone from memory: only its id is read.
        if (m_tasks[i]) {
            --m_presentCount;
            const std::int32_t was = m_taskIds[i];
            if (static_cast<std::size_t>(was) < m_indexById.size() && m_indexById[static_cast<std::size_t>(was)] == v)
                setId(was, -1);
        }
    }
    for (const std::int32_t v : m_listed) {
        const auto i = static_cast<std::size_t>(v);
        CGTTask* task = graph.GetNodeTask(static_cast<std::uint32_t>(v));
        m_tasks[i] = task;
        m_taskIds[i] = task ? task->GetID() : -1;
        m_nodeIndex[i] = task ? v : -1;
        if (!task) {
            m_input.tasks[i] = SGTCriticalPathTask{};
            m_input.tasks[i].absent = true;
            continue;
        }
        ++m_presentCount;
        setId(task->GetID(), v);
        ReadTask(*task, m_input.tasks[i]);
    }
}

void CGTCriticalPath::UnpatchRows()
{
    for (auto it = m_savedIds.rbegin(); it != m_savedIds.rend(); ++it)
        m_indexById[it->first] = it->second;
    for (auto it = m_savedRows.rbegin(); it != m_savedRows.rend(); ++it) {
        const auto i = static_cast<std::size_t>(it->node);
        m_tasks[i] = it->task;
        m_taskIds[i] = it->taskId;
        m_nodeIndex[i] = it->task ? it->node : -1;
        m_input.tasks[i] = it->row;
    }
    m_tasks.resize(m_savedCount);
    m_taskIds.resize(m_savedCount);
    m_nodeIndex.resize(m_savedCount);
    m_input.tasks.resize(m_savedCount);
    m_presentCount = m_savedPresent;
}

bool CGTCriticalPath::RunGraphPatched(const CGTCalendarMS& calendar, IGTCriticalPathResults& results)
{
    auto* dependencies = CGTDependencyManager::Find(&m_kernel);
    auto* objects = m_kernel.GetObjectManager();
    if (!dependencies || !objects)
        return false;
    const CGTDependencyGraph& graph = dependencies->GetGraph();
    if (!PatchListed(graph))
        return false;
    PatchRows(graph);
    // The rows kept for UnpatchRows serve only this call: an edit that reads thousands of
    // tasks (an indent) would leave room for as many after it.
    struct GiveBack {
        CGTCriticalPath& path;
        ~GiveBack()
        {
            if (path.m_savedRows.capacity() > kKeptSavedRows) {
                std::vector<SavedRow>().swap(path.m_savedRows);
                std::vector<std::pair<std::size_t, std::int32_t>>().swap(path.m_savedIds);
            }
        }
    } giveBack{*this};
    // The noted tasks as RunChanged takes them, each once (a task is noted per event, and an
    // edit that moves every task notes them all: marks by node, not a sort of the notes); a
    // listed one was read just now.
    constexpr std::uint8_t kListed = 1;
    constexpr std::uint8_t kTaken = 2;
    GTGrowTo(m_changedMark, m_tasks.size(), 0);
    for (const std::int32_t v : m_listed)
        m_changedMark[static_cast<std::size_t>(v)] = kListed;
    m_changedNodes.clear();
    for (const std::int32_t id : m_changedIds) {
        const std::int32_t index = IndexOfId(id);
        if (index >= 0 && !(m_changedMark[static_cast<std::size_t>(index)] & kTaken)) {
            m_changedMark[static_cast<std::size_t>(index)] |= kTaken;
            m_changedNodes.push_back(index);
        }
    }
    // In node order, as the tasks mostly lie in memory (many: from the marks, not a sort).
    if (m_changedNodes.size() * 16 > m_tasks.size()) {
        m_changedNodes.clear();
        for (std::size_t i = 0; i < m_tasks.size(); ++i)
            if (m_changedMark[i] & kTaken)
                m_changedNodes.push_back(static_cast<std::int32_t>(i));
    } else {
        std::sort(m_changedNodes.begin(), m_changedNodes.end());
    }
    std::size_t kept = 0;
    m_savedRows.reserve(m_savedRows.size() + m_changedNodes.size()); // at once: given back after
    for (std::size_t k = 0, n = m_changedNodes.size(); k < n; ++k) {
        // Only the object's own lines: a task gone since may be gone from memory.
        if (k + kGTPrefetchAhead < n)
            GTPrefetchObject(m_tasks[static_cast<std::size_t>(m_changedNodes[k + kGTPrefetchAhead])]);
        const std::int32_t index = m_changedNodes[k];
        const auto i = static_cast<std::size_t>(index);
        const bool listed = (m_changedMark[i] & kListed) != 0;
        m_changedMark[i] = 0;
        if (objects->FindObject(m_taskIds[i]) != m_tasks[i])
            continue; // a task gone since has nothing to compute
        if (!listed) {
            m_savedRows.push_back(SavedRow{m_tasks[i], index, m_taskIds[i], m_input.tasks[i]});
            ReadTask(*m_tasks[i], m_input.tasks[i]);
        }
        m_changedNodes[kept++] = index;
    }
    m_changedNodes.resize(kept);
    for (const std::int32_t v : m_listed)
        m_changedMark[static_cast<std::size_t>(v)] = 0;
    const std::vector<std::int32_t> summaries = m_input.summaries;
    ReadSummaries(graph);
    if (!m_engine.PatchGraph(calendar, m_input, m_listed, m_patchEdges, m_changedNodes, m_output, m_touched)) {
        // The rows as the last run read them, for the run that orders everything again.
        UnpatchRows();
        m_input.summaries = summaries;
        return false;
    }
    m_graphRevision = graph.GetRevision();
    m_edgesStale = true; // the input's edges are made again by the next full read
    KeepLastRunIds(true);
    if (m_engine.GetOrderSerial() != m_ranksOrderSerial)
        m_ranksReady = false;
    else if (m_ranksReady)
        GTGrowTo(m_graphNodeRank, m_nodeIndex.size(), -1); // nodes made since hold no task
    WriteTouched(results);
    return true;
}

bool CGTCriticalPath::RunGraphChanged(const CGTCalendarMS& calendar, IGTCriticalPathResults& results)
{
    auto* objects = m_kernel.GetObjectManager();
    if (!objects)
        return false;
    if (RunGraphPatched(calendar, results))
        return true;
    // The last run's copies are as large as the graph and serve only this call.
    struct GiveBack {
        CGTCriticalPath& path;
        ~GiveBack()
        {
            std::vector<CGTTask*>().swap(path.m_previousTasks);
            std::vector<SGTCriticalPathTask>().swap(path.m_previousRows);
            std::vector<std::int32_t>().swap(path.m_previousIndexById);
            std::vector<std::int32_t>().swap(path.m_previous);
        }
    } giveBack{*this};
    // Who was who in the last run: a task keeps its id and its object. The tasks and rows are
    // handed over, not copied: Collect writes every entry of them (a row field by field); the
    // index by id it writes only when the nodes changed.
    m_previousTasks.swap(m_tasks);
    m_previousIndexById = m_indexById;
    m_previousRows.swap(m_input.tasks);
    m_tasks.resize(m_previousTasks.size());
    m_input.tasks.resize(m_previousRows.size());
    m_ranksReady = false;
    if (!Collect()) {
        m_tasks.swap(m_previousTasks);
        m_input.tasks.swap(m_previousRows);
        return false;
    }
    m_previous.resize(m_tasks.size());
    for (std::size_t i = 0; i < m_tasks.size(); ++i) {
        if (!m_tasks[i]) {
            m_previous[i] = -1;
            continue;
        }
        const auto id = static_cast<std::size_t>(m_tasks[i]->GetID());
        const std::int32_t was = id < m_previousIndexById.size() ? m_previousIndexById[id] : -1;
        m_previous[i] = was >= 0 && static_cast<std::size_t>(was) < m_previousTasks.size() &&
                                m_previousTasks[static_cast<std::size_t>(was)] == m_tasks[i]
                            ? was
                            : -1;
    }
    m_changedNodes.clear();
    for (const std::int32_t id : m_changedIds) {
        const std::int32_t index = IndexOfId(id);
        if (index >= 0 && objects->FindObject(id) == m_tasks[static_cast<std::size_t>(index)])
            m_changedNodes.push_back(index); // a task gone since has nothing to compute
    }
    // A task whose row differs from the last run's (written where no note reached, as a load
    // does) counts as changed too: the kept values stand only for rows as they were.
    for (std::size_t i = 0; i < m_tasks.size(); ++i) {
        const std::int32_t was = m_previous[i];
        if (was < 0)
            continue;
        const SGTCriticalPathTask& now = m_input.tasks[i];
        const SGTCriticalPathTask& row = m_previousRows[static_cast<std::size_t>(was)];
        const SGTCriticalPathResult& got = m_output.tasks[static_cast<std::size_t>(was)];
        if (now.designStart != row.designStart || now.designDuration != row.designDuration ||
            now.designFinish != row.designFinish || now.kind != row.kind || Moved(got.earlyStart, now.earlyStart) ||
            Moved(got.earlyFinish, now.earlyFinish) || Moved(got.lateStart, now.lateStart) ||
            Moved(got.lateFinish, now.lateFinish) || Moved(got.startSlack, now.startSlack) ||
            Moved(got.finishSlack, now.finishSlack) || got.critical != now.critical)
            m_changedNodes.push_back(static_cast<std::int32_t>(i));
    }
    std::sort(m_changedNodes.begin(), m_changedNodes.end());
    m_changedNodes.erase(std::unique(m_changedNodes.begin(), m_changedNodes.end()), m_changedNodes.end());
    // Past a quarter of the tasks one pass over everything costs less than the queues.
    if (m_changedNodes.size() > m_presentCount / 4 ||
        !m_engine.UpdateGraph(calendar, m_input, m_previous, m_changedNodes, m_output, m_touched)) {
        RunWhole(calendar, results);
        return true;
    }
    // The rows were read just now.
    for (const std::int32_t index : m_touched)
        Write(static_cast<std::size_t>(index), m_input.tasks[static_cast<std::size_t>(index)], results);
#ifdef QN_DEBUG_CHECKS
    QN_ASSERT(MatchesWholeRun());
#endif
    return true;
}

void CGTCriticalPath::NoteTaskChanged(std::int32_t taskId)
{
    if (m_wholeChanged || !m_takesNotes)
        return;
    // Past a few notes per task a run over everything costs less than the list.
    if (m_changedIds.size() >= 4 * m_presentCount + 16) {
        ForgetNotes();
        m_wholeChanged = true;
        return;
    }
    m_changedIds.push_back(taskId);
}

bool CGTCriticalPath::RunChanged(const CGTCalendarMS& calendar, IGTCriticalPathResults& results)
{
    auto* dependencies = CGTDependencyManager::Find(&m_kernel);
    auto* objects = m_kernel.GetObjectManager();
    if (!dependencies || !objects)
        return false;
    const CGTDependencyGraph& graph = dependencies->GetGraph();
    if (&graph != m_graph || graph.GetRevision() != m_graphRevision || m_nodeIndex.size() != graph.GetNodeCount())
        return false;
    GTGrowTo(m_changedMark, m_tasks.size(), 0);
    m_changedNodes.clear();
    bool known = true;
    for (const std::int32_t id : m_changedIds) {
        const std::int32_t index = IndexOfId(id);
        CGTTask* task = index >= 0 ? m_tasks[static_cast<std::size_t>(index)] : nullptr;
        if (!task || task->IsDeleted() || objects->FindObject(id) != task) {
            known = false; // made or deleted since: the graph moved on, or will
            break;
        }
        if (m_changedMark[static_cast<std::size_t>(index)])
            continue;
        m_changedMark[static_cast<std::size_t>(index)] = 1;
        m_changedNodes.push_back(index);
        if (m_changedNodes.size() > m_presentCount / 4)
            break; // a run over everything, below: the rest of the notes need not be read
    }
    for (const std::int32_t index : m_changedNodes)
        m_changedMark[static_cast<std::size_t>(index)] = 0;
    // Past a quarter of the tasks one pass over everything costs less than the queues (an
    // edit that moves every task lands here: nothing is read twice).
    if (!known || m_changedNodes.size() > m_presentCount / 4)
        return false;
    for (const std::int32_t index : m_changedNodes)
        ReadTask(*m_tasks[static_cast<std::size_t>(index)], m_input.tasks[static_cast<std::size_t>(index)]);
    if (!m_engine.Update(calendar, m_input, m_changedNodes, m_output, m_touched))
        return false;
    KeepLastRunIds(false);
    WriteTouched(results);
    return true;
}

void CGTCriticalPath::WriteTouched(IGTCriticalPathResults& results)
{
    // A row's results may be older than its task's: each is read before it is compared.
    for (const std::int32_t index : m_touched) {
        const auto i = static_cast<std::size_t>(index);
        SGTCriticalPathTask& was = m_input.tasks[i];
        ReadResults(m_tasks[i]->Fields(), was);
        Write(i, was, results);
    }
#ifdef QN_DEBUG_CHECKS
    QN_ASSERT(MatchesWholeRun());
#endif
}

void CGTCriticalPath::Write(std::size_t index, const SGTCriticalPathTask& was, IGTCriticalPathResults& results)
{
    const SGTCriticalPathResult& r = m_output.tasks[index];
    using R = IGTCriticalPathResults;
    const unsigned moved = (Moved(was.earlyStart, r.earlyStart) ? R::kEarlyStart : 0u) |
                           (Moved(was.earlyFinish, r.earlyFinish) ? R::kEarlyFinish : 0u) |
                           (Moved(was.lateStart, r.lateStart) ? R::kLateStart : 0u) |
                           (Moved(was.lateFinish, r.lateFinish) ? R::kLateFinish : 0u) |
                           (Moved(was.startSlack, r.startSlack) ? R::kStartSlack : 0u) |
                           (Moved(was.finishSlack, r.finishSlack) ? R::kFinishSlack : 0u) |
                           (r.critical != was.critical ? R::kCritical : 0u);
    if (moved)
        results.SetTaskResults(m_tasks[index], r, moved);
}

bool CGTCriticalPath::MatchesWholeRun()
{
    const CGTCalendarMS* standard = StandardCalendar(m_kernel);
    CGTCriticalPath whole(m_kernel);
    if (!standard || !whole.Collect())
        return false;
    whole.m_engine.Run(*standard, whole.m_input, whole.m_output);
    if (whole.m_tasks != m_tasks)
        return false;
    // The results were written where they moved by more than the task model's tolerance.
    const auto near = [](double a, double b) { return std::fabs(a - b) <= 2 * kGTTaskEps; };
    for (std::size_t i = 0; i < m_tasks.size(); ++i) {
        if (!m_tasks[i])
            continue;
        const SGTCriticalPathResult& a = m_output.tasks[i];
        const SGTCriticalPathResult& b = whole.m_output.tasks[i];
        if (a.onCycle != b.onCycle)
            return false;
        if (a.onCycle)
            continue;
        if (!near(a.earlyStart, b.earlyStart) || !near(a.earlyFinish, b.earlyFinish) ||
            !near(a.lateStart, b.lateStart) || !near(a.lateFinish, b.lateFinish) ||
            !near(a.startSlack, b.startSlack) || !near(a.finishSlack, b.finishSlack))
            return false;
        if (a.critical != b.critical && std::fabs(std::fabs(b.startSlack) - kCriticalEps) > kGTTaskEps &&
            std::fabs(std::fabs(b.finishSlack) - kCriticalEps) > kGTTaskEps)
            return false;
    }
    return true;
}

void CGTCriticalPath::MakeGraphNodeRanks()
{
    if (m_ranksReady)
        return;
    m_graphNodeRank.assign(m_nodeIndex.size(), -1);
    m_ranksOrderSerial = m_engine.GetOrderSerial();
    // Numbered without the engine's free ranks: the ranks stay below the node count.
    std::int32_t rank = 0;
    for (const std::int32_t node : m_engine.GetOrder())
        if (node >= 0)
            m_graphNodeRank[static_cast<std::size_t>(node)] = rank++;
    m_ranksReady = true;
    m_ranksChecked = false;
}

bool CGTCriticalPath::RanksOrder(const CGTDependencyGraph& graph)
{
    // The run ordered all of its tasks (none on a cycle), so a rank names a task it knew.
    if (m_engine.GetOrderedCount() != m_presentCount)
        return false;
    // Each live node needs a task of the run of its own: more of them than that means a task
    // made since (an insert), found without the pass.
    if (graph.GetLiveNodeCount() > m_presentCount)
        return false;
    bool order = false;
    if (RanksOrderAdded(graph, order)) {
#ifdef QN_DEBUG_CHECKS
        QN_ASSERT(order == RanksOrderAll(graph));
#endif
        return order;
    }
    return RanksOrderAll(graph);
}

bool CGTCriticalPath::RanksOrderAdded(const CGTDependencyGraph& graph, bool& order)
{
    // Every edge of the graph the run read leads to a higher rank, and a node's task stays
    // until the node goes: only what was added since can break the order.
    std::vector<CGTDependencyGraph::Change> changes;
    if (!m_readEveryEdge || !graph.GetChangesSince(m_graphRevision, changes))
        return false;
    order = false;
    // (An edge gone since, or its slot taken by a later one, is passed over.)
    const auto added = [&](const CGTDependencyGraph::Change& a) -> const CGTGraphItem* {
        const CGTGraphItem& edge = graph.GetEdge(a.slot);
        return !a.removed && a.node == CGTDependencyGraph::kNoNode && edge.alive && edge.number == a.number ? &edge
                                                                                                           : nullptr;
    };
    bool reordered = false;
    for (const CGTDependencyGraph::Change& a : changes) {
        if (a.removed)
            continue; // nothing removed breaks an order
        if (a.node != CGTDependencyGraph::kNoNode) {
            if (!NodeKeepsRunTask(graph, a.node))
                return true;
            continue;
        }
        // An edge put back against the ranks (an undo of an edit whose run reordered them)
        // reorders the ranks between its ends.
        if (const CGTGraphItem* edge = added(a); edge && !RankedBefore(*edge)) {
            if (!m_reorder.Reorder(graph, m_graphNodeRank, edge->sourceNode, edge->targetNode))
                return true;
            // The ranks are no longer the run's: a later run makes them again.
            m_ranksOrderSerial = UINT64_MAX;
            reordered = true;
        }
    }
    if (reordered) {
        for (const CGTDependencyGraph::Change& a : changes)
            if (const CGTGraphItem* edge = added(a); edge && !RankedBefore(*edge))
                return true;
    }
    order = true;
    return true;
}

bool CGTCriticalPath::RanksOrderAll(const CGTDependencyGraph& graph) const
{
    const std::uint32_t nodeCount = graph.GetNodeCount();
    for (std::uint32_t node = 0; node < nodeCount; ++node)
        if (!NodeKeepsRunTask(graph, node))
            return false;
    for (std::uint32_t slot = 0, n = graph.GetEdgeSlotCount(); slot < n; ++slot) {
        const CGTGraphItem& edge = graph.GetEdge(slot);
        if (edge.alive && !RankedBefore(edge))
            return false;
    }
    return true;
}

bool CGTCriticalPath::NodeKeepsRunTask(const CGTDependencyGraph& graph, std::uint32_t node) const
{
    CGTTask* task = graph.GetNodeTask(node);
    if (!task || task->IsDeleted())
        return true;
    // Otherwise a task made since, or another one on the node.
    const std::int32_t index = node < m_nodeIndex.size() ? m_nodeIndex[node] : -1;
    return index >= 0 && m_tasks[static_cast<std::size_t>(index)] == task;
}

bool CGTCriticalPath::RankedBefore(const CGTGraphItem& edge) const
{
    const std::int32_t from = edge.sourceNode < m_graphNodeRank.size() ? m_graphNodeRank[edge.sourceNode] : -1;
    const std::int32_t to = edge.targetNode < m_graphNodeRank.size() ? m_graphNodeRank[edge.targetNode] : -1;
    return from >= 0 && to > from;
}

const std::vector<std::int32_t>* CGTCriticalPath::GetGraphNodeRanks(const CGTDependencyGraph& graph)
{
    if (!m_ran || &graph != m_graph)
        return nullptr;
    MakeGraphNodeRanks();
    if (graph.GetRevision() == m_graphRevision)
        return &m_graphNodeRank;
    if (!m_ranksChecked || m_ranksCheckedRevision != graph.GetRevision()) {
        m_ranksChecked = true;
        m_ranksCheckedRevision = graph.GetRevision();
        m_ranksOrderChecked = RanksOrder(graph);
        // Nodes made since are empty slots (a live one fails the check): none has a rank.
        if (m_ranksOrderChecked && m_graphNodeRank.size() < graph.GetNodeCount())
            GTGrowTo(m_graphNodeRank, graph.GetNodeCount(), -1);
    }
    return m_ranksOrderChecked ? &m_graphNodeRank : nullptr;
}

const std::vector<std::int32_t>* CGTCriticalPath::GetRunGraphNodeRanks(const CGTDependencyGraph& graph, std::uint64_t& revision)
{
    if (!m_ran || &graph != m_graph || !m_readEveryEdge || m_engine.GetOrderedCount() != m_presentCount)
        return nullptr;
    MakeGraphNodeRanks();
    revision = m_graphRevision;
    return &m_graphNodeRank;
}

const std::vector<std::int32_t>* CGTCriticalPath::GetGraphOrderOfAll(const CGTDependencyGraph& graph)
{
    const std::vector<std::int32_t>* ranks = GetGraphNodeRanks(graph);
    if (!ranks)
        return nullptr;
    // Checked against a later graph, the ranks order every live node of it.
    return graph.GetRevision() != m_graphRevision || m_engine.GetOrderedCount() == graph.GetLiveNodeCount() ? ranks
                                                                                                             : nullptr;
}
