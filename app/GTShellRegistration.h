#pragma once
// The file types of the desktop: a per-user .desktop entry that opens "*.vnp" and "*.gtr" files
// with this program, a shared-mime-info package naming the two types and the program's icon.
// They live under the user's data folder; nothing machine-wide is written (an install puts the
// same files under its share/ folder). Only the register command writes them
// and only the unregister command removes them.

#include <QString>

// dataHome: the user's data folder ($XDG_DATA_HOME, else ~/.local/share).
QString ShellDataHome();
QString ShellDesktopFile(const QString& dataHome);
QString ShellMimeFile(const QString& dataHome);
QString ShellIconFile(const QString& dataHome);

bool RegisterShellFileTypes(const QString& dataHome, const QString& executable);
// True when none of the files is left.
bool UnregisterShellFileTypes(const QString& dataHome);
