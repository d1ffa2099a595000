#pragma once
// Saving a file without risking the one already there: the bytes go to a new temporary file
// in the target's folder, which replaces the target (one rename, atomic on the same file
// system) only after every write, the flush and the sync to disk succeeded. Until Commit the
// target is never opened, truncated or deleted; a saver destroyed without a successful Commit
// removes its temporary file.
//
//   CQNFileSaver saver(path);
//   if (!saver.IsOpen()) return saver.GetOpenError();
//   CQNArch archive(saver.GetFile(), false);
//   bool ok = manager.Serialize(archive);
//   auto done = saver.Commit(archive);   // refuses when the archive failed
//
// or in one call: StoreToPath(path, [&](CQNArch& a) { return manager.Serialize(a); }).
//
// The target: a symbolic link is followed and the real file replaced in its own folder; a
// target the user may not write is refused ("Permission denied"), as writing it in place would
// be; the new file gets the replaced file's mode, and its owner and group where the user may.
// A file with other hard links becomes a file of its own (BreaksHardLinks says so beforehand).
//
// Temporary files are named ".~<8 hex of the target's name>~XXXXXX" (17 characters, always
// inside the name limit) and stay locked (flock) while their save runs, so the next save of
// the same file removes those of a save that died (a kill, a crash) and leaves running ones.
//
// Every failure answers the file and the system's reason:
// "The file "/home/ann/plan.vnp" could not be saved: No space left on device."

#include "kernel/QNFile.h"
#include "kernel/QNResult.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <sys/types.h>

class CQNArch;

namespace qn {

enum EFileSaveError : int {
    kSaveNoTemporaryFile = 1,
    kSaveWriteFailed = 2,
    kSaveRenameFailed = 3,
    kSaveNotWritable = 4,
    kSaveReadBackFailed = 5,
};

// "The file "<path>" could not be saved: <the system's text for systemError>."
Error FileSaveError(int code, std::u16string_view path, int systemError);
Error FileSaveError(int code, std::u16string_view path, std::string_view reason);

// A name for a file kept beside fileName (a backup, a lock): fileName + suffix, or, when that
// passes the file system's name limit, "." + a hash of fileName + suffix.
std::string SiblingFileName(std::string_view fileName, std::string_view suffix);

} // namespace qn

class CQNFileSaver {
public:
    // keepBackup: the file replaced stays beside the new one as SiblingFileName(name, ".bak"),
    // replacing the backup of the save before.
    explicit CQNFileSaver(std::u16string_view targetPath, bool keepBackup = false);
    ~CQNFileSaver();
    CQNFileSaver(const CQNFileSaver&) = delete;
    CQNFileSaver& operator=(const CQNFileSaver&) = delete;

    // False when the target may not be written or no temporary file could be made beside it;
    // GetOpenError says why.
    bool IsOpen() const { return m_file && m_file->IsOpen(); }
    const qn::Error& GetOpenError() const { return m_openError; }
    // The temporary file, open for reading and writing.
    CQNFile& GetFile() { return *m_file; }
    const std::u16string& GetTargetPath() const { return m_target; }
    // Where the bytes land: the target, or the file its symbolic link leads to.
    const std::string& GetRealPath() const { return m_real; }

    // Flushes, syncs and renames the temporary file over the target. The archive (when given)
    // must not have failed; check (when given) reads the written temporary file back and
    // refuses it, with the reason ("what was written does not read back: ..."), before it
    // replaces anything. After a failure the target is as it was.
    qn::Result<void> Commit(const CQNArch* archive = nullptr,
                            const std::function<qn::Result<void>(std::u16string_view written)>& check = {});

    // Why the store into GetFile failed: the system's reason of the failed write, else the
    // archive's.
    qn::Error WriteError(const CQNArch& archive) const;

private:
    void RemoveStaleTemporaries(const std::string& folder, const std::string& prefix) const;
    void KeepBackup() const;

    std::u16string m_target;
    std::string m_real;
    std::string m_temporaryName; // file name only
    bool m_keepBackup = false;
    bool m_targetExists = false;
    mode_t m_mode = 0;
    uid_t m_owner = 0;
    gid_t m_group = 0;
    int m_lockFd = -1; // the mkstemp descriptor, holding the temporary file's lock
    qn::Error m_openError;
    std::unique_ptr<CQNFile> m_file;
};

// True when the file at path may not be written by this user, or is write-protected for
// everyone (no write bit at all, which even the administrator's saves respect).
bool IsWriteProtected(std::u16string_view path);

// True when the file at path (followed through symbolic links) has other names that a save
// through CQNFileSaver would leave pointing at the old content.
bool BreaksHardLinks(std::u16string_view path);

// Test seam: runs on every written temporary file (its path) once it is on disk, before it is
// checked; a fault injected here is what a read back must catch. Answers the hook it replaces.
using QNWrittenFileHook = std::function<void(const std::string& writtenPath)>;
QNWrittenFileHook SetWrittenFileHook(QNWrittenFileHook hook);

// Makes a saver for path, runs store over a storing archive on it and commits when store
// answers true and the archive did not fail (check as for Commit).
qn::Result<void> StoreToPath(std::u16string_view path, const std::function<bool(CQNArch&)>& store,
                             bool keepBackup = false,
                             const std::function<qn::Result<void>(std::u16string_view written)>& check = {});

// Whether this process can make files in folder: an existing folder in which a file could be
// made (one is made and removed again). Asked before a folder is kept for later writes, so the
// refusal comes when it is chosen.
bool QNIsWritableFolder(const std::filesystem::path& folder);
