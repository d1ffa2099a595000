#pragma once
// Stored or copied bytes with one 8-byte number overwritten by NaN or +infinity, as a damaged
// disk, a hand-edited file or another process's clipboard hands them over: every offset, each
// value. The caller reads each copy and says what must follow.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace qn::test {

// Calls visit(damaged, overwroteDate) for every copy; overwroteDate says that the 8 bytes
// replaced held one of dates (so the copy must be refused).
template <class Visit>
void ForEachNonFiniteOverwrite(const std::vector<std::uint8_t>& bytes, const std::vector<double>& dates, Visit visit)
{
    for (const double bad : {std::nan(""), HUGE_VAL}) {
        for (std::size_t offset = 0; offset + 8 <= bytes.size(); ++offset) {
            SCOPED_TRACE(std::to_string(offset) + (std::isnan(bad) ? " NaN" : " inf"));
            double was = 0.0;
            std::memcpy(&was, bytes.data() + offset, 8);
            std::vector<std::uint8_t> damaged = bytes;
            std::memcpy(damaged.data() + offset, &bad, 8);
            visit(damaged, std::find(dates.begin(), dates.end(), was) != dates.end());
        }
    }
}

} // namespace qn::test
