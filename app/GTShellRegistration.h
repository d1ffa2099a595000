#pragma once
// The file types of the desktop: a per-user .desktop entry that opens "*.vnp" and "*.gtr" files
// with this program, and a shared-mime-info package naming the two types. Both live under the
// user's data folder; nothing machine-wide is written. Only the register command writes them
// and only the unregister command removes them.

#include <QString>

// dataHome: the user's data folder ($XDG_DATA_HOME, else ~/.local/share).
QString ShellDataHome();
QString ShellDesktopFile(const QString& dataHome);
QString ShellMimeFile(const QString& dataHome);

bool RegisterShellFileTypes(const QString& dataHome, const QString& executable);
// True when neither file is left.
bool UnregisterShellFileTypes(const QString& dataHome);
