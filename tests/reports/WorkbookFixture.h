/*
 * Gives a workbook test its own store and the helpers that serialize it and pick out records.
 * Stream() rebuilds the bytes from the store, and Records(), Globals() and SheetRecords() go
 * through it, so a result shows the cells as they were at that call. A test that needs both raw
 * bytes and records keeps one stream and splits it itself.
 */
#pragma once
// A workbook on a per-test temporary path, and its stream split into records.

#include "kernel/QNText.h"
#include "reports/workbook/QNExcelStore.h"
#include "tests/reports/BiffWalk.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace qn::test {

class WorkbookFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_path = m_dir / "book.xls";
        m_store = std::make_unique<CQNExcelStore>(Utf8ToUtf16(m_path.string()));
        ASSERT_TRUE(m_store->IsOpen());
    }

    CQNExcelStore& Store() { return *m_store; }
    CQNExcelSheet& Sheet(int index = 0) { return *m_store->GetExcelSheet(index); }

    std::vector<uint8_t> Stream() { return m_store->BuildStream(); }
    std::vector<BiffRecord> Records() { return SplitRecords(Stream()); }
    std::vector<BiffRecord> Globals() { return GlobalsOf(Records()); }
    std::vector<BiffRecord> SheetRecords(size_t index = 0)
    {
        auto sheets = SheetsOf(Records());
        // A sheet that was not written gives an empty list, not an out-of-range access.
        return index < sheets.size() ? sheets[index] : std::vector<BiffRecord>{};
    }
    static std::vector<BiffRecord> Only(const std::vector<BiffRecord>& records, uint16_t id)
    {
        std::vector<BiffRecord> result;
        for (const BiffRecord& r : records) {
            if (r.id == id)
                result.push_back(r);
        }
        return result;
    }

    TempDir m_dir;
    std::filesystem::path m_path;
    // Declared last, so it is destroyed before m_path and m_dir.
    std::unique_ptr<CQNExcelStore> m_store;
};

} // namespace qn::test
