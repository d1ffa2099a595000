#pragma once
// Item 210 of the native file. Files of version 10 and newer carry nothing here; older files
// carry desktop view states that are read and dropped: two view-state records, a u32 count m
// and m more. A view-state record is a u32 count k, k entries of {u32, u32, u32, f64, bool},
// then one bool.

#include "kernel/QNSerializationItem.h"

#include <cstdint>

class CGTDskStore : public IQNSerializationItem {
public:
    static constexpr std::uint32_t kItemID = 210;
    std::uint32_t GetItemID() const override { return kItemID; }
    void Serialize(CQNArch& archive) override;
};
