#pragma once
// Random makes and deletes against a small allocator (Pool::Allocate/Free, Pool::kMaxSize),
// checked against a plain record of what is alive: every size up to a little past the
// largest pooled one, runs of makes then runs of deletes in random order as large edits and
// cleared histories come. Each block keeps its bytes while alive, blocks never overlap and
// each is aligned as operator new's. Everything made is freed at the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <map>
#include <random>

template <class Pool>
void ChurnKeepsEveryBlocksBytesApart(unsigned seed)
{
    struct Made {
        std::size_t size;
        unsigned char fill;
    };
    const auto holds = [](const void* memory, const Made& made) {
        const auto* bytes = static_cast<const unsigned char*>(memory);
        return std::all_of(bytes, bytes + made.size, [&](unsigned char b) { return b == made.fill; });
    };
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::size_t> size(1, Pool::kMaxSize + 64);
    std::map<void*, Made> alive; // by address: neighbours must not overlap
    unsigned char fill = 0;
    for (int step = 0; step < 40000; ++step) {
        const bool filling = (step / 2000) % 2 == 0;
        const bool make = alive.empty() || (filling ? random() % 4 != 0 : random() % 4 == 0);
        if (make) {
            const Made made{size(random), ++fill};
            void* memory = Pool::Allocate(made.size);
            ASSERT_NE(memory, nullptr);
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(memory) % alignof(std::max_align_t), 0u);
            std::memset(memory, made.fill, made.size);
            const auto [at, added] = alive.emplace(memory, made);
            ASSERT_TRUE(added);
            if (at != alive.begin()) {
                const auto before = std::prev(at);
                ASSERT_LE(static_cast<char*>(before->first) + before->second.size, static_cast<char*>(memory));
            }
            if (const auto after = std::next(at); after != alive.end()) {
                ASSERT_LE(static_cast<char*>(memory) + made.size, static_cast<char*>(after->first));
            }
        } else {
            auto at = alive.begin();
            std::advance(at, static_cast<std::ptrdiff_t>(random() % alive.size()));
            ASSERT_TRUE(holds(at->first, at->second)) << "bytes overwritten while alive, step " << step;
            Pool::Free(at->first, at->second.size);
            alive.erase(at);
        }
    }
    for (const auto& [memory, made] : alive) {
        EXPECT_TRUE(holds(memory, made));
        Pool::Free(memory, made.size);
    }
}
