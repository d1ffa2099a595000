#pragma once
// A compound file (OLE structured storage) with one stream, written through libgsf.
//
// Call order: Create, SetClass, CreateStream, WriteStream (once, the whole stream), Close.
// libgsf writes beside the target and renames on a successful close, so a failed write
// never leaves a half-written file under the target's name. The file uses 512-byte
// sectors; a stream under 4096 bytes lands in the mini stream, so callers that need a
// regular stream pad it first.

#include "kernel/QNResult.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qn {

class CQNCompoundFile {
public:
    using ClassId = std::array<uint8_t, 16>; // as stored: the GUID's first three fields little-endian

    CQNCompoundFile();
    ~CQNCompoundFile();
    CQNCompoundFile(const CQNCompoundFile&) = delete;
    CQNCompoundFile& operator=(const CQNCompoundFile&) = delete;

    // Creates (or replaces) the file at a UTF-8 path. Error codes come from the I/O layer.
    Result<void> Create(const std::string& path);
    bool SetClass(const ClassId& classId);
    Result<void> CreateStream(const std::string& name);
    Result<void> WriteStream(const std::vector<uint8_t>& bytes);
    // Finishes the stream, the directory and the file. The file is complete only when this
    // answers success; later calls answer the first result.
    Result<void> Close();

    bool IsOpen() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace qn
