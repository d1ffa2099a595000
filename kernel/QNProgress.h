#pragma once
// How far a long load has come, for whoever shows it. A load runs in stages, always in this
// order: reading the file, building the model from what was read, filling the views. Each
// stage reports as it goes, counting in its own unit (bytes, steps, rows); the one told
// weighs the stages into one measure and decides whether and how to show it, so a report
// stays cheap. A stage a load does not have is simply never reported.

#include <cstdint>

enum class EQNLoadStage {
    Read,  // bytes of the file, the objects it makes made as they are read
    Build, // the model's own steps after the read: links, schedule, critical path
    Fill,  // the views' rows and bars
};

class IQNProgress {
public:
    virtual ~IQNProgress() = default;
    // done of total in the stage (total 0 when unknown).
    virtual void Report(EQNLoadStage stage, std::int64_t done, std::int64_t total) = 0;
};
