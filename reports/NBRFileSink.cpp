/*
 * Collects bytes in memory and passes them to a file saver in blocks, which is committed only in
 * Close. A live m_saver means nothing has failed so far: a failure drops it, after which Write and
 * Flush do nothing and Close returns the stored message. Each Open is paired with one Close, which
 * clears m_opened.
 */
#include "reports/NBRFileSink.h"

#include "kernel/QNFileSaver.h"
#include "kernel/QNText.h"

namespace qn {

namespace {
constexpr size_t kFlushSize = 1 << 16;
} // namespace

CNBRFileSink::CNBRFileSink() = default;
CNBRFileSink::~CNBRFileSink() = default;

bool CNBRFileSink::Open(const std::filesystem::path& path)
{
    m_saver.reset();
    m_path = path;
    m_buffer.clear();
    m_failed = false;
    m_error.clear();
    // Set before the file is created, so that Close after a failed Open answers the stored reason
    // and not "No file was opened".
    m_opened = true;
    m_saver = std::make_unique<CQNFileSaver>(Utf8ToUtf16(path.string()));
    if (!m_saver->IsOpen()) {
        SetFailed(m_saver->GetOpenError().message);
        return false;
    }
    return true;
}

bool CNBRFileSink::IsOpen() const { return m_saver && m_saver->IsOpen(); }

void CNBRFileSink::Write(std::string_view bytes)
{
    if (!IsOpen())
        return;
    m_buffer.append(bytes);
    if (m_buffer.size() >= kFlushSize)
        Flush();
}

void CNBRFileSink::Flush()
{
    if (!IsOpen() || m_buffer.empty())
        return;
    CQNFile& file = m_saver->GetFile();
    // The message is built before SetFailed runs, because that destroys the saver file belongs to.
    if (file.Write(m_buffer.data(), m_buffer.size(), 1) != m_buffer.size())
        SetFailed(FileSaveError(kSaveWriteFailed, Utf8ToUtf16(m_path.string()), file.GetLastError()).message);
    m_buffer.clear();
}

void CNBRFileSink::SetFailed(std::string message)
{
    if (!m_failed) {
        m_failed = true;
        m_error = std::move(message);
    }
    // Drops the temporary file: the file at the path stays as it was.
    m_saver.reset();
}

Result<void> CNBRFileSink::Close()
{
    if (!m_opened)
        return qn::Fail(-1, "No file was opened");
    m_opened = false;
    // A failed flush resets the saver, so the commit below is then skipped.
    Flush();
    if (IsOpen()) {
        // Only a whole file replaces the one at the path.
        if (Result<void> committed = m_saver->Commit(); !committed.ok())
            SetFailed(committed.error().message);
        m_saver.reset();
    }
    if (m_failed)
        return qn::Fail(-1, m_error);
    return {};
}

} // namespace qn
