// The record walk must notice the faults it is there for, or a passing walk means nothing.

#include "reports/workbook/BiffRecords.h"
#include "tests/reports/WorkbookFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace qn::test {
namespace {

using Bytes = std::vector<uint8_t>;

// Stores the low byte first, the order BiffRecord::U16 reads, and overwrites in place so that no
// later offset moves.
void PutU16(Bytes& s, size_t at, uint16_t v)
{
    s[at] = uint8_t(v);
    s[at + 1] = uint8_t(v >> 8);
}

// Gives the stream offset of a record's body, 4 bytes past its header. nth counts matches from 0,
// so 1 means the second record with that id.
size_t BodyOf(const Bytes& s, uint16_t id, int nth = 0)
{
    for (const BiffRecord& r : SplitRecords(s)) {
        if (r.id == id && nth-- == 0)
            return r.position + 4;
    }
    // Offset 0 is still a valid place to write, so only this failure shows that the damage missed
    // its record.
    ADD_FAILURE() << "no record " << id;
    return 0;
}

using BiffWalk = WorkbookFixture;

TEST_F(BiffWalk, FindsTheFaultsItChecksFor)
{
    IQNExcelSheet& sheet = Sheet();
    for (int r = 0; r < 3; ++r) {
        sheet.GetCell(0, r)->SetNumber(r);
        sheet.GetCell(1, r)->SetNumber(r);
    }
    // At 9000 characters the text cannot fit in one record of 8224 bytes, which gives the stream
    // the CONTINUE record damaged below.
    sheet.GetCell(2, 0)->SetString(std::u16string(9000, u'q'));
    const Bytes sound = Stream();
    // The cases prove something only if the walk finds nothing before the damage.
    ASSERT_TRUE(WalkWorkbook(sound).empty());

    struct Case {
        const char* name;
        std::function<void(Bytes&)> damage;
    } cases[] = {
        {"DBCELL offset of the first row", [](Bytes& s) { PutU16(s, BodyOf(s, biff::kDbCell) + 4, 2); }},
        {"DBCELL offset of a later row",
         [](Bytes& s) { PutU16(s, BodyOf(s, biff::kDbCell) + 6, uint16_t(s[BodyOf(s, biff::kDbCell) + 6] + 18)); }},
        {"DBCELL distance to the ROW records", [](Bytes& s) { s[BodyOf(s, biff::kDbCell)] += 20; }},
        {"BOUNDSHEET offset", [](Bytes& s) { s[BodyOf(s, biff::kBoundSheet)] += 4; }},
        {"column 256", [](Bytes& s) { PutU16(s, BodyOf(s, biff::kNumber) + 2, 256); }},
        {"two records for one cell", [](Bytes& s) { PutU16(s, BodyOf(s, biff::kNumber, 1) + 2, 0); }},
        {"CONTINUE without the option byte", [](Bytes& s) { s[BodyOf(s, biff::kContinue)] = 0; }},
        {"record over 8224 bytes",
         [](Bytes& s) {
             // Cutting the stream after its last record drops the padding, so the oversized record
             // follows directly. Its size bytes 0x29 0x20 read as 0x2029, or 8233.
             const BiffRecord last = SplitRecords(s).back();
             s.resize(last.position + 4 + last.body.size());
             s.insert(s.end(), {0x34, 0x12, 0x29, 0x20}); // 8233 bytes
             s.resize(s.size() + 8233, 0xAB);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes damaged = sound;
        c.damage(damaged);
        EXPECT_FALSE(WalkWorkbook(damaged).empty());
    }
}

} // namespace
} // namespace qn::test
