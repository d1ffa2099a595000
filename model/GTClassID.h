/*
 * Gives the kernel's classes distinct constants, by which managers are looked up and restored
 * objects are sorted without a cast. Two classes sharing a value could not be told apart by id, so
 * a new class needs an unused number.
 */
#pragma once
// Class ids of the project-model kernel. They are written to workspace files as 32-bit values,
// so the numbers are part of the file format.

#include "kernel/nbClassID.h"

inline constexpr nb_ClassID kGTClassKernelProperty = nb_ClassID(0x0002);
inline constexpr nb_ClassID kGTClassProject = nb_ClassID(0x1001);
inline constexpr nb_ClassID kGTClassProjectManager = nb_ClassID(0x1002);
inline constexpr nb_ClassID kGTClassLink = nb_ClassID(0x1003);
inline constexpr nb_ClassID kGTClassLinkManager = nb_ClassID(0x1004);
// The critical path's undo handling falls back on this id when a restored object is not exactly a
// CGTTask.
inline constexpr nb_ClassID kGTClassTask = nb_ClassID(0x1005);
inline constexpr nb_ClassID kGTClassTaskManager = nb_ClassID(0x1006);
inline constexpr nb_ClassID kGTClassTreeItem = nb_ClassID(0x1007);
inline constexpr nb_ClassID kGTClassTreeItemObject = nb_ClassID(0x1008); // is-a only
inline constexpr nb_ClassID kGTClassTreeItemManager = nb_ClassID(0x1009);
inline constexpr nb_ClassID kGTClassResource = nb_ClassID(0x1010);
inline constexpr nb_ClassID kGTClassResourceManager = nb_ClassID(0x1011);
inline constexpr nb_ClassID kGTClassAssignment = nb_ClassID(0x1012);
inline constexpr nb_ClassID kGTClassResAssignObject = nb_ClassID(0x1013); // is-a only
inline constexpr nb_ClassID kGTClassAssignmentManager = nb_ClassID(0x1014);
inline constexpr nb_ClassID kGTClassDependencyManager = nb_ClassID(0x1015);
inline constexpr nb_ClassID kGTClassCalendarMS = nb_ClassID(0x1016);
inline constexpr nb_ClassID kGTClassWPCalendarMS = nb_ClassID(0x1017);
// CGTCalendarManagerMS answers this from GetClassID and IsKindOf, and the critical path finds the
// standard calendar through it.
inline constexpr nb_ClassID kGTClassCalendarManagerMS = nb_ClassID(0x1018);
inline constexpr nb_ClassID kGTClassEventManager = nb_ClassID(0x1019);
inline constexpr nb_ClassID kGTClassLinkCycleCheckerEx = nb_ClassID(0x1021);
inline constexpr nb_ClassID kGTClassOldKernelProp = nb_ClassID(0x1025);

// Equals none of the ids above, so it can't be mistaken for one of these classes.
inline constexpr nb_ClassID kGTInvalidClass = nb_ClassID(-1);
