/*
 * Reads the workbook stream out of a compound file and checks its BIFF records for consistency.
 * ReadCompoundFile fetches the bytes, SplitRecords cuts them into records that remember their
 * stream position, and the small helpers pick out substreams, sheets and single records by id or
 * position. WalkWorkbook builds on these: it checks the framing first, then the globals and their
 * shared strings, then the sheets the globals point to. Findings come back as a list of texts, so
 * one walk can report several problems.
 */
#include "tests/reports/BiffWalk.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-utils.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>

namespace qn::test {

namespace {

constexpr uint16_t kBof = 0x0809, kEof = 0x000A, kBoundSheet = 0x0085, kRow = 0x0208,
                   kDbCell = 0x00D7, kSst = 0x00FC, kContinue = 0x003C, kLabelSst = 0x00FD,
                   kMulBlank = 0x00BE, kDimensions = 0x0200, kMergedCells = 0x00E5;
// The largest record body BIFF8 allows; longer content has to go on in CONTINUE records.
constexpr size_t kMaxBody = 8224;

// Cell records: (row, column) at the start of their body.
bool IsCellRecord(uint16_t id)
{
    switch (id) {
    case 0x0006: // FORMULA
    case 0x0201: // BLANK
    case 0x0203: // NUMBER
    case 0x0204: // LABEL
    case 0x0205: // BOOLERR
    case 0x00FD: // LABELSST
    case 0x00BE: // MULBLANK
    case 0x027E: // RK
    case 0x00BD: // MULRK
        return true;
    default:
        return false;
    }
}

std::string Hex(size_t v)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "0x%zX", v);
    return buffer;
}

} // namespace

// Puts the eight little-endian bytes together from the highest down, so the result doesn't depend
// on the host's byte order. Bytes 00 00 00 00 00 00 F0 3F become 0x3FF0000000000000, which is 1.0.
// A read past the body throws through at().
double BiffRecord::Double(size_t at) const
{
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | body.at(at + size_t(i));
    return std::bit_cast<double>(bits);
}

// Each record is a 16-bit id, a 16-bit body length and the body, all little-endian. Splitting ends
// without a message at padding or at a record cut off by the end of the stream; WalkWorkbook
// reports the cut in a pass of its own.
std::vector<BiffRecord> SplitRecords(const std::vector<uint8_t>& stream)
{
    std::vector<BiffRecord> records;
    size_t at = 0;
    while (at + 4 <= stream.size()) {
        BiffRecord r;
        r.id = uint16_t(stream[at] | (stream[at + 1] << 8));
        const size_t length = size_t(stream[at + 2] | (stream[at + 3] << 8));
        // Both must be zero: an EOF record also has length 0, but its id is 0x000A.
        if (r.id == 0 && length == 0)
            break; // padding
        // The position is the offset of the record's header, not its body. BOUNDSHEET and DBCELL
        // offsets lead to headers, so lookups depend on this.
        r.position = at;
        if (at + 4 + length > stream.size())
            break;
        r.body.assign(stream.begin() + long(at + 4), stream.begin() + long(at + 4 + length));
        records.push_back(std::move(r));
        at += 4 + length;
    }
    return records;
}

// Copies records from the one that starts exactly at position up to and including the first EOF.
// No record there gives an empty list; a missing EOF makes the copy run to the last record, so
// callers check the id at the back.
std::vector<BiffRecord> SubstreamAt(const std::vector<BiffRecord>& records, size_t position)
{
    std::vector<BiffRecord> result;
    auto it = std::find_if(records.begin(), records.end(),
                           [position](const BiffRecord& r) { return r.position == position; });
    for (; it != records.end(); ++it) {
        result.push_back(*it);
        if (it->id == kEof)
            break;
    }
    return result;
}

std::vector<BiffRecord> GlobalsOf(const std::vector<BiffRecord>& records)
{
    return SubstreamAt(records, 0);
}

std::vector<std::vector<BiffRecord>> SheetsOf(const std::vector<BiffRecord>& records)
{
    std::vector<std::vector<BiffRecord>> sheets;
    for (const BiffRecord& r : GlobalsOf(records)) {
        // The first four bytes of a BOUNDSHEET are the stream offset of the sheet's BOF. A wrong
        // offset adds an empty sheet, so indexes still match the order of the BOUNDSHEETs.
        if (r.id == kBoundSheet)
            sheets.push_back(SubstreamAt(records, r.U32(0)));
    }
    return sheets;
}

std::vector<uint16_t> IdsOf(const std::vector<BiffRecord>& records)
{
    std::vector<uint16_t> ids;
    for (const BiffRecord& r : records)
        ids.push_back(r.id);
    return ids;
}

size_t CountOf(const std::vector<BiffRecord>& records, uint16_t id)
{
    return size_t(std::count_if(records.begin(), records.end(), [id](const BiffRecord& r) { return r.id == id; }));
}

// The pointer leads into the caller's vector and is valid only as long as that vector lives
// unchanged. Null means no such record.
const BiffRecord* FirstOf(const std::vector<BiffRecord>& records, uint16_t id)
{
    auto it = std::find_if(records.begin(), records.end(), [id](const BiffRecord& r) { return r.id == id; });
    return it == records.end() ? nullptr : &*it;
}

// Returns the texts in table order, which is how LABELSST records index them. A workbook without
// an SST gives an empty list and no problem. On malformed data the texts read so far come back and
// the cause goes to problem, which may be null.
std::vector<std::u16string> ReadSharedStrings(const std::vector<BiffRecord>& globals, std::string* problem)
{
    std::vector<std::u16string> strings;
    auto sst = std::find_if(globals.begin(), globals.end(), [](const BiffRecord& r) { return r.id == kSst; });
    if (sst == globals.end())
        return strings;
    // The SST body and its CONTINUE records, each piece kept apart: a text that goes on in
    // the next piece starts it with its option byte again.
    std::vector<const BiffRecord*> pieces{&*sst};
    for (auto it = sst + 1; it != globals.end() && it->id == kContinue; ++it)
        pieces.push_back(&*it);
    // The body opens with two 32-bit counts: all uses, then distinct texts. Only the second tells
    // how many texts follow, from offset 8 on.
    const uint32_t unique = sst->U32(4);
    size_t piece = 0;
    size_t at = 8;
    auto fail = [&](const std::string& what) {
        // A message already in the string is kept, so the first problem wins.
        if (problem && problem->empty())
            *problem = what;
        return strings;
    };
    for (uint32_t i = 0; i < unique; ++i) {
        // A text that starts a CONTINUE record starts with its header, no option byte first.
        if (at == pieces[piece]->body.size() && piece + 1 < pieces.size()) {
            ++piece;
            at = 0;
        }
        // The header is a 16-bit character count and an option byte; these three bytes must lie in
        // one piece.
        if (at + 3 > pieces[piece]->body.size())
            return fail("SST text header split or missing at text " + std::to_string(i));
        const size_t count = pieces[piece]->U16(at);
        const uint8_t options = pieces[piece]->body[at + 2];
        at += 3;
        // Option 1 means plain 16-bit characters. Compressed, rich or phonetic texts are laid out
        // differently and would be misread below, so they are refused.
        if (options != 1)
            return fail("SST text " + std::to_string(i) + " has options " + std::to_string(options));
        std::u16string text;
        while (text.size() < count) {
            // The piece is used up in the middle of a text. The next one must repeat option byte
            // 1, and characters go on at offset 1. With 3 of 5 characters read, the last 2 come
            // from offsets 1 and 3 there.
            if (at == pieces[piece]->body.size()) {
                if (piece + 1 == pieces.size())
                    return fail("SST text " + std::to_string(i) + " runs past the table");
                ++piece;
                at = 0;
                if (pieces[piece]->body.empty() || pieces[piece]->body[0] != 1)
                    return fail("CONTINUE without the option byte repeated");
                at = 1;
            }
            if (at + 2 > pieces[piece]->body.size())
                return fail("SST character split between records");
            text.push_back(char16_t(pieces[piece]->U16(at)));
            at += 2;
        }
        strings.push_back(std::move(text));
    }
    // The last text has to end on the last byte of the last CONTINUE; anything left over means the
    // count or a length is wrong.
    if (piece + 1 != pieces.size() || at != pieces[piece]->body.size())
        return fail("SST has bytes after its last text");
    return strings;
}

// Returns one text per problem found and an empty list if the checks find none. Most problems
// don't stop the walk; a stream without a globals BOF does, since the sheets are found through the
// globals.
std::vector<std::string> WalkWorkbook(const std::vector<uint8_t>& stream)
{
    std::vector<std::string> problems;
    auto problem = [&problems](std::string text) { problems.push_back(std::move(text)); };

    // Record framing over the whole stream, padding excepted.
    size_t at = 0;
    while (at + 4 <= stream.size()) {
        const uint16_t id = uint16_t(stream[at] | (stream[at + 1] << 8));
        const size_t length = size_t(stream[at + 2] | (stream[at + 3] << 8));
        if (id == 0 && length == 0) {
            if (std::any_of(stream.begin() + long(at), stream.end(), [](uint8_t b) { return b != 0; }))
                problem("non-zero bytes after the padding starts at " + Hex(at));
            break;
        }
        // An oversized record is reported but stepped over by its length, so the records after it
        // are still checked.
        if (length > kMaxBody)
            problem("record " + Hex(id) + " at " + Hex(at) + " has " + std::to_string(length) + " bytes");
        if (at + 4 + length > stream.size()) {
            problem("record " + Hex(id) + " at " + Hex(at) + " runs past the stream");
            break;
        }
        at += 4 + length;
    }

    const std::vector<BiffRecord> records = SplitRecords(stream);
    // In a BOF the value at offset 2 is the kind of substream: 0x0005 for the globals, 0x0010 for
    // a worksheet.
    if (records.empty() || records.front().id != kBof || records.front().U16(2) != 0x0005) {
        problem("the stream does not start with the globals' BOF");
        return problems;
    }
    // Both maps are keyed by stream offset, to resolve the offsets stored in records. The pointers
    // lead into records, which stays unchanged for the whole walk.
    std::map<size_t, const BiffRecord*> byPosition;
    std::map<size_t, size_t> indexAt;
    for (size_t i = 0; i < records.size(); ++i) {
        byPosition[records[i].position] = &records[i];
        indexAt[records[i].position] = i;
    }
    // The first cell record of its row: the record before it is no cell of the same row.
    auto isFirstCellOfRow = [&](size_t position, int row) {
        // at() throws for an offset where no record starts, so the caller must have found the
        // position in byPosition first.
        const size_t i = indexAt.at(position);
        return i == 0 || !IsCellRecord(records[i - 1].id) || records[i - 1].U16(0) != row;
    };

    const std::vector<BiffRecord> globals = GlobalsOf(records);
    if (globals.empty() || globals.back().id != kEof)
        problem("the globals have no EOF");
    std::string sstProblem;
    // Only the number of texts is needed, as the upper bound for LABELSST indexes. If the table
    // breaks off early, cells that use later texts are reported too.
    const size_t sharedStrings = ReadSharedStrings(globals, &sstProblem).size();
    if (!sstProblem.empty())
        problem(sstProblem);

    for (const BiffRecord& bound : globals) {
        if (bound.id != kBoundSheet)
            continue;
        const size_t bof = bound.U32(0);
        auto it = byPosition.find(bof);
        if (it == byPosition.end() || it->second->id != kBof || it->second->U16(2) != 0x0010) {
            problem("BOUNDSHEET points at " + Hex(bof) + ", which is not a worksheet BOF");
            continue;
        }
        const std::vector<BiffRecord> sheet = SubstreamAt(records, bof);
        // back() is valid here: a BOF was just found at this offset, so the sheet holds at least
        // that record.
        if (sheet.back().id != kEof)
            problem("sheet at " + Hex(bof) + " has no EOF");

        // Gathered before the main loop so that the DBCELL check can tell rows without cells from
        // wrong offsets.
        std::set<int> rowsWithCells;
        for (const BiffRecord& r : sheet) {
            if (IsCellRecord(r.id))
                rowsWithCells.insert(r.U16(0));
        }
        std::set<std::pair<int, int>> cells; // (row, column) written
        std::map<int, int> lastColumnInRow;
        int dimRows = 0, dimColumns = 0;
        for (size_t i = 0; i < sheet.size(); ++i) {
            const BiffRecord& r = sheet[i];
            if (r.id == kDimensions) {
                // DIMENSIONS stores the last used row and column plus one, so 65536 and 256
                // themselves are still allowed. Until it is read dimRows is 0, which switches off
                // the row check on cells.
                dimRows = int(r.U32(4));
                dimColumns = r.U16(10);
                if (dimRows > 65536 || dimColumns > 256)
                    problem("DIMENSIONS beyond the sheet limits");
            } else if (r.id == kRow) {
                if (r.U16(4) > 256)
                    problem("ROW " + std::to_string(r.U16(0)) + " ends past column 256");
            } else if (r.id == kMergedCells) {
                const size_t count = r.U16(0);
                // Each range takes 8 bytes after the 2-byte count: first row, last row, first
                // column, last column. Two ranges make 18 bytes.
                if (r.body.size() != 2 + 8 * count)
                    problem("MERGEDCELLS length does not match its count");
                for (size_t m = 0; m < count; ++m) {
                    if (r.U16(2 + 8 * m) > r.U16(4 + 8 * m) || r.U16(6 + 8 * m) > r.U16(8 + 8 * m)
                        || r.U16(8 + 8 * m) > 255)
                        problem("merged range " + std::to_string(m) + " is malformed");
                }
            } else if (IsCellRecord(r.id)) {
                const int row = r.U16(0);
                const int first = r.U16(2);
                // A MULBLANK covers a run of columns and ends with the last one. Three blanks from
                // column 2 take 2 + 2 + 3 x 2 + 2 = 12 bytes, with 4 in the final two.
                const int last = r.id == kMulBlank ? r.U16(r.body.size() - 2) : first;
                if (first > 255 || last > 255 || last < first)
                    problem("cell record " + Hex(r.id) + " in row " + std::to_string(row) + " has columns "
                            + std::to_string(first) + "-" + std::to_string(last));
                if (row >= dimRows && dimRows > 0)
                    problem("cell in row " + std::to_string(row) + " outside DIMENSIONS");
                // A record has to begin to the right of the last column the row's previous record
                // covered, so an overlap with a MULBLANK is caught as well.
                if (lastColumnInRow.count(row) && first <= lastColumnInRow[row])
                    problem("cells of row " + std::to_string(row) + " out of column order");
                lastColumnInRow[row] = last;
                for (int c = first; c <= last; ++c) {
                    if (!cells.insert({row, c}).second)
                        problem("two records for cell " + std::to_string(row) + "," + std::to_string(c));
                }
                // The shared string index follows row, column and format index, two bytes each,
                // hence offset 6.
                if (r.id == kLabelSst && r.U32(6) >= sharedStrings)
                    problem("LABELSST points past the shared strings");
            } else if (r.id == kDbCell) {
                // The ROW records of the block start dbRtrw bytes before the DBCELL.
                const size_t rows = (r.body.size() - 4) / 2;
                const size_t firstRow = r.position - r.U32(0);
                size_t cellAt = firstRow + 20;
                for (size_t k = 0; k < rows; ++k) {
                    auto rowIt = byPosition.find(firstRow + 20 * k);
                    if (rowIt == byPosition.end() || rowIt->second->id != kRow) {
                        problem("DBCELL at " + Hex(r.position) + ": no ROW record " + std::to_string(k));
                        break;
                    }
                    const int rowIndex = rowIt->second->U16(0);
                    // The first offset counts from the end of the first ROW record (20 bytes with
                    // its header), later ones from the previous row's first cell. With ROWs at 100
                    // and 120 and cells from 140, the first offset is 20. If row one holds a
                    // single NUMBER of 18 bytes, the next is 18 and leads to 158. The sum is
                    // updated before rows without cells are skipped, because the following offset
                    // builds on it.
                    cellAt = (k == 0 ? firstRow + 20 : cellAt) + r.U16(4 + 2 * k);
                    auto cellIt = byPosition.find(cellAt);
                    // A row without cells points where the next row's cells start.
                    if (!rowsWithCells.count(rowIndex))
                        continue;
                    if (cellIt == byPosition.end() || !IsCellRecord(cellIt->second->id)
                        || cellIt->second->U16(0) != rowIndex || !isFirstCellOfRow(cellAt, rowIndex))
                        problem("DBCELL at " + Hex(r.position) + ": offset of row " + std::to_string(rowIndex)
                                + " does not reach its first cell");
                }
            }
        }
    }
    return problems;
}

// Fills content with the class id and the bytes of the Workbook stream. On false, error holds the
// reason; content may be partly filled, as the class id is set before the stream is looked up.
// Both pointers must be non-null.
bool ReadCompoundFile(const std::filesystem::path& path, CompoundFileContent* content, std::string* error)
{
    static std::once_flag once;
    // The library must be initialised before its first use, and call_once keeps this to one time
    // however many files are read.
    std::call_once(once, [] { gsf_init(); });
    GError* gerror = nullptr;
    GsfInput* input = gsf_input_stdio_new(path.c_str(), &gerror);
    if (!input) {
        *error = gerror ? gerror->message : "cannot open";
        if (gerror)
            g_error_free(gerror);
        return false;
    }
    GsfInfile* ole = gsf_infile_msole_new(input, &gerror);
    // The compound file holds its own reference to the input, so ours can go at once, whether
    // opening worked or not.
    g_object_unref(input);
    if (!ole) {
        *error = gerror ? gerror->message : "not a compound file";
        if (gerror)
            g_error_free(gerror);
        return false;
    }
    guint8 id[16] = {};
    gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(ole), id);
    char text[40];
    // The first three fields of a class id are stored little-endian, so their bytes are printed in
    // reverse: 10 08 02 00 becomes 00020810. The last eight bytes keep their order. The text takes
    // 36 characters plus the terminator.
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", id[3],
                  id[2], id[1], id[0], id[5], id[4], id[7], id[6], id[8], id[9], id[10], id[11], id[12], id[13],
                  id[14], id[15]);
    content->classId = text;
    GsfInput* stream = gsf_infile_child_by_name(ole, "Workbook");
    bool ok = stream != nullptr;
    if (stream) {
        const size_t size = size_t(gsf_input_size(stream));
        content->workbook.resize(size);
        // An empty stream is not read: it counts as success and leaves workbook empty.
        if (size && !gsf_input_read(stream, size, content->workbook.data())) {
            *error = "cannot read the Workbook stream";
            ok = false;
        }
        g_object_unref(stream);
    } else {
        *error = "no Workbook stream";
    }
    g_object_unref(ole);
    return ok;
}

} // namespace qn::test
