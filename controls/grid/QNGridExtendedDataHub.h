#pragma once
// What a grid asks its owner beyond the notifications: the owner hands one to its grid
// (SetExtendedDataHub); the grid keeps the pointer and does not own it.

#include <cstdint>

class CQNGridExtendedDataHub {
public:
    virtual ~CQNGridExtendedDataHub() = default;
    // Enter on the last laid-out row, or without a focus cell (status 0): an owner that
    // appends rows adds one and moves the focus there; others do nothing.
    virtual void RequestNewRow(std::int32_t status) = 0;
};
