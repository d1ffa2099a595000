#include "model/GTCriticalPath.h"

#include "kernel/QNAssert.h"
#include "model/GTWorkingTime.h"

#include <algorithm>
#include <cmath>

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

void CGTCriticalPathEngine::Run(const IGTCalendarMSGetData& calendar, const SGTCriticalPathInput& input,
                                SGTCriticalPathOutput& output)
{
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

    BuildAdjacency(input);
    m_onCycle.assign(input.tasks.size(), 0);
    Order(nodeCount);
    std::int32_t offCycle = nodeCount;
    if (static_cast<std::int32_t>(m_order.size()) < offCycle) {
        // Kahn left nodes over: find those that lie on a cycle, drop their edges, order again.
        MarkCycles(nodeCount);
        for (std::size_t e = 0; e < input.edges.size(); ++e) {
            const SGTCriticalPathEdge& edge = input.edges[e];
            if (m_edgeLive[e] && (m_onCycle[edge.from] || m_onCycle[edge.to]))
                m_edgeLive[e] = 0;
        }
        offCycle = 0;
        for (std::int32_t v = 0; v < nodeCount; ++v) {
            if (m_onCycle[v]) {
                output.tasks[v].onCycle = true;
                ++output.cycleNodeCount;
            } else {
                ++offCycle;
            }
        }
        Order(nodeCount);
        QN_ASSERT(static_cast<std::int32_t>(m_order.size()) == offCycle);
    }

    for (std::int32_t v = 0; v < nodeCount; ++v) {
        if (m_onCycle[v])
            continue;
        bool hasIn = false;
        for (std::int32_t i = m_inBegin[v]; i < m_inBegin[v + 1] && !hasIn; ++i)
            hasIn = m_edgeLive[m_inEdges[i]] != 0;
        bool hasOut = false;
        for (std::int32_t i = m_outBegin[v]; i < m_outBegin[v + 1] && !hasOut; ++i)
            hasOut = m_edgeLive[m_outEdges[i]] != 0;
        if (!hasIn)
            output.startTasks.push_back(v);
        if (!hasOut)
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

void CGTCriticalPathEngine::BuildAdjacency(const SGTCriticalPathInput& input)
{
    const std::size_t n = input.tasks.size();
    const std::size_t m = input.edges.size();
    m_outBegin.assign(n + 1, 0);
    m_inBegin.assign(n + 1, 0);
    m_edgeLive.assign(m, 0);
    m_edgeFrom.assign(m, 0);
    m_edgeTo.assign(m, 0);
    for (std::size_t e = 0; e < m; ++e) {
        const SGTCriticalPathEdge& edge = input.edges[e];
        if (!QN_ASSERT(edge.from >= 0 && edge.to >= 0 && static_cast<std::size_t>(edge.from) < n &&
                       static_cast<std::size_t>(edge.to) < n))
            continue;
        m_edgeLive[e] = 1;
        m_edgeFrom[e] = edge.from;
        m_edgeTo[e] = edge.to;
        ++m_outBegin[edge.from + 1];
        ++m_inBegin[edge.to + 1];
    }
    for (std::size_t v = 0; v < n; ++v) {
        m_outBegin[v + 1] += m_outBegin[v];
        m_inBegin[v + 1] += m_inBegin[v];
    }
    m_outEdges.resize(m_outBegin[n]);
    m_inEdges.resize(m_inBegin[n]);
    // Filled in edge order, so each node's lists keep it.
    m_index.assign(m_outBegin.begin(), m_outBegin.end() - 1);
    m_low.assign(m_inBegin.begin(), m_inBegin.end() - 1);
    for (std::size_t e = 0; e < m; ++e) {
        if (!m_edgeLive[e])
            continue;
        const SGTCriticalPathEdge& edge = input.edges[e];
        m_outEdges[m_index[edge.from]++] = static_cast<std::int32_t>(e);
        m_inEdges[m_low[edge.to]++] = static_cast<std::int32_t>(e);
    }
}

void CGTCriticalPathEngine::Order(std::int32_t nodeCount)
{
    // Kahn over the live edges; a node is queued once all its live predecessors are.
    m_degree.assign(static_cast<std::size_t>(nodeCount), 0);
    for (std::int32_t v = 0; v < nodeCount; ++v) {
        for (std::int32_t i = m_inBegin[v]; i < m_inBegin[v + 1]; ++i)
            m_degree[v] += m_edgeLive[m_inEdges[i]];
    }
    m_order.clear();
    for (std::int32_t v = 0; v < nodeCount; ++v) {
        if (!m_onCycle[v] && m_degree[v] == 0)
            m_order.push_back(v);
    }
    for (std::size_t head = 0; head < m_order.size(); ++head) {
        const std::int32_t v = m_order[head];
        for (std::int32_t i = m_outBegin[v]; i < m_outBegin[v + 1]; ++i) {
            const std::int32_t e = m_outEdges[i];
            if (!m_edgeLive[e])
                continue;
            const std::int32_t w = m_edgeTo[e];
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
                const std::int32_t e = m_outEdges[pos++];
                if (!m_edgeLive[e])
                    continue;
                const std::int32_t w = m_edgeTo[e];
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
                const std::size_t bottom =
                    static_cast<std::size_t>(std::find(m_stack.rbegin(), m_stack.rend(), v).base() - m_stack.begin()) -
                    1;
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
        bool isStart = true;
        for (std::int32_t i = m_inBegin[v]; i < m_inBegin[v + 1]; ++i) {
            const std::int32_t e = m_inEdges[i];
            if (!m_edgeLive[e])
                continue;
            isStart = false;
            const SGTCriticalPathResult& from = output.tasks[m_edgeFrom[e]];
            if (!from.reachedForward)
                continue;
            const SGTCriticalPathEdge& edge = input.edges[e];
            if (edge.structural) {
                // A phase spans its children.
                if (!node.reachedForward) {
                    node.earlyStart = from.earlyStart;
                    node.earlyFinish = from.earlyFinish;
                    node.reachedForward = true;
                } else {
                    if (from.earlyStart < node.earlyStart)
                        node.earlyStart = from.earlyStart;
                    if (from.earlyFinish > node.earlyFinish)
                        node.earlyFinish = from.earlyFinish;
                }
                continue;
            }
            double start = 0.0;
            double finish = 0.0;
            switch (edge.type) {
            case GTCriticalPathStartToStart:
            case GTCriticalPathFinishToStart:
                start = Add(calendar,
                            edge.type == GTCriticalPathStartToStart ? from.earlyStart : from.earlyFinish, edge.lag);
                if (node.reachedForward && node.earlyStart >= start)
                    continue;
                finish = Add(calendar, start, duration);
                break;
            case GTCriticalPathStartToFinish:
            case GTCriticalPathFinishToFinish:
                finish = Add(calendar,
                             edge.type == GTCriticalPathStartToFinish ? from.earlyStart : from.earlyFinish, edge.lag);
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
        if (isStart) {
            node.earlyStart = output.projectStart;
            node.earlyFinish = Add(calendar, node.earlyStart, duration);
            node.reachedForward = true;
        }
        bool isEnd = true;
        for (std::int32_t i = m_outBegin[v]; i < m_outBegin[v + 1] && isEnd; ++i)
            isEnd = !m_edgeLive[m_outEdges[i]];
        if (isEnd && node.reachedForward && node.earlyFinish > output.projectFinish)
            output.projectFinish = node.earlyFinish;
    }
}

void CGTCriticalPathEngine::Backward(const IGTCalendarMSGetData& calendar, const SGTCriticalPathInput& input,
                                    SGTCriticalPathOutput& output)
{
    for (auto it = m_order.rbegin(); it != m_order.rend(); ++it) {
        const std::int32_t v = *it;
        SGTCriticalPathResult& node = output.tasks[v];
        bool isEnd = true;
        for (std::int32_t i = m_outBegin[v]; i < m_outBegin[v + 1]; ++i) {
            const std::int32_t e = m_outEdges[i];
            if (!m_edgeLive[e])
                continue;
            isEnd = false;
            const SGTCriticalPathResult& to = output.tasks[m_edgeTo[e]];
            if (!to.reachedBackward)
                continue;
            const SGTCriticalPathEdge& edge = input.edges[e];
            if (edge.structural) {
                // The phase hands its late finish down unless the child already finishes earlier.
                if (node.reachedBackward && node.lateFinish <= to.lateFinish)
                    continue;
                node.lateFinish = to.lateFinish;
                node.lateStart = Subtract(calendar, node.lateFinish, Span(calendar, input, output, v));
                node.reachedBackward = true;
                continue;
            }
            double lateStart = 0.0;
            double lateFinish = 0.0;
            switch (edge.type) {
            case GTCriticalPathStartToStart:
            case GTCriticalPathStartToFinish:
                lateStart = Subtract(calendar, edge.type == GTCriticalPathStartToStart ? to.lateStart : to.lateFinish,
                                     edge.lag);
                if (node.reachedBackward && node.lateStart <= lateStart)
                    continue;
                lateFinish = Add(calendar, lateStart, Span(calendar, input, output, v));
                break;
            case GTCriticalPathFinishToStart:
            case GTCriticalPathFinishToFinish:
                lateFinish = Subtract(calendar,
                                      edge.type == GTCriticalPathFinishToStart ? to.lateStart : to.lateFinish, edge.lag);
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
        if (isEnd) {
            node.lateFinish = output.projectFinish;
            node.lateStart = Subtract(calendar, node.lateFinish, Span(calendar, input, output, v));
            node.reachedBackward = true;
        }
    }
}
