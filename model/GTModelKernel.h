#pragma once
// The project-model kernel: CreateProjectKernel builds a kernel with the model's managers in
// their order and the document-wide properties with their defaults:
//   257 bool  flag kept from version-9 files          258 int  hours per day (8)
//   259 int   hours per week (40)                       260 int  days per month (20)
//   272/273   default task name text ("Task") / counter
//   274/275   default project name text ("Project") / counter
//   276/277   default resource name text ("Resource") / counter
//   278 double the date new tasks and projects start on (100.0)
// Nothing of the set-up can be undone.

#include "kernel/QNKernel.h"

#include <memory>
#include <optional>

class CQNArch;
class CQNKernelProperty;
class CQNStateUndoManager;

// The format version of the model's object records as this program writes them.
inline constexpr std::int32_t kGTModelFormatVersion = 10;

inline constexpr std::int32_t kGTPropOldFlag = 257;
inline constexpr std::int32_t kGTPropHoursPerDay = 258;
inline constexpr std::int32_t kGTPropHoursPerWeek = 259;
inline constexpr std::int32_t kGTPropDaysPerMonth = 260;
inline constexpr std::int32_t kGTPropTaskName = 272;
inline constexpr std::int32_t kGTPropTaskCounter = 273;
inline constexpr std::int32_t kGTPropProjectName = 274;
inline constexpr std::int32_t kGTPropProjectCounter = 275;
inline constexpr std::int32_t kGTPropResourceName = 276;
inline constexpr std::int32_t kGTPropResourceCounter = 277;
inline constexpr std::int32_t kGTPropNewDate = 278;

// The caller owns the kernel; it records into undoManager.
std::unique_ptr<CQNKernel> CreateProjectKernel(CQNStateUndoManager* undoManager);

// The kernel's property object, or null.
CQNKernelProperty* GTGetKernelProperty(CQNKernel* kernel);
// A property read as a double, or nothing when absent.
std::optional<double> GTGetPropertyDouble(CQNKernel* kernel, std::int32_t id);
// Whether the kernel is loading or pasting objects: new objects then take their values
// from the data, not from the defaults.
bool GTIsLoading(CQNKernel* kernel);
// Files of format versions 0 and 1 list the ids of a manager's objects after its record; the
// lists are rebuilt as the objects are made, so the ids are read and dropped. Storing writes
// nothing.
void GTSkipOldManagerList(CQNArch& archive, CQNKernel* kernel);
