#include "kernel/QNFileSaver.h"

#include "kernel/QNArch.h"
#include "kernel/QNText.h"

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

enum SaveError { kNoTemporaryFile = 1, kWriteFailed = 2, kRenameFailed = 3 };

// The umask can only be read by setting it, which races with files other threads create
// meanwhile: it is read once, while the program starts and before any thread runs.
mode_t ReadUmaskOnce()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}
const mode_t kUmask = ReadUmaskOnce();

// Permissions for the new file: those of the file it replaces, else what the umask allows.
mode_t PermissionsFor(const std::string& target)
{
    struct stat info {};
    if (::stat(target.c_str(), &info) == 0)
        return info.st_mode & 07777;
    return 0666 & ~kUmask;
}

} // namespace

CQNFileSaver::CQNFileSaver(std::u16string_view targetPath)
    : m_target(targetPath)
{
    const std::filesystem::path target(qn::Utf16ToUtf8(m_target));
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    std::string pattern = (folder / ("." + target.filename().string() + ".saving-XXXXXX")).string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return;
    ::close(fd);
    const std::u16string temporary = qn::Utf8ToUtf16(pattern);
    // The temporary bit removes the file with its object unless Rename made it the target.
    m_file = CreateQNFile(temporary.c_str(),
                          kQNFileRead | kQNFileWrite | kQNFileBinary | kQNFileCreate | kQNFileTemporary);
    if (!m_file->IsOpen())
        std::remove(pattern.c_str());
}

CQNFileSaver::~CQNFileSaver() = default;

qn::Result<void> CQNFileSaver::Commit(const CQNArch* archive)
{
    if (!IsOpen())
        return qn::Fail(kNoTemporaryFile, "The file could not be created.");
    if (archive && archive->IsFailed())
        return qn::Fail(kWriteFailed, DescribeArchFailure(archive->GetFailure()));
    if (!m_file->SyncToDisk())
        return qn::Fail(kWriteFailed, "The file could not be written to the disk.");
    const std::string narrowTarget = qn::Utf16ToUtf8(m_target);
    ::chmod(qn::Utf16ToUtf8(m_file->GetPath()).c_str(), PermissionsFor(narrowTarget));
    if (!m_file->Rename(m_target.c_str())) {
        // Rename closed the file; the temporary bit is still set, so it goes with the object.
        return qn::Fail(kRenameFailed, "The file could not be put in place of the old one.");
    }
    return {};
}

qn::Result<void> StoreToPath(std::u16string_view path, const std::function<bool(CQNArch&)>& store)
{
    CQNFileSaver saver(path);
    if (!saver.IsOpen())
        return qn::Fail(kNoTemporaryFile, "The file could not be created.");
    CQNArch archive(saver.GetFile(), false);
    const bool stored = store(archive);
    if (archive.IsFailed())
        return qn::Fail(kWriteFailed, DescribeArchFailure(archive.GetFailure()));
    if (!stored)
        return qn::Fail(kWriteFailed, "The document could not be written.");
    return saver.Commit(&archive);
}

bool QNIsWritableFolder(const std::filesystem::path& folder)
{
    std::error_code error;
    return !folder.empty() && std::filesystem::is_directory(folder, error)
           && ::access(folder.c_str(), W_OK | X_OK) == 0;
}
