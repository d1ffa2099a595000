#pragma once
// Recovery copies: what the program keeps of a changed workspace when it ends without asking
// (a signal, the end of the desktop session) and what auto-save writes, so that the next start
// can offer it. A native workspace file's copy lies beside it as "C_<name>" (the auto-save
// copy, never the workspace file itself); a new workspace, one read from another format, one
// opened read only and one whose folder cannot be written get theirs in the recovery folder
// under the user's data folder (GTRecoveryFolder), where nothing else of theirs could go.
//
// Every copy is listed by an entry "<id>.recovery" in the recovery folder (JSON: the copy, the
// workspace's path or empty, its title, the writing program's pid and host), written after the
// copy, so a listed copy is whole. FindRecoveryCopies lists those of programs that no longer
// run; the next start offers each, and a workspace opened from one adopts its entry.
//
// Each open workspace keeps one CGTRecoveryCopy: Write at auto-save and at the end, Discard
// once the workspace was saved or the user closed it.

#include "kernel/QNResult.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <vector>

class CQNArch;

struct GTRecoveryEntry {
    QString entry;     // the entry file
    QString copy;      // the recovery copy (a native workspace file)
    QString workspace; // the workspace file it belongs to; empty for a new workspace
    QString title;     // the name the workspace was shown under
    QDateTime written; // when the copy was written
};

// "<data folder>/vantrel-project/Recovery" (XDG_DATA_HOME or ~/.local/share).
QString GTRecoveryFolder();

// The listed copies whose program has ended (or runs on another host), oldest first.
std::vector<GTRecoveryEntry> FindRecoveryCopies();

// Removes the copy and its entry.
void DiscardRecoveryCopy(const GTRecoveryEntry& entry);

class CGTRecoveryCopy {
public:
    CGTRecoveryCopy() = default;
    CGTRecoveryCopy(const CGTRecoveryCopy&) = delete;
    CGTRecoveryCopy& operator=(const CGTRecoveryCopy&) = delete;

    // Writes the workspace through store to its recovery place and lists it. workspace: its
    // file, empty for a new one; beside: the copy goes beside that file, else in the recovery
    // folder; title names it in the offer.
    qn::Result<void> Write(const QString& workspace, bool beside, const QString& title,
                           const std::function<bool(CQNArch&)>& store);
    // Removes the copy and its entry, if any.
    void Discard();
    // Takes over a listed copy (a workspace opened from it): it is now this program's.
    void Adopt(const GTRecoveryEntry& entry);
    bool IsListed() const { return !m_entry.isEmpty(); }
    const QString& GetCopy() const { return m_copy; }

private:
    bool WriteEntry() const;

    QString m_entry;     // empty until first written or adopted
    QString m_copy;
    QString m_workspace;
    QString m_title;
};
