#pragma once
// Saving a file without risking the one already there: the bytes go to a new temporary file
// in the target's folder, which replaces the target (one rename, atomic on the same file
// system) only after every write, the flush and the sync to disk succeeded. Until Commit the
// target is never opened, truncated or deleted; a saver destroyed without a successful Commit
// removes its temporary file.
//
//   CQNFileSaver saver(path);
//   CQNArch archive(saver.GetFile(), false);
//   bool ok = manager.Serialize(archive);
//   auto done = saver.Commit(archive);   // refuses when the archive failed
//
// or in one call: StoreToPath(path, [&](CQNArch& a) { return manager.Serialize(a); }).

#include "kernel/QNFile.h"
#include "kernel/QNResult.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class CQNArch;

class CQNFileSaver {
public:
    explicit CQNFileSaver(std::u16string_view targetPath);
    ~CQNFileSaver();
    CQNFileSaver(const CQNFileSaver&) = delete;
    CQNFileSaver& operator=(const CQNFileSaver&) = delete;

    // False when no temporary file could be made beside the target (no folder, no rights).
    bool IsOpen() const { return m_file && m_file->IsOpen(); }
    // The temporary file, open for reading and writing.
    CQNFile& GetFile() { return *m_file; }
    const std::u16string& GetTargetPath() const { return m_target; }

    // Flushes, syncs and renames the temporary file over the target. The archive (when given)
    // must not have failed. After a failure the target is as it was.
    qn::Result<void> Commit(const CQNArch* archive = nullptr);

private:
    std::u16string m_target;
    std::unique_ptr<CQNFile> m_file;
};

// Makes a saver for path, runs store over a storing archive on it and commits when store
// answers true and the archive did not fail.
qn::Result<void> StoreToPath(std::u16string_view path, const std::function<bool(CQNArch&)>& store);

// Whether this process can make files in folder: an existing folder it may write into and
// enter. Asked before a folder is kept for later writes, so the refusal comes when it is chosen.
bool QNIsWritableFolder(const std::filesystem::path& folder);
