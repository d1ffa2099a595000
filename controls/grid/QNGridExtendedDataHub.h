#pragma once
// What a grid asks its owner beyond the notifications: the owner hands one to its grid
// (SetExtendedDataHub); the grid keeps the pointer and does not own it.

#include <cstdint>

class CQNGridControlRow;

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
};
