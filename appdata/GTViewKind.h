#pragma once
// The four views, numbered once. A view's number is also the type of the filters it takes
// (projects, tasks, resources): filters store it in the settings, so the numbers never
// change. The network diagram takes no filter.
enum EGTViewKind : int {
    GTViewProjects = 0,
    GTViewTasks = 1,
    GTViewResources = 2,
    GTViewNetworkDiagram = 3,
};
