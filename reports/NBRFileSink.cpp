#include "reports/NBRFileSink.h"

#include <cerrno>
#include <cstring>

namespace qn {

namespace {
constexpr size_t kFlushSize = 1 << 16;
} // namespace

CNBRFileSink::~CNBRFileSink()
{
    if (m_file)
        std::fclose(m_file);
}

bool CNBRFileSink::Open(const std::filesystem::path& path)
{
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    m_path = path;
    m_buffer.clear();
    m_failed = false;
    m_error.clear();
    m_opened = true;
    m_file = std::fopen(path.c_str(), "wb");
    if (!m_file) {
        SetFailed("Cannot create " + path.string() + ": " + std::strerror(errno));
        return false;
    }
    return true;
}

void CNBRFileSink::Write(std::string_view bytes)
{
    if (!m_file)
        return;
    m_buffer.append(bytes);
    if (m_buffer.size() >= kFlushSize)
        Flush();
}

void CNBRFileSink::Flush()
{
    if (!m_file || m_buffer.empty())
        return;
    if (std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_file) != m_buffer.size())
        SetFailed("Cannot write " + m_path.string() + ": " + std::strerror(errno));
    m_buffer.clear();
}

void CNBRFileSink::SetFailed(std::string message)
{
    if (!m_failed) {
        m_failed = true;
        m_error = std::move(message);
    }
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
}

Result<void> CNBRFileSink::Close()
{
    if (!m_opened)
        return qn::Fail(-1, "No file was opened");
    m_opened = false;
    Flush();
    if (m_file) {
        const bool flushed = std::fflush(m_file) == 0;
        const int error = errno;
        const bool closed = std::fclose(m_file) == 0;
        m_file = nullptr;
        if (!flushed || !closed)
            SetFailed("Cannot write " + m_path.string() + ": " + std::strerror(flushed ? errno : error));
    }
    if (m_failed)
        return qn::Fail(-1, m_error);
    return {};
}

} // namespace qn
