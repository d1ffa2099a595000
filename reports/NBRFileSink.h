#pragma once
// A byte file written through a buffer that remembers the first failure, for the text
// writers: a file that cannot be created or written drops every later piece, and Close
// answers the failure (the file and the system's reason). The bytes go to a new file that
// replaces the one at the path only when Close found it whole (CQNFileSaver): a failed
// report leaves no partial file. Line ends are written as the callers give them (CR LF).

#include "kernel/QNResult.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

class CQNFileSaver;

namespace qn {

class CNBRFileSink {
public:
    CNBRFileSink();
    ~CNBRFileSink();
    CNBRFileSink(const CNBRFileSink&) = delete;
    CNBRFileSink& operator=(const CNBRFileSink&) = delete;

    // Creates (truncates) the file; false when it cannot be created. Closes a file still open.
    bool Open(const std::filesystem::path& path);
    bool IsOpen() const;
    void Write(std::string_view bytes);
    // Flushes and closes; the result of the whole file since Open.
    Result<void> Close();

private:
    void Flush();
    void SetFailed(std::string message);

    std::unique_ptr<CQNFileSaver> m_saver;
    std::filesystem::path m_path;
    std::string m_buffer;
    bool m_opened = false; // Open was called since the last Close
    bool m_failed = false;
    std::string m_error;
};

} // namespace qn
