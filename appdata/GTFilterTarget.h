#pragma once
// What a chosen filter is applied to: a view whose rows a filter thins out. The view
// controllers implement it; the Filters dialog's controller applies through it.

#include <cstdint>

class IGTFilterTarget {
public:
    virtual ~IGTFilterTarget() = default;
    // -1 clears the filter and always re-filters; another id is taken only when accepted.
    virtual void SetFilter(std::int32_t filterId) = 0;
};
