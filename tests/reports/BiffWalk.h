#pragma once
// Test helpers over a written "Workbook" stream: split it into records, read the shared
// strings back, read the stream out of a compound file, and walk it for the structural
// rules readers depend on (record sizes, sheet limits, sheet offsets, DBCELL offsets).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace qn::test {

struct BiffRecord {
    uint16_t id = 0;
    size_t position = 0; // of the record header in the stream
    std::vector<uint8_t> body;

    uint16_t U16(size_t at) const { return uint16_t(body.at(at) | (body.at(at + 1) << 8)); }
    uint32_t U32(size_t at) const { return uint32_t(U16(at)) | (uint32_t(U16(at + 2)) << 16); }
    double Double(size_t at) const;
};

// Every record from the start up to the padding after the last EOF.
std::vector<BiffRecord> SplitRecords(const std::vector<uint8_t>& stream);

// The records of one substream: from the BOF at position to its EOF.
std::vector<BiffRecord> SubstreamAt(const std::vector<BiffRecord>& records, size_t position);
std::vector<BiffRecord> GlobalsOf(const std::vector<BiffRecord>& records);
// The sheets' substreams, in BOUNDSHEET order.
std::vector<std::vector<BiffRecord>> SheetsOf(const std::vector<BiffRecord>& records);

std::vector<uint16_t> IdsOf(const std::vector<BiffRecord>& records);
size_t CountOf(const std::vector<BiffRecord>& records, uint16_t id);
const BiffRecord* FirstOf(const std::vector<BiffRecord>& records, uint16_t id);
// The answer would point into a vector about to go away.
const BiffRecord* FirstOf(std::vector<BiffRecord>&& records, uint16_t id) = delete;

// The texts of the SST (with its CONTINUE records) in the globals; empty when there is none.
// A structural fault is reported through *problem.
std::vector<std::u16string> ReadSharedStrings(const std::vector<BiffRecord>& globals, std::string* problem);

// Problems found by the walk, empty when the stream is sound.
std::vector<std::string> WalkWorkbook(const std::vector<uint8_t>& stream);

// The "Workbook" stream and the root class id of a compound file; false with a message.
struct CompoundFileContent {
    std::vector<uint8_t> workbook;
    std::string classId; // "00020820-0000-0000-C000-000000000046"
};
bool ReadCompoundFile(const std::filesystem::path& path, CompoundFileContent* content, std::string* error);

} // namespace qn::test
