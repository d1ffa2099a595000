#pragma once
// The text a grid cell's record holds: one pointer to a string that every record holding the
// same text shares. A task grid holds sixteen cells a row and most of their texts (dates,
// durations, percentages, costs) repeat from row to row, so a record pays a pointer and each
// distinct text is kept once, while some record names it. The empty text is no string at all.
//
// Equal texts are the same string, so records compare texts by pointer. Texts are made and
// dropped on the thread that runs the grids (the pool of strings is not locked).

#include <cstdint>
#include <string>
#include <string_view>

class CQNGridCellText {
public:
    CQNGridCellText() = default;
    explicit CQNGridCellText(std::u16string_view text) : m_entry(Acquire(text)) {}
    CQNGridCellText(const CQNGridCellText& other) : m_entry(other.m_entry) { AddRef(m_entry); }
    // A move leaves the string's count alone: a load hands each cell's text on a few times,
    // and a count touched is a string brought into the cache.
    CQNGridCellText(CQNGridCellText&& other) noexcept : m_entry(other.m_entry) { other.m_entry = nullptr; }
    CQNGridCellText& operator=(const CQNGridCellText& other)
    {
        AddRef(other.m_entry);
        Release(m_entry);
        m_entry = other.m_entry;
        return *this;
    }
    CQNGridCellText& operator=(CQNGridCellText&& other) noexcept
    {
        if (this != &other) {
            Release(m_entry);
            m_entry = other.m_entry;
            other.m_entry = nullptr;
        }
        return *this;
    }
    ~CQNGridCellText() { Release(m_entry); }

    std::u16string_view View() const;
    bool IsEmpty() const { return m_entry == nullptr; }

    bool operator==(const CQNGridCellText& other) const { return m_entry == other.m_entry; }
    bool operator==(std::u16string_view text) const { return View() == text; }

    // Distinct texts held now (for tests).
    static std::size_t GetPoolSize();

    struct Entry; // the shared string

private:
    static Entry* Acquire(std::u16string_view text);
    static void AddRef(Entry* entry);
    static void Release(Entry* entry);

    Entry* m_entry = nullptr;
};
