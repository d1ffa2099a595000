#pragma once
// The text a grid cell's record holds: a 4-byte handle of a string that every record holding
// the same text shares. A task grid holds sixteen cells a row and most of their texts (dates,
// durations, percentages, costs) repeat from row to row, so a record pays a handle and each
// distinct text is kept once, while some record names it. The empty text is no string at all.
//
// Equal texts are the same string, so records compare texts by handle. Texts are made and
// dropped on the thread that runs the grids (the pool of strings is not locked).

#include <cstdint>
#include <string>
#include <string_view>

class CQNGridCellText {
public:
    CQNGridCellText() = default;
    explicit CQNGridCellText(std::u16string_view text) : m_handle(Acquire(text)) {}
    CQNGridCellText(const CQNGridCellText& other) : m_handle(other.m_handle) { AddRef(m_handle); }
    // A move leaves the string's count alone: a load hands each cell's text on a few times,
    // and a count touched is a string brought into the cache.
    CQNGridCellText(CQNGridCellText&& other) noexcept : m_handle(other.m_handle) { other.m_handle = 0; }
    CQNGridCellText& operator=(const CQNGridCellText& other)
    {
        AddRef(other.m_handle);
        Release(m_handle);
        m_handle = other.m_handle;
        return *this;
    }
    CQNGridCellText& operator=(CQNGridCellText&& other) noexcept
    {
        if (this != &other) {
            Release(m_handle);
            m_handle = other.m_handle;
            other.m_handle = 0;
        }
        return *this;
    }
    ~CQNGridCellText() { Release(m_handle); }

    std::u16string_view View() const;
    bool IsEmpty() const { return m_handle == 0; }

    bool operator==(const CQNGridCellText& other) const { return m_handle == other.m_handle; }
    bool operator==(std::u16string_view text) const { return View() == text; }

    // Distinct texts held now (for tests).
    static std::size_t GetPoolSize();

    struct Entry; // the shared string

private:
    // 0 for the empty text, else the string's place in the pool's table, from 1.
    static std::uint32_t Acquire(std::u16string_view text);
    static void AddRef(std::uint32_t handle);
    static void Release(std::uint32_t handle);

    std::uint32_t m_handle = 0;
};
