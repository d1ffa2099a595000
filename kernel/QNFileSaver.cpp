#include "kernel/QNFileSaver.h"

#include "kernel/QNArch.h"
#include "kernel/QNText.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <string>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace {

// Names longer than this do not fit the common Linux file systems.
constexpr size_t kMaxFileName = 255;

// The umask can only be read by setting it, which races with files other threads create
// meanwhile: it is read once, while the program starts and before any thread runs.
mode_t ReadUmaskOnce()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}
const mode_t kUmask = ReadUmaskOnce();

std::string HashText(std::string_view text)
{
    std::uint32_t hash = 2166136261u; // FNV-1a
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    char buffer[9];
    std::snprintf(buffer, sizeof buffer, "%08x", static_cast<unsigned>(hash));
    return buffer;
}

// The prefix shared by every temporary file of one target name.
std::string TemporaryPrefix(std::string_view fileName) { return ".~" + HashText(fileName) + "~"; }

// The file a symbolic link leads to; path itself otherwise.
std::string FollowLinks(const std::string& path)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        return path;
    std::error_code error;
    std::filesystem::path link = std::filesystem::absolute(path, error);
    // Link by link: a link whose file does not exist yet (a dangling one) names the file to
    // make, which canonical paths alone would not see. 40 hops, as the system's own limit.
    for (int hop = 0; hop < 40 && !error; ++hop) {
        if (::lstat(link.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            break;
        const std::filesystem::path next = std::filesystem::read_symlink(link, error);
        link = next.is_absolute() ? next : link.parent_path() / next;
    }
    const std::filesystem::path real = std::filesystem::weakly_canonical(link, error);
    return error ? path : real.string();
}

QNWrittenFileHook& WrittenFileHook()
{
    static QNWrittenFileHook hook;
    return hook;
}

} // namespace

QNWrittenFileHook SetWrittenFileHook(QNWrittenFileHook hook)
{
    return std::exchange(WrittenFileHook(), std::move(hook));
}

qn::Error qn::FileSaveError(int code, std::u16string_view path, std::string_view reason)
{
    if (!reason.empty() && reason.back() == '.')
        reason.remove_suffix(1);
    return Fail(code, "The file \"" + Utf16ToUtf8(std::u16string(path)) + "\" could not be saved: " +
                          std::string(reason) + ".");
}

qn::Error qn::FileSaveError(int code, std::u16string_view path, int systemError)
{
    return FileSaveError(code, path, std::error_code(systemError ? systemError : EIO, std::generic_category()).message());
}

std::string qn::SiblingFileName(std::string_view fileName, std::string_view suffix)
{
    std::string name = std::string(fileName) + std::string(suffix);
    if (name.size() > kMaxFileName)
        name = "." + HashText(fileName) + std::string(suffix);
    return name;
}

CQNFileSaver::CQNFileSaver(std::u16string_view targetPath, bool keepBackup)
    : m_target(targetPath), m_keepBackup(keepBackup)
{
    m_real = FollowLinks(qn::Utf16ToUtf8(m_target));
    const std::filesystem::path real(m_real);
    struct stat info {};
    if (::stat(m_real.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) {
            m_openError = qn::FileSaveError(qn::kSaveNotWritable, m_target, EISDIR);
            return;
        }
        // A device, pipe or socket is never replaced by a file (nor its folder written into).
        if (!S_ISREG(info.st_mode)) {
            m_openError = qn::FileSaveError(qn::kSaveNotWritable, m_target, "it is not a regular file");
            return;
        }
        // The rename would replace a write-protected file without asking its protection.
        const int refused = (info.st_mode & 0222) == 0 ? EACCES : ::access(m_real.c_str(), W_OK) != 0 ? errno : 0;
        if (refused != 0) {
            m_openError = qn::FileSaveError(qn::kSaveNotWritable, m_target, refused);
            return;
        }
        m_targetExists = true;
        m_mode = info.st_mode & 07777;
        m_owner = info.st_uid;
        m_group = info.st_gid;
    } else {
        m_mode = 0666 & ~kUmask;
    }
    const std::string folder = real.has_parent_path() ? real.parent_path().string() : ".";
    const std::string prefix = TemporaryPrefix(real.filename().string());
    std::string pattern = folder + "/" + prefix + "XXXXXX";
    m_lockFd = ::mkstemp(pattern.data());
    if (m_lockFd < 0) {
        m_openError = qn::FileSaveError(qn::kSaveNoTemporaryFile, m_target, errno);
        return;
    }
    ::flock(m_lockFd, LOCK_EX);
    m_temporaryName = std::filesystem::path(pattern).filename().string();
    RemoveStaleTemporaries(folder, prefix);
    // The temporary bit removes the file with its object unless Rename made it the target.
    m_file = CreateQNFile(qn::Utf8ToUtf16(pattern).c_str(),
                          kQNFileRead | kQNFileWrite | kQNFileBinary | kQNFileCreate | kQNFileTemporary);
    if (!m_file->IsOpen()) {
        m_openError = qn::FileSaveError(qn::kSaveNoTemporaryFile, m_target, errno);
        std::remove(pattern.c_str());
    }
}

CQNFileSaver::~CQNFileSaver()
{
    m_file.reset();
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

void CQNFileSaver::RemoveStaleTemporaries(const std::string& folder, const std::string& prefix) const
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    const uid_t me = ::geteuid();
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0 || name == m_temporaryName)
            continue;
        const int fd = ::openat(::dirfd(dir), name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat info {};
        // A lock we can take belongs to no running save: its writer died.
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == me && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(::dirfd(dir), name.c_str(), 0);
        ::close(fd);
    }
    ::closedir(dir);
}

void CQNFileSaver::KeepBackup() const
{
    // A second name for the old file, put in place by rename so that the backup of the save
    // before stays until this one exists.
    const std::filesystem::path real(m_real);
    const std::string folder = real.has_parent_path() ? real.parent_path().string() : ".";
    const std::string backup = folder + "/" + qn::SiblingFileName(real.filename().string(), ".bak");
    // A save killed after this step left the backup naming the old file already; a rename
    // between two names of one file does nothing and would leave the staging name behind.
    struct stat oldFile {};
    struct stat oldBackup {};
    if (::stat(m_real.c_str(), &oldFile) == 0 && ::lstat(backup.c_str(), &oldBackup) == 0 &&
        oldFile.st_dev == oldBackup.st_dev && oldFile.st_ino == oldBackup.st_ino)
        return;
    // Named like a temporary file, so that a save killed here leaves nothing the next one keeps.
    std::string staging = folder + "/" + TemporaryPrefix(real.filename().string()) + "XXXXXX";
    const int fd = ::mkstemp(staging.data());
    if (fd < 0)
        return;
    ::close(fd);
    ::unlink(staging.c_str());
    if (::link(m_real.c_str(), staging.c_str()) == 0 && ::rename(staging.c_str(), backup.c_str()) != 0)
        ::unlink(staging.c_str());
}

qn::Result<void> CQNFileSaver::Commit(const CQNArch* archive,
                                      const std::function<qn::Result<void>(std::u16string_view written)>& check)
{
    if (!IsOpen())
        return m_openError.code > 0 ? m_openError : qn::FileSaveError(qn::kSaveNoTemporaryFile, m_target, EIO);
    if (archive && archive->IsFailed())
        return WriteError(*archive);
    if (!m_file->SyncToDisk())
        return qn::FileSaveError(qn::kSaveWriteFailed, m_target, m_file->GetLastError());
    const std::u16string written = m_file->GetPath() ? m_file->GetPath() : u"";
    if (const QNWrittenFileHook& hook = WrittenFileHook())
        hook(qn::Utf16ToUtf8(written));
    if (check) {
        if (qn::Result<void> read = check(written); !read.ok()) {
            std::string reason = read.error().message;
            if (!reason.empty() && reason.front() >= 'A' && reason.front() <= 'Z')
                reason.front() = static_cast<char>(reason.front() - 'A' + 'a');
            return qn::FileSaveError(qn::kSaveReadBackFailed, m_target, "what was written does not read back: " + reason);
        }
    }
    ::fchmod(m_lockFd, m_mode);
    if (m_targetExists && ::fchown(m_lockFd, m_owner, m_group) != 0) {
        // Not the owner's to give away: the group at least, where the user belongs to it.
        [[maybe_unused]] const int ignored = ::fchown(m_lockFd, static_cast<uid_t>(-1), m_group);
    }
    if (m_keepBackup && m_targetExists)
        KeepBackup();
    if (!m_file->Rename(qn::Utf8ToUtf16(m_real).c_str())) {
        // Rename closed the file; the temporary bit is still set, so it goes with the object.
        return qn::FileSaveError(qn::kSaveRenameFailed, m_target, m_file->GetLastError());
    }
    return {};
}

qn::Error CQNFileSaver::WriteError(const CQNArch& archive) const
{
    if (const int error = m_file ? m_file->GetLastError() : 0)
        return qn::FileSaveError(qn::kSaveWriteFailed, m_target, error);
    return qn::FileSaveError(qn::kSaveWriteFailed, m_target,
                             archive.IsFailed() ? DescribeArchFailure(archive.GetFailure())
                                                : std::string("the document could not be written"));
}

bool IsWriteProtected(std::u16string_view path)
{
    const std::string narrow = qn::Utf16ToUtf8(std::u16string(path));
    struct stat info {};
    if (::stat(narrow.c_str(), &info) != 0)
        return false;
    if ((info.st_mode & 0222) == 0)
        return true;
    return ::access(narrow.c_str(), W_OK) != 0 && errno != ENOENT;
}

bool BreaksHardLinks(std::u16string_view path)
{
    struct stat info {};
    return ::stat(qn::Utf16ToUtf8(std::u16string(path)).c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           info.st_nlink > 1;
}

qn::Result<void> StoreToPath(std::u16string_view path, const std::function<bool(CQNArch&)>& store, bool keepBackup,
                             const std::function<qn::Result<void>(std::u16string_view written)>& check)
{
    CQNFileSaver saver(path, keepBackup);
    if (!saver.IsOpen())
        return saver.GetOpenError();
    CQNArch archive(saver.GetFile(), false);
    if (!store(archive) || archive.IsFailed())
        return saver.WriteError(archive);
    return saver.Commit(&archive, check);
}

bool QNIsWritableFolder(const std::filesystem::path& folder)
{
    std::error_code error;
    if (folder.empty() || !std::filesystem::is_directory(folder, error))
        return false;
    // The modes do not tell: root passes every check of them, and a file system may take no
    // files whatever they say (/sys). A file made and removed again does.
    std::string probe = (folder / ".vantrel-write-XXXXXX").string();
    const int fd = ::mkstemp(probe.data());
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}
