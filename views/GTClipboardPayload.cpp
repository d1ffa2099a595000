/*
 * Carries a caller-defined stream of bytes to and from the system clipboard. Writing fills a
 * memory file through a storing archive and hands its buffer over in one call; reading copies the
 * bytes out and parses the copy with a loading archive. The id pair helpers are building blocks
 * for the callbacks that run on these archives.
 */
#include "views/GTClipboardPayload.h"

#include "framework/QNClipboardController.h"
#include "kernel/QNArch.h"
#include "kernel/QNMemoryFile.h"

#include <vector>

namespace {

// The size copying starts with and grows by.
constexpr std::size_t kPayloadStep = 5120;

// Closes the clipboard when the scope ends.
class ClipboardOpen {
public:
    ClipboardOpen(IQNClipboardController& clipboard, bool keep)
        : m_clipboard(clipboard), m_open(clipboard.Open(keep))
    {
    }
    ~ClipboardOpen() { Close(); }
    bool Close()
    {
        // m_open drops to false whatever the answer, so the destructor does nothing after an
        // explicit Close.
        const bool closed = m_open && m_clipboard.Close();
        m_open = false;
        return closed;
    }
    bool IsOpen() const { return m_open; }
    ClipboardOpen(const ClipboardOpen&) = delete;
    ClipboardOpen& operator=(const ClipboardOpen&) = delete;

private:
    IQNClipboardController& m_clipboard;
    bool m_open;
};

} // namespace

bool WriteClipboardPayload(std::uint32_t format, const std::function<bool(CQNArch&)>& write)
{
    IQNClipboardController* clipboard = GetClipboardController();
    if (!clipboard || format == 0)
        return false;
    ClipboardOpen open(*clipboard, false);
    if (!open.IsOpen())
        return false;
    std::unique_ptr<CQNMemoryFile> file = CreateQNMemoryFile(kPayloadStep, kPayloadStep);
    if (!file || !file->IsOpen())
        return false;
    bool written = false;
    {
        // The archive is flushed and gone before the file is measured; bytes still buffered in it
        // would otherwise be missing from the size.
        CQNArch out(*file, false);
        written = write(out) && !out.IsFailed() && out.Flush();
    }
    // The file position is taken as the length, so write must leave it at the end of its data.
    const auto size = static_cast<std::size_t>(file->Tell());
    if (!written || size == 0 || !clipboard->SetData(format, file->GetBuffer(), size))
        return false;
    // A failed close counts as a failed copy, which is why the destructor is not left to do it
    // here.
    return open.Close();
}

bool IsClipboardPayloadAvailable(std::uint32_t format)
{
    IQNClipboardController* clipboard = GetClipboardController();
    return clipboard && format != 0 && clipboard->IsFormatAvailable(format);
}

bool ReadClipboardPayload(std::uint32_t format, const std::function<bool(CQNArch&)>& read)
{
    IQNClipboardController* clipboard = GetClipboardController();
    if (!IsClipboardPayloadAvailable(format))
        return false;
    std::vector<std::uint8_t> bytes;
    {
        ClipboardOpen open(*clipboard, true);
        if (!open.IsOpen())
            return false;
        bytes.resize(clipboard->GetDataSize(format));
        if (bytes.empty() || !clipboard->GetData(format, bytes.data(), bytes.size()))
            return false;
    }
    // The archive reads from bytes, which must stay alive and unchanged until read returns.
    CQNArch in(static_cast<const void*>(bytes.data()), bytes.size(), true);
    return read(in);
}

void StoreIdPairs(CQNArch& archive, const GTIdPairs& pairs)
{
    archive.WriteUInt(static_cast<std::uint32_t>(pairs.size()));
    for (const auto& [first, second] : pairs) {
        archive.WriteInt(first);
        archive.WriteInt(second);
    }
}

bool LoadIdPairs(CQNArch& archive, GTIdPairs& pairs)
{
    pairs.clear();
    std::uint32_t count = 0;
    // 8 is the size of one pair, two ids of 4 bytes. With 20 bytes left, a count of 3 would need
    // 24 and is refused before anything is reserved.
    if (!archive.ReadCount(count, 8))
        return false;
    pairs.reserve(count);
    for (; count > 0 && !archive.IsFailed(); --count) {
        std::int32_t first = 0;
        std::int32_t second = 0;
        archive.ReadInt(first);
        archive.ReadInt(second);
        // Also appended after a short read, so the pairs are meaningful only when the function
        // answers true.
        pairs.emplace_back(first, second);
    }
    return !archive.IsFailed();
}

std::int32_t PastedId(const std::map<std::int32_t, std::int32_t>& remap, std::int32_t storedId)
{
    const auto it = remap.find(storedId);
    return it == remap.end() ? -1 : it->second;
}
