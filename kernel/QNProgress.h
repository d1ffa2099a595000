#pragma once
// How far a long read has come, for whoever shows it. A reader reports as it goes, every
// piece of its file; the one told decides whether and how to show it, so a report stays cheap.

#include <cstdint>

class IQNProgress {
public:
    virtual ~IQNProgress() = default;
    // done of total bytes read (total 0 when unknown).
    virtual void Report(std::int64_t done, std::int64_t total) = 0;
};
