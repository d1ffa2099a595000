// Workbooks filled by random operations near the sheet limits: every one must pass the
// record walk and keep the shared strings readable.

#include "reports/workbook/QNExcelStore.h"
#include "tests/reports/BiffWalk.h"

#include <gtest/gtest.h>

#include <random>

namespace qn::test {
namespace {

class RandomFiller {
public:
    explicit RandomFiller(unsigned seed) : m_random(seed) {}

    void Fill(CQNExcelStore& store, int operations)
    {
        for (int i = 0; i < operations; ++i)
            Apply(store);
    }

private:
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
    // Mostly small coordinates, sometimes at or past the limits.
    int Column() { return Pick(0, 9) == 0 ? Pick(240, 260) : Pick(0, 12); }
    int Row() { return Pick(0, 9) == 0 ? Pick(65500, 65540) : Pick(0, 100); }

    std::u16string Text()
    {
        static const size_t lengths[] = {0, 1, 254, 255, 256, 4000, 8300, 32767, 33000};
        const size_t length = Pick(0, 3) == 0 ? lengths[Pick(0, 8)] : size_t(Pick(1, 20));
        std::u16string text(length, u'a');
        for (char16_t& c : text)
            c = char16_t(Pick(0, 20) == 0 ? 0xD83D : u'a' + Pick(0, 25)); // stray surrogates too
        return text;
    }

    // The draws for one call are made one by one, last argument first (the order of
    // evaluating arguments is the compiler's; this one gave the sequences the test met).
    void Apply(CQNExcelStore& store)
    {
        IQNExcelSheet* sheet = store.GetSheet(Pick(0, 2));
        const int row = Row();
        IQNExcelCell* cell = sheet->GetCell(Column(), row);
        switch (Pick(0, 11)) {
        case 0: {
            const int c = Column(), r = Row(); // some of these leave the sheet
            const int down = Pick(0, 3);
            sheet->AddMerge(c, r, c + Pick(0, 3), r + down);
            return;
        }
        case 1: {
            const int c = Pick(0, 250), r = Pick(0, 90);
            const int down = Pick(0, 40);
            sheet->AddMerge(c, r, c + Pick(0, 5), r + down);
            return;
        }
        case 2: {
            const int width = Pick(-10, 3000);
            sheet->SetColumnWidth(Column(), width);
            return;
        }
        case 3: {
            const int height = Pick(-2, 500);
            sheet->SetRowHeight(Row(), height);
            return;
        }
        default: break;
        }
        if (!cell)
            return;
        switch (Pick(0, 7)) {
        case 0: cell->SetString(Text()); break;
        case 1: cell->SetNumber(Pick(-1000, 1000) / 7.0); break;
        case 2: cell->SetNumberFormat(Pick(0, 1) ? u"0.0\" d\"" : u"0.00"); break;
        case 3: {
            const int keep = Pick(0, 1), style = Pick(0, 13), sides = Pick(0, 15);
            cell->SetBorder(sides, style, keep != 0);
            break;
        }
        case 4: {
            const int blue = Pick(0, 255), green = Pick(0, 255), red = Pick(0, 255);
            cell->SetFontColor(red, green, blue);
            break;
        }
        case 5: cell->SetBold(Pick(0, 1)); break;
        case 6: {
            const int first = Pick(0, 300), second = Pick(0, 70000);
            cell->AddFormulaToken(Pick(0, 0x70), {first, second, 1, 0});
            break;
        }
        default: cell->AddFormulaToken(0x1E, {Pick(0, 100)}); break;
        }
    }

    std::mt19937 m_random;
};

TEST(WorkbookRandom, EveryWorkbookPassesTheWalk)
{
    for (unsigned seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE(seed);
        CQNExcelStore store;
        RandomFiller(seed).Fill(store, 300);
        const std::vector<uint8_t> stream = store.BuildStream();
        const auto problems = WalkWorkbook(stream);
        ASSERT_TRUE(problems.empty()) << problems.size() << " problems, first: " << problems.front();
        EXPECT_EQ(SheetsOf(SplitRecords(stream)).size(), size_t(store.GetSheetCount()));
    }
}

} // namespace
} // namespace qn::test
