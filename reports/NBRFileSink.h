#pragma once
// A byte file written through a buffer that remembers the first failure, for the text
// writers: a file that cannot be created or written drops every later piece, and Close
// answers the failure. Line ends are written as the callers give them (CR LF).

#include "kernel/QNResult.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace qn {

class CNBRFileSink {
public:
    CNBRFileSink() = default;
    ~CNBRFileSink();
    CNBRFileSink(const CNBRFileSink&) = delete;
    CNBRFileSink& operator=(const CNBRFileSink&) = delete;

    // Creates (truncates) the file; false when it cannot be created. Closes a file still open.
    bool Open(const std::filesystem::path& path);
    bool IsOpen() const { return m_file != nullptr; }
    void Write(std::string_view bytes);
    // Flushes and closes; the result of the whole file since Open.
    Result<void> Close();

private:
    void Flush();
    void SetFailed(std::string message);

    std::FILE* m_file = nullptr;
    std::filesystem::path m_path;
    std::string m_buffer;
    bool m_opened = false; // Open was called since the last Close
    bool m_failed = false;
    std::string m_error;
};

} // namespace qn
