#pragma once
// Objects by id, for ids that come from a counter. An id the counter gave out that no object
// holds (a grid cell never made keeps its id for the file) costs one bit, not a pointer: the
// ids fall into pages of 64, each a bit mask of the ids filed and an array holding their
// objects in id order, sized to the next power of two of their count.
//
// Find is a mask test and a population count; Set and Erase move at most 63 pointers within
// one page, whatever the id.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

template <class T>
class CQNIDTableT {
public:
    static constexpr std::size_t npos = std::numeric_limits<std::size_t>::max();

    CQNIDTableT() = default;
    CQNIDTableT(const CQNIDTableT&) = delete;
    CQNIDTableT& operator=(const CQNIDTableT&) = delete;
    ~CQNIDTableT()
    {
        for (Page& page : m_pages)
            Free(page.objects, BitCount(page.bits));
    }

    // One past the highest id ever filed.
    std::size_t span() const { return m_span; }

    T* Find(std::size_t id) const
    {
        const std::size_t at = id >> kPageBits;
        if (at >= m_pages.size())
            return nullptr;
        const Page& page = m_pages[at];
        const std::uint64_t bit = std::uint64_t{1} << (id & kPageMask);
        return page.bits & bit ? page.objects[BitCount(page.bits & (bit - 1))] : nullptr;
    }
    // Files object (not null) under id, in place of one filed there.
    void Set(std::size_t id, T* object)
    {
        const std::size_t at = id >> kPageBits;
        if (at >= m_pages.size())
            m_pages.resize(at + 1);
        m_span = std::max(m_span, id + 1);
        Page& page = m_pages[at];
        const std::uint64_t bit = std::uint64_t{1} << (id & kPageMask);
        const int index = BitCount(page.bits & (bit - 1));
        if (page.bits & bit) {
            page.objects[index] = object;
            return;
        }
        const int count = BitCount(page.bits);
        if (count == Capacity(count)) {
            T** grown = Allocate(Capacity(count + 1));
            std::copy(page.objects, page.objects + index, grown);
            std::copy(page.objects + index, page.objects + count, grown + index + 1);
            Free(page.objects, count);
            page.objects = grown;
        } else {
            std::copy_backward(page.objects + index, page.objects + count, page.objects + count + 1);
        }
        page.objects[index] = object;
        page.bits |= bit;
    }
    void Erase(std::size_t id)
    {
        const std::size_t at = id >> kPageBits;
        if (at >= m_pages.size())
            return;
        Page& page = m_pages[at];
        const std::uint64_t bit = std::uint64_t{1} << (id & kPageMask);
        if (!(page.bits & bit))
            return;
        const int index = BitCount(page.bits & (bit - 1));
        const int count = BitCount(page.bits);
        if (Capacity(count - 1) < Capacity(count)) {
            T** shrunk = Allocate(Capacity(count - 1));
            if (shrunk) {
                std::copy(page.objects, page.objects + index, shrunk);
                std::copy(page.objects + index + 1, page.objects + count, shrunk + index);
            }
            Free(page.objects, count);
            page.objects = shrunk;
        } else {
            std::copy(page.objects + index + 1, page.objects + count, page.objects + index);
        }
        page.bits &= ~bit;
    }
    // The lowest filed id at or above id; npos when there is none.
    std::size_t Next(std::size_t id) const
    {
        std::size_t at = id >> kPageBits;
        if (at >= m_pages.size())
            return npos;
        std::uint64_t bits = m_pages[at].bits & (~std::uint64_t{0} << (id & kPageMask));
        while (!bits) {
            if (++at == m_pages.size())
                return npos;
            bits = m_pages[at].bits;
        }
        return at << kPageBits | static_cast<std::size_t>(std::countr_zero(bits));
    }

    // Room for ids below count without growing.
    std::size_t capacity() const { return m_pages.capacity() << kPageBits; }
    void reserve(std::size_t ids) { m_pages.reserve(PagesFor(ids)); }

private:
    // The build targets processors without a population-count instruction, where
    // std::popcount is a library call on every lookup; this stays inline.
    static int BitCount(std::uint64_t x)
    {
        x -= (x >> 1) & 0x5555555555555555u;
        x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
        x = (x + (x >> 4)) & 0x0f0f0f0f0f0f0f0fu;
        return static_cast<int>((x * 0x0101010101010101u) >> 56);
    }

    static constexpr unsigned kPageBits = 6;
    static constexpr std::size_t kPageMask = (std::size_t{1} << kPageBits) - 1;
    struct Page {
        std::uint64_t bits = 0;
        T** objects = nullptr; // Capacity(popcount(bits)) entries
    };

    static std::size_t PagesFor(std::size_t ids) { return (ids + kPageMask) >> kPageBits; }
    static int Capacity(int count) { return count == 0 ? 0 : static_cast<int>(std::bit_ceil(unsigned(count))); }
    static T** Allocate(int capacity) { return capacity ? std::allocator<T*>().allocate(std::size_t(capacity)) : nullptr; }
    static void Free(T** objects, int count)
    {
        if (objects)
            std::allocator<T*>().deallocate(objects, std::size_t(Capacity(count)));
    }

    std::vector<Page> m_pages;
    std::size_t m_span = 0;
};
