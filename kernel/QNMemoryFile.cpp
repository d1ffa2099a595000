/*
 * Presents a block of memory as a file with a position, read and written as bytes or 16-bit units.
 * m_buffer points at the block in use, while m_owned is set only when the file must free it. The
 * capacity is also the file's length, where reads and seeks stop. Writes to a growable file first
 * go through EnsureRoom, which picks a new size and leaves the reallocation to SetCapacity.
 */
#include "kernel/QNMemoryFile.h"

#include "kernel/QNThreadManager.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// calloc may return null for size 0, which MakeFixed would take for a failed allocation, so an
// empty file gets one byte. SetCapacity may later pass the block to realloc, so it has to come
// from the C heap.
QNOwnedBuffer Allocate(size_t size)
{
    return QNOwnedBuffer(static_cast<uint8_t*>(std::calloc(size == 0 ? 1 : size, 1)));
}

} // namespace

// The sync object is always none (see QNThreadManager.h), so the operations do not take the
// lock.
CQNMemoryFile::CQNMemoryFile() : CQNSingleLock(CQNThreadManager::Instance().GetFileSyncObject()) {}

std::unique_ptr<CQNMemoryFile> CQNMemoryFile::MakeGrowable(size_t initialSize, size_t growStep)
{
    auto file = MakeFixed(initialSize);
    file->m_growable = true;
    file->m_growStep = growStep;
    return file;
}

std::unique_ptr<CQNMemoryFile> CQNMemoryFile::MakeFixed(size_t size)
{
    auto file = std::make_unique<CQNMemoryFile>();
    file->m_owned = Allocate(size);
    // When the allocation fails, the caller still gets a file object, but one without a buffer.
    if (file->m_owned) {
        file->m_buffer = file->m_owned.get();
        file->m_capacity = size;
    }
    return file;
}

std::unique_ptr<CQNMemoryFile> CQNMemoryFile::MakeView(void* data, size_t size)
{
    auto file = std::make_unique<CQNMemoryFile>();
    file->Attach(data, size);
    return file;
}

std::unique_ptr<CQNMemoryFile> CQNMemoryFile::MakeReadOnlyView(const void* data, size_t size)
{
    auto file = MakeView(const_cast<void*>(data), size);
    file->m_readOnly = true; // the bytes are someone else's const data: never written
    return file;
}

size_t CQNMemoryFile::Read(void* buffer, size_t byteCount, int /*sizeCode*/)
{
    if (!IsOpen() || IsEOF() || !buffer)
        return 0;
    const size_t n = std::min(byteCount, Remaining());
    std::memcpy(buffer, m_buffer + m_position, n);
    m_position += n;
    return n;
}

size_t CQNMemoryFile::Write(const void* buffer, size_t byteCount, int /*sizeCode*/)
{
    // Growing comes first so that the tests and the count below see the new capacity. If it fails,
    // the write is cut to what still fits.
    if (m_growable)
        EnsureRoom(byteCount);
    if (!IsOpen() || IsEOF() || !buffer || m_readOnly)
        return 0;
    const size_t n = std::min(byteCount, Remaining());
    std::memcpy(m_buffer + m_position, buffer, n);
    m_position += n;
    return n;
}

bool CQNMemoryFile::EnsureRoom(size_t byteCount)
{
    if (!m_owned || !IsOpen())
        return false;
    if (Remaining() >= byteCount)
        return true;
    // The step part is at most byteCount, so with both inputs within a quarter of the range
    // neither the sum nor the doubling below can overflow.
    constexpr size_t kMax = std::numeric_limits<size_t>::max() / 4;
    if (byteCount > kMax || m_capacity > kMax)
        return false;
    // Whole steps contained in byteCount are added on top of it. With capacity 100, step 100 and
    // 250 bytes to write, this gives 100 + 250 + 200 = 550, more than the doubled 200. From
    // capacity 1000 the doubling wins, 2000 against 1450, which keeps reallocations rare during
    // many small writes.
    const size_t stepped = m_growStep == 0 ? 0 : m_growStep * (byteCount / m_growStep);
    const size_t formula = m_capacity + byteCount + stepped;
    return SetCapacity(std::max(formula, 2 * m_capacity));
}

bool CQNMemoryFile::SetCapacity(size_t size)
{
    // The buffer never shrinks: a smaller size is refused, and the present size succeeds without
    // work.
    if (!IsOpen() || size <= m_capacity)
        return size == m_capacity && IsOpen();
    if (m_owned) {
        auto* grown = static_cast<uint8_t*>(std::realloc(m_owned.get(), size));
        if (!grown)
            return false; // the old buffer stays
        (void)m_owned.release();
        // realloc has already taken over the old block, so it is released above; resetting
        // directly would free it twice.
        m_owned.reset(grown);
    } else {
        // A view becomes a copy the file owns.
        QNOwnedBuffer grown(static_cast<uint8_t*>(std::malloc(size)));
        if (!grown)
            return false;
        std::memcpy(grown.get(), m_buffer, m_capacity);
        m_owned = std::move(grown);
    }
    // The block may have moved, so the raw pointer must follow it. The position is an offset and
    // stays valid.
    m_buffer = m_owned.get();
    m_capacity = size;
    m_readOnly = false;
    return true;
}

bool CQNMemoryFile::Seek(int64_t offset, int origin)
{
    if (!IsOpen())
        return false;
    int64_t target = static_cast<int64_t>(m_position);
    switch (origin) {
    case kQNSeekBegin: target = offset; break;
    case kQNSeekCurrent: target += offset; break;
    case kQNSeekEnd: target = static_cast<int64_t>(m_capacity) + offset; break;
    default: break;
    }
    // Targets outside the file are not errors: 10 past the end lands on the end, and a negative
    // target on 0. An unknown origin leaves the position where it was.
    target = std::clamp<int64_t>(target, 0, static_cast<int64_t>(m_capacity));
    m_position = static_cast<size_t>(target);
    return true;
}

bool CQNMemoryFile::ReadUnit(char16_t& unit)
{
    if (!IsOpen() || Remaining() < 2)
        return false;
    uint16_t value = 0;
    // The position may be odd, so the unit is copied bytewise instead of read through a 16-bit
    // pointer.
    std::memcpy(&value, m_buffer + m_position, 2);
    m_position += 2;
    unit = static_cast<char16_t>(value);
    return true;
}

char16_t CQNMemoryFile::ReadChar()
{
    char16_t unit = 0;
    // A stored zero unit and the end of the file both give 0; ReadUnit tells them apart.
    return ReadUnit(unit) ? unit : char16_t(0);
}

// Steps back one unit and writes c there, so the next read returns c. In a read-only view the
// bytes stay, and the next read returns what was there before.
bool CQNMemoryFile::UngetChar(char16_t c)
{
    if (!IsOpen() || m_position < 2)
        return false;
    m_position -= 2;
    if (!m_readOnly) {
        const uint16_t value = c;
        std::memcpy(m_buffer + m_position, &value, 2);
    }
    return true;
}

bool CQNMemoryFile::WriteChar(char16_t c)
{
    if (m_growable)
        EnsureRoom(2);
    if (!IsOpen() || m_readOnly || Remaining() < 2)
        return false;
    const uint16_t value = c;
    std::memcpy(m_buffer + m_position, &value, 2);
    m_position += 2;
    return true;
}

size_t CQNMemoryFile::ReadLine(char16_t* buffer, size_t count) { return ReadLineUnits(buffer, count); }

size_t CQNMemoryFile::WriteText(const char16_t* text)
{
    if (!text)
        return 0;
    size_t length = 0;
    while (text[length] != 0)
        ++length;
    // Reserves two bytes per unit in one go, so WriteChar need not grow the buffer repeatedly. The
    // limit keeps 2 * length from overflowing.
    if (m_growable && length <= std::numeric_limits<size_t>::max() / 4)
        EnsureRoom(2 * length);
    size_t written = 0;
    while (written < length && WriteChar(text[written]))
        ++written;
    return written;
}

void CQNMemoryFile::Close()
{
    m_owned.reset();
    m_buffer = nullptr;
    m_capacity = 0;
    m_position = 0;
    m_readOnly = false;
}

// Close frees an owned block first, so data must not point into this file's own buffer. The memory
// stays the caller's and must outlive its use here, and growing is switched off because it cannot
// be reallocated.
bool CQNMemoryFile::Attach(void* data, size_t size)
{
    Close();
    m_growable = false;
    m_buffer = static_cast<uint8_t*>(data);
    m_capacity = data ? size : 0;
    m_position = 0;
    return data != nullptr;
}

// A view has nothing to hand over and returns an empty buffer. The capacity is cleared too, so a
// caller who needs the size must ask for it beforehand.
QNOwnedBuffer CQNMemoryFile::Detach()
{
    auto owned = std::move(m_owned);
    m_buffer = nullptr;
    m_capacity = 0;
    m_position = 0;
    m_readOnly = false;
    return owned;
}

bool CQNMemoryFile::CanReadBytes(int64_t byteCount)
{
    return IsOpen() && byteCount >= 0 && static_cast<uint64_t>(byteCount) <= Remaining();
}

std::unique_ptr<CQNMemoryFile> CreateQNMemoryFile(size_t initialSize, size_t growStep)
{
    return CQNMemoryFile::MakeGrowable(initialSize, growStep);
}
