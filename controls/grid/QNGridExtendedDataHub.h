#pragma once
// What a grid asks its owner beyond the notifications: the owner hands one to its grid
// (SetExtendedDataHub); the grid keeps the pointer and does not own it.

#include <cstdint>
#include <string>
#include <vector>

class CQNGridControlRow;

// One cell as an owner fills it: its text, and its flag word made from the present one.
struct SQNGridCellFill {
    int column = 0;
    std::u16string text;
    std::uint32_t mask = 0; // the bits the owner sets
    std::uint32_t bits = 0;
    std::uint32_t Apply(std::uint32_t word) const { return (word & ~mask) | (bits & mask); }
};

class CQNGridExtendedDataHub {
public:
    virtual ~CQNGridExtendedDataHub() = default;
    // Enter on the last laid-out row, or without a focus cell (status 0): an owner that
    // appends rows adds one and moves the focus there; others do nothing.
    virtual void RequestNewRow(std::int32_t status) = 0;
    // An owner whose cells are made from its own data may let them go stale (the grid's
    // MarkRowStale, MarkAllRowsStale) and write them only when something reads the row:
    // the grid then calls FillStaleRow, inside an update of its own or of its caller.
    virtual bool FillsRowsOnRead() const { return false; }
    virtual void FillStaleRow(CQNGridControlRow& /*row*/) {}
    // The cells FillStaleRow would write, written nowhere: a store writes a stale row as a
    // read would see it and leaves the workspace as it was.
    virtual void StaleRowCells(const CQNGridControlRow& /*row*/, std::vector<SQNGridCellFill>& /*cells*/) const {}
};
