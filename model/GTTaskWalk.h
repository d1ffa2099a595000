#pragma once
// A walk over a task and the tasks below it without recursion (outlines may be thousands of
// levels deep): parents before their children, children in order. The visit answers whether
// to go below the task it was given.

#include "model/GTTask.h"

#include <cstdint>
#include <vector>

template <class TVisit>
void GTWalkTasksBelow(CGTTask* task, TVisit&& visit)
{
    std::vector<CGTTask*> stack{task};
    while (!stack.empty()) {
        CGTTask* t = stack.back();
        stack.pop_back();
        if (!t || !visit(t))
            continue;
        for (std::int32_t i = t->GetChildCount(); i-- > 0;)
            stack.push_back(dynamic_cast<CGTTask*>(t->GetChild(i)));
    }
}
