#pragma once
// The lock file of a workspace file: ".<name>.lock" beside the file its links lead to, holding
// the pid, host and program of the program that has it open (QLockFile's form).
//
// A lock whose program is gone on this host is stale for everyone who may write the folder,
// whoever made it: TakeOverStaleLock removes it (under the same flock that QLockFile takes, so
// a running program's lock is never removed), and the next tryLock makes a fresh one of ours.
// QLockFile alone would open the old file for writing first, which another user's lock refuses.

#include <QString>

// The lock file of the workspace file at path.
QString GTLockPathOf(const QString& path);

// Removes the lock file when its program no longer runs on this host; true when it went.
bool GTTakeOverStaleLock(const QString& lockPath);

// Whose the lock is, for the user: "process 412 on host bench, user ann, since 3 Mar 2026 at
// 09:12".
QString GTDescribeLockHolder(const QString& lockPath);
