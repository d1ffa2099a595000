#pragma once
// The command line and the shell's command texts ("[open(\"path\")]", "[print(\"path\")]",
// "[printto(\"path\",\"printer\",\"driver\",\"port\")]"), parsed into one record, and the rule
// for paths that come from outside: only an existing regular file with an extension the program
// opens (".vnp", ".gtr", ".txt", ".xml") is taken. Anything else is refused before it is
// opened: a FIFO would block the open, a folder or a device is no workspace.

#include <QString>
#include <QStringList>

struct GTShellCommand {
    enum Kind { New, Open, Print, PrintTo, Dde, Register, Unregister, Embedding, Invalid };
    Kind kind = New;
    QString file;
    QString printer, driver, port;
    bool showSplash = true;
};

// Switches: /dde, /p file, /pt file printer driver port, /register (/regserver),
// /unregister (/unregserver), /embedding, /automation; "-" works as "/". A plain argument
// names the file to open.
GTShellCommand ParseCommandLine(const QStringList& arguments);

// A command text of 520 characters or more is refused whole, as are unknown commands.
constexpr int kMaxShellCommandLength = 520;
GTShellCommand ParseShellCommandText(const QString& text);
// The command text for an open of path.
QString MakeOpenCommandText(const QString& path);

bool IsSupportedDocumentPath(const QString& path);
