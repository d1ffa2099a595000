#pragma once
// Small grids built in code, and the round trip of a grid kernel's object table.
#include "controls/grid/QNGridControl.h"
#include "controls/grid/QNGridControlCell.h"
#include "controls/grid/QNGridControlColumnHeader.h"
#include "controls/grid/QNGridKernel.h"
#include "controls/styles/QNGridControlStyleManager.h"
#include "kernel/QNArch.h"
#include "kernel/QNMemoryFile.h"
#include "kernel/QNStateUndoManager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qn::test {

// The bytes a grid kernel stores.
inline std::vector<std::uint8_t> StoreGrid(CQNGridKernel& kernel)
{
    auto file = CQNMemoryFile::MakeGrowable(4096, 1 << 16);
    {
        CQNArch archive(*file, false);
        EXPECT_TRUE(kernel.SerializeObjects(archive));
        archive.Flush();
    }
    const auto size = static_cast<std::size_t>(file->Tell());
    return std::vector<std::uint8_t>(file->GetBuffer(), file->GetBuffer() + size);
}

inline bool LoadGrid(CQNGridKernel& kernel, const std::vector<std::uint8_t>& bytes)
{
    CQNArch archive(static_cast<const void*>(bytes.data()), bytes.size(), true);
    return kernel.SerializeObjects(archive);
}

// A kernel after Init, with its own undo manager or the given one.
struct GridFixture {
    explicit GridFixture(CQNStateUndoManager* undo = nullptr) : kernel(undo) { kernel.Init(); }

    CQNGridControl& Grid() { return *kernel.GetGridControl(); }
    CQNGridControlRoot& Root() { return *Grid().GetRoot(); }
    CQNStateUndoManager& Undo() { return kernel.GetUndoManager(); }

    // Inside one update: header shown, one fixed column, n columns "C0".."Cn-1".
    void AddColumns(int n, int fixed = 0)
    {
        Grid().BeginUpdate();
        Grid().ShowHeader(true);
        Grid().SetFixedColumnCount(fixed);
        for (int i = 0; i < n; ++i)
            Grid().AddColumn(50.0 + i, u"C" + Utf16Number(i));
        Grid().EndUpdate();
    }

    static std::u16string Utf16Number(int n)
    {
        const std::string s = std::to_string(n);
        return std::u16string(s.begin(), s.end());
    }

    // Alive objects of the table.
    int CountAlive()
    {
        int n = 0;
        for (const auto& [id, object] : kernel.GetObjectManager().GetObjects())
            if (object->IsAlive())
                ++n;
        return n;
    }

    CQNGridKernel kernel;
};

// Tree shape and content as text, one row per line: depth, expanded flag, height, cell texts.
inline std::string DescribeTree(CQNGridControl& grid)
{
    std::string out;
    std::vector<std::pair<CQNGridControlNode*, int>> stack{{grid.GetRoot(), 0}};
    while (!stack.empty()) {
        auto [node, depth] = stack.back();
        stack.pop_back();
        if (CQNGridControlRow* row = node->GetRow()) {
            out += std::to_string(depth) + (node->IsExpanded() ? "+" : "-") + std::to_string(row->GetHeight()) + ":";
            for (int c = 0; c < row->GetChildCount(); ++c) {
                auto* cell = static_cast<CQNGridControlCell*>(row->GetChild(c));
                const std::u16string t = cell->GetText();
                out += std::string(t.begin(), t.end()) + "/" + std::to_string(cell->GetFlags()) + "|";
            }
            out += "\n";
        }
        for (int i = node->GetChildCount() - 1; i >= 0; --i)
            stack.push_back({node->GetChildNode(i), depth + 1});
    }
    return out;
}

} // namespace qn::test
