#include "model/GTCriticalPath.h"

#include "kernel/QNAssert.h"
#include "kernel/QNKernel.h"
#include "model/GTCalendarManagerMS.h"
#include "model/GTDependencyManager.h"
#include "model/GTLink.h"
#include "model/GTProject.h"
#include "model/GTProjectManager.h"
#include "model/GTTask.h"
#include "model/GTTaskManager.h"
#include "model/GTWorkingTime.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The slack within which a task counts as critical (the task model's tolerance).
constexpr double kCriticalEps = 1e-6;

// The working-time operations' results are used as they come back: on a refusal they leave
// the out value at the start date (or 0 work), which is what the schedule then shows.
double Add(const IGTCalendarMSGetData& calendar, double date, double work)
{
    double out = date;
    WorkingTimeAdd(calendar, date, work, out, nullptr);
    return out;
}

double Subtract(const IGTCalendarMSGetData& calendar, double date, double work)
{
    double out = date;
    WorkingTimeSubtract(calendar, date, work, out, nullptr);
    return out;
}

double Between(const IGTCalendarMSGetData& calendar, double from, double to)
{
    double out = 0.0;
    WorkingTimeBetween(calendar, from, to, out, nullptr);
    return out;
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

// The calendar as one run reads it: each day's record is looked up once, and the week
// pattern once per run. A run changes no calendar, so the records' addresses hold for the run.
class CGTCriticalPathEngine::DayCache final : public IGTCalendarMSGetData {
public:
    void Reset(const IGTCalendarMSGetData& calendar)
    {
        m_calendar = &calendar;
        m_hasWorkingTime = calendar.HasWorkingTime();
        for (int i = 0; i < 7; ++i)
            m_week[i] = &calendar.GetWeekPatternDay(i);
        m_days.clear();
        m_first = 0;
    }

    bool HasWorkingTime() const override { return m_hasWorkingTime; }
    const SGTCalendarDay& GetWeekPatternDay(int weekDay) const override
    {
        return weekDay >= 0 && weekDay < 7 ? *m_week[weekDay] : m_calendar->GetWeekPatternDay(weekDay);
    }
    std::optional<int32_t> NextExceptedDay(int32_t dayNumber) const override
    {
        return m_calendar->NextExceptedDay(dayNumber);
    }
    std::optional<int32_t> PrevExceptedDay(int32_t dayNumber) const override
    {
        return m_calendar->PrevExceptedDay(dayNumber);
    }
    const SGTCalendarDay* GetDayRecord(double date) const override
    {
        // The walks ask for whole days; anything else goes straight through.
        if (!(date >= -kMaxSpan && date <= kMaxSpan) || date != std::trunc(date))
            return m_calendar->GetDayRecord(date);
        const auto day = static_cast<std::int64_t>(date);
        if (day < m_first || day >= m_first + static_cast<std::int64_t>(m_days.size())) {
            if (!Cover(day))
                return m_calendar->GetDayRecord(date);
        }
        const SGTCalendarDay*& slot = m_days[static_cast<std::size_t>(day - m_first)];
        if (slot == &kUnknown)
            slot = m_calendar->GetDayRecord(date);
        return slot;
    }

private:
    static constexpr double kMaxSpan = 1e7;
    static constexpr std::int64_t kMargin = 512;
    static constexpr std::int64_t kMaxDays = std::int64_t{1} << 18; // some 700 years
    static inline const SGTCalendarDay kUnknown{};

    // Widens the window to hold the day; false when it would grow too large.
    bool Cover(std::int64_t day) const
    {
        const std::int64_t end = m_first + static_cast<std::int64_t>(m_days.size());
        const std::int64_t first = m_days.empty() ? day - kMargin : std::min(m_first, day - kMargin);
        const std::int64_t last = m_days.empty() ? day + kMargin : std::max(end, day + kMargin);
        if (last - first > kMaxDays)
            return false;
        std::vector<const SGTCalendarDay*> days(static_cast<std::size_t>(last - first), &kUnknown);
        std::copy(m_days.begin(), m_days.end(), days.begin() + (m_first - first));
        m_days.swap(days);
        m_first = first;
        return true;
    }

    const IGTCalendarMSGetData* m_calendar = nullptr;
    bool m_hasWorkingTime = false;
    const SGTCalendarDay* m_week[7] = {};
    mutable std::vector<const SGTCalendarDay*> m_days;
    mutable std::int64_t m_first = 0;
};

CGTCriticalPathEngine::CGTCriticalPathEngine() : m_days(std::make_unique<DayCache>()) {}
CGTCriticalPathEngine::~CGTCriticalPathEngine() = default;

void CGTCriticalPathEngine::Run(const IGTCalendarMSGetData& calendarIn, const SGTCriticalPathInput& input,
                                SGTCriticalPathOutput& output)
{
    m_days->Reset(calendarIn);
    const IGTCalendarMSGetData& calendar = *m_days;
    const auto nodeCount = static_cast<std::int32_t>(input.tasks.size());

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

    for (const SGTCriticalPathEdge& edge : input.edges) {
        QN_ASSERT(edge.from >= 0 && edge.to >= 0 && edge.from < nodeCount && edge.to < nodeCount);
    }
    m_onCycle.assign(input.tasks.size(), 0);
    BuildSlots(input);
    Order(nodeCount);
    if (static_cast<std::int32_t>(m_order.size()) < nodeCount) {
        // Kahn left nodes over: find those that lie on a cycle, drop their edges, order again.
        MarkCycles(nodeCount);
        std::int32_t offCycle = 0;
        for (std::int32_t v = 0; v < nodeCount; ++v) {
            if (m_onCycle[v]) {
                output.tasks[v].onCycle = true;
                ++output.cycleNodeCount;
            } else {
                ++offCycle;
            }
        }
        BuildSlots(input);
        Order(nodeCount);
        QN_ASSERT(static_cast<std::int32_t>(m_order.size()) == offCycle);
    }

    for (std::int32_t v = 0; v < nodeCount; ++v) {
        if (m_onCycle[v])
            continue;
        if (m_inBegin[v] == m_inBegin[v + 1])
            output.startTasks.push_back(v);
        if (m_outBegin[v] == m_outBegin[v + 1])
            output.endTasks.push_back(v);
    }

    bool anySummary = false;
    for (std::int32_t s : input.summaries) {
        if (!QN_ASSERT(s >= 0 && s < nodeCount))
            continue;
        const double start = input.tasks[s].designStart;
        if (!anySummary || start < output.projectStart)
            output.projectStart = start;
        anySummary = true;
    }

    m_span.assign(input.tasks.size(), -1.0);
    Forward(calendar, input, output);
    Backward(calendar, input, output);

    for (std::int32_t v = 0; v < nodeCount; ++v) {
        SGTCriticalPathResult& out = output.tasks[v];
        if (out.onCycle)
            continue;
        out.startSlack = Between(calendar, out.earlyStart, out.lateStart);
        out.finishSlack = Between(calendar, out.earlyFinish, out.lateFinish);
        out.critical = std::fabs(out.startSlack) <= kCriticalEps || std::fabs(out.finishSlack) <= kCriticalEps;
        out.criticalChanged = out.critical != input.tasks[v].critical;
    }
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
    // Filled in edge order, so each node's lists keep it.
    m_index.assign(m_outBegin.begin(), m_outBegin.end() - 1);
    m_low.assign(m_inBegin.begin(), m_inBegin.end() - 1);
    for (const SGTCriticalPathEdge& edge : input.edges) {
        if (!live(edge))
            continue;
        const std::int32_t kind = edge.structural ? kStructural : edge.type;
        m_out[static_cast<std::size_t>(m_index[edge.from]++)] = Slot{edge.to, kind, edge.lag};
        m_in[static_cast<std::size_t>(m_low[edge.to]++)] = Slot{edge.from, kind, edge.lag};
    }
}

void CGTCriticalPathEngine::Order(std::int32_t nodeCount)
{
    // Kahn: a node is queued once all its predecessors are.
    m_degree.resize(static_cast<std::size_t>(nodeCount));
    m_order.clear();
    for (std::int32_t v = 0; v < nodeCount; ++v) {
        m_degree[v] = m_inBegin[v + 1] - m_inBegin[v];
        if (!m_onCycle[v] && m_degree[v] == 0)
            m_order.push_back(v);
    }
    for (std::size_t head = 0; head < m_order.size(); ++head) {
        const std::int32_t v = m_order[head];
        for (std::int32_t i = m_outBegin[v]; i < m_outBegin[v + 1]; ++i) {
            const std::int32_t w = m_out[i].node;
            if (--m_degree[w] == 0)
                m_order.push_back(w);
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

double CGTCriticalPathEngine::Span(const IGTCalendarMSGetData& calendar, const SGTCriticalPathInput& input,
                                   const SGTCriticalPathOutput& output, std::int32_t node)
{
    if (input.tasks[node].kind != GTCriticalPathPhase)
        return input.tasks[node].designDuration;
    // A phase lasts what its children span; measured once per run, after the forward pass.
    double& span = m_span[node];
    if (span < 0.0)
        span = Between(calendar, output.tasks[node].earlyStart, output.tasks[node].earlyFinish);
    return span;
}

void CGTCriticalPathEngine::Forward(const IGTCalendarMSGetData& calendar, const SGTCriticalPathInput& input,
                                   SGTCriticalPathOutput& output)
{
    for (const std::int32_t v : m_order) {
        SGTCriticalPathResult& node = output.tasks[v];
        const double duration = input.tasks[v].designDuration;
        if (m_inBegin[v] == m_inBegin[v + 1]) {
            node.earlyStart = output.projectStart;
            node.earlyFinish = Add(calendar, node.earlyStart, duration);
            node.reachedForward = true;
        }
        for (std::int32_t i = m_inBegin[v]; i < m_inBegin[v + 1]; ++i) {
            const Slot& edge = m_in[i];
            const SGTCriticalPathResult& from = output.tasks[edge.node];
            if (!from.reachedForward)
                continue;
            double start = 0.0;
            double finish = 0.0;
            switch (edge.kind) {
            case kStructural:
                // A phase spans its children.
                if (!node.reachedForward) {
                    node.earlyStart = from.earlyStart;
                    node.earlyFinish = from.earlyFinish;
                    node.reachedForward = true;
                } else {
                    node.earlyStart = std::min(node.earlyStart, from.earlyStart);
                    node.earlyFinish = std::max(node.earlyFinish, from.earlyFinish);
                }
                continue;
            case GTCriticalPathStartToStart:
            case GTCriticalPathFinishToStart:
                start = Add(calendar, edge.kind == GTCriticalPathStartToStart ? from.earlyStart : from.earlyFinish,
                            edge.lag);
                if (node.reachedForward && node.earlyStart >= start)
                    continue;
                finish = Add(calendar, start, duration);
                break;
            case GTCriticalPathStartToFinish:
            case GTCriticalPathFinishToFinish:
                finish = Add(calendar, edge.kind == GTCriticalPathStartToFinish ? from.earlyStart : from.earlyFinish,
                             edge.lag);
                if (node.reachedForward && node.earlyFinish >= finish)
                    continue;
                start = Subtract(calendar, finish, duration);
                break;
            default:
                continue; // a link of no known type is never followed
            }
            node.earlyStart = start;
            node.earlyFinish = finish;
            node.reachedForward = true;
        }
        if (m_outBegin[v] == m_outBegin[v + 1] && node.reachedForward && node.earlyFinish > output.projectFinish)
            output.projectFinish = node.earlyFinish;
    }
}

void CGTCriticalPathEngine::Backward(const IGTCalendarMSGetData& calendar, const SGTCriticalPathInput& input,
                                    SGTCriticalPathOutput& output)
{
    for (auto it = m_order.rbegin(); it != m_order.rend(); ++it) {
        const std::int32_t v = *it;
        SGTCriticalPathResult& node = output.tasks[v];
        if (m_outBegin[v] == m_outBegin[v + 1]) {
            node.lateFinish = output.projectFinish;
            node.lateStart = Subtract(calendar, node.lateFinish, Span(calendar, input, output, v));
            node.reachedBackward = true;
        }
        for (std::int32_t i = m_outBegin[v]; i < m_outBegin[v + 1]; ++i) {
            const Slot& edge = m_out[i];
            const SGTCriticalPathResult& to = output.tasks[edge.node];
            if (!to.reachedBackward)
                continue;
            double lateStart = 0.0;
            double lateFinish = 0.0;
            switch (edge.kind) {
            case kStructural:
                // The phase hands its late finish down unless the child already finishes earlier.
                if (node.reachedBackward && node.lateFinish <= to.lateFinish)
                    continue;
                lateFinish = to.lateFinish;
                lateStart = Subtract(calendar, lateFinish, Span(calendar, input, output, v));
                break;
            case GTCriticalPathStartToStart:
            case GTCriticalPathStartToFinish:
                lateStart = Subtract(calendar, edge.kind == GTCriticalPathStartToStart ? to.lateStart : to.lateFinish,
                                     edge.lag);
                if (node.reachedBackward && node.lateStart <= lateStart)
                    continue;
                lateFinish = Add(calendar, lateStart, Span(calendar, input, output, v));
                break;
            case GTCriticalPathFinishToStart:
            case GTCriticalPathFinishToFinish:
                lateFinish = Subtract(calendar,
                                      edge.kind == GTCriticalPathFinishToStart ? to.lateStart : to.lateFinish, edge.lag);
                if (node.reachedBackward && node.lateFinish <= lateFinish)
                    continue;
                lateStart = Subtract(calendar, lateFinish, Span(calendar, input, output, v));
                break;
            default:
                continue;
            }
            node.lateStart = lateStart;
            node.lateFinish = lateFinish;
            node.reachedBackward = true;
        }
    }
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

} // namespace

bool CGTCriticalPath::Collect()
{
    auto* dependencies = CGTDependencyManager::Find(&m_kernel);
    auto* taskManager = FindManager<CGTTaskManager>(m_kernel, kGTClassTaskManager);
    if (!dependencies || !taskManager)
        return false;
    const CGTDependencyGraph& graph = dependencies->GetGraph();

    m_input.tasks.clear();
    m_input.edges.clear();
    m_input.summaries.clear();
    m_tasks.clear();
    m_taskNode.clear();
    m_nodeIndex.assign(graph.GetNodeCount(), -1);
    for (std::size_t i = 0, n = taskManager->GetTaskCount(); i < n; ++i) {
        CGTTask* task = taskManager->GetTaskAt(i);
        if (!task || task->IsDeleted())
            continue;
        const std::uint32_t node = graph.FindNode(task);
        if (node != CGTDependencyGraph::kNoNode)
            m_nodeIndex[node] = static_cast<std::int32_t>(m_tasks.size());
        m_tasks.push_back(task);
        m_taskNode.push_back(node);
        SGTCriticalPathTask in;
        in.designStart = task->GetDesignStart();
        in.designDuration = task->GetDesignDuration();
        in.kind = task->IsPhase() ? GTCriticalPathPhase : task->IsMilestone() ? GTCriticalPathMilestone : GTCriticalPathLeaf;
        in.earlyStart = task->GetEarlyStart();
        in.earlyFinish = task->GetEarlyFinish();
        in.lateStart = task->GetLateStart();
        in.lateFinish = task->GetLateFinish();
        in.startSlack = task->GetStartSlack();
        in.finishSlack = task->GetFinishSlack();
        in.critical = task->IsCritical();
        m_input.tasks.push_back(in);
    }
    // Each source's edges in edge-number order; edges to tasks off the list are left out.
    for (std::size_t i = 0; i < m_tasks.size(); ++i) {
        const std::uint32_t node = m_taskNode[i];
        if (node == CGTDependencyGraph::kNoNode)
            continue;
        for (const std::uint32_t slot : graph.GetOutEdges(node)) {
            const CGTGraphItem& edge = graph.GetEdge(slot);
            const std::int32_t target = edge.alive && edge.targetNode < m_nodeIndex.size() ? m_nodeIndex[edge.targetNode] : -1;
            if (target < 0)
                continue;
            if (edge.link)
                m_input.AddLink(static_cast<std::int32_t>(i), target, edge.link->GetType(), edge.link->GetLag());
            else
                m_input.AddStructural(static_cast<std::int32_t>(i), target);
        }
    }
    if (auto* projects = FindManager<CGTProjectManager>(m_kernel, kGTClassProjectManager)) {
        for (std::int32_t p = 0, n = projects->GetProjectCount(); p < n; ++p) {
            CGTProject* project = projects->GetProjectAt(static_cast<std::size_t>(p));
            CGTTask* summary = project ? project->GetSummary() : nullptr;
            const std::uint32_t node = summary ? graph.FindNode(summary) : CGTDependencyGraph::kNoNode;
            if (node != CGTDependencyGraph::kNoNode && m_nodeIndex[node] >= 0)
                m_input.summaries.push_back(m_nodeIndex[node]);
        }
    }
    return true;
}

bool CGTCriticalPath::Run(IGTCriticalPathResults& results)
{
    auto* calendars = FindManager<CGTCalendarManagerMS>(m_kernel, kGTClassCalendarManagerMS);
    const CGTCalendarMS* standard = calendars ? calendars->GetFirstCalendar() : nullptr;
    if (!standard || !Collect())
        return false;
    m_engine.Run(*standard, m_input, m_output);
    for (std::size_t i = 0; i < m_tasks.size(); ++i) {
        const SGTCriticalPathResult& r = m_output.tasks[i];
        if (r.onCycle)
            continue;
        const SGTCriticalPathTask& was = m_input.tasks[i];
        CGTTask* task = m_tasks[i];
        if (Moved(was.earlyStart, r.earlyStart))
            results.SetTaskEarlyStart(task, r.earlyStart);
        if (Moved(was.earlyFinish, r.earlyFinish))
            results.SetTaskEarlyFinish(task, r.earlyFinish);
        if (Moved(was.lateStart, r.lateStart))
            results.SetTaskLateStart(task, r.lateStart);
        if (Moved(was.lateFinish, r.lateFinish))
            results.SetTaskLateFinish(task, r.lateFinish);
        if (Moved(was.startSlack, r.startSlack))
            results.SetTaskStartSlack(task, r.startSlack);
        if (Moved(was.finishSlack, r.finishSlack))
            results.SetTaskFinishSlack(task, r.finishSlack);
        if (r.criticalChanged)
            results.SetTaskCritical(task, r.critical);
    }
    return true;
}
