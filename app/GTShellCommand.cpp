/*
 * Turns the two forms of a start request, an argument list and a bracketed command text, into the
 * same GTShellCommand. The argument list is read leniently, switch by switch, while the text must
 * match its pattern completely or the result stays Invalid. MakeOpenCommandText produces the text
 * form that ParseShellCommandText reads back as Open. IsSupportedDocumentPath is a separate test
 * of a path's suffix and file type, which neither parser calls.
 */
#include "app/GTShellCommand.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <filesystem>

namespace {

// The whole rest of the argument must equal a name, ignoring case. So "/P" is the switch "p",
// while "/print.vnp" is none and can still be a file path.
bool IsSwitch(const QString& argument, std::initializer_list<const char*> names)
{
    if (argument.size() < 2 || (argument[0] != u'/' && argument[0] != u'-'))
        return false;
    const QString name = argument.mid(1);
    for (const char* n : names)
        if (name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

GTShellCommand ParseCommandLine(const QStringList& arguments)
{
    GTShellCommand command;
    // The index also moves inside the loop, as switches consume the values after them. The bounds
    // tests keep those reads inside the list: "-pt" at index 0 needs at least five arguments, and
    // leaves the index at 4.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (IsSwitch(argument, {"dde"})) {
            command.kind = GTShellCommand::Dde;
        } else if (IsSwitch(argument, {"p"}) && i + 1 < arguments.size()) {
            command.kind = GTShellCommand::Print;
            command.file = arguments[++i];
        } else if (IsSwitch(argument, {"pt"}) && i + 4 < arguments.size()) {
            command.kind = GTShellCommand::PrintTo;
            command.file = arguments[++i];
            command.printer = arguments[++i];
            command.driver = arguments[++i];
            command.port = arguments[++i];
        } else if (IsSwitch(argument, {"register", "regserver"})) {
            command.kind = GTShellCommand::Register;
        } else if (IsSwitch(argument, {"unregister", "unregserver"})) {
            command.kind = GTShellCommand::Unregister;
        } else if (IsSwitch(argument, {"embedding", "automation"})) {
            command.kind = GTShellCommand::Embedding;
            command.showSplash = false;
        } else if (command.file.isEmpty() && command.kind == GTShellCommand::New) {
            // Taken only while the kind is still New, so the first plain argument is opened and
            // later ones are ignored.
            command.kind = GTShellCommand::Open;
            command.file = argument;
        }
    }
    return command;
}

GTShellCommand ParseShellCommandText(const QString& text)
{
    GTShellCommand command;
    // Stays Invalid through every early return; a kind is set only once verb and argument count
    // agree.
    command.kind = GTShellCommand::Invalid;
    if (text.size() >= kMaxShellCommandLength)
        return command;
    // The greedy middle group runs to the last ")]", so parentheses in a path survive: [open("a
    // (1).vnp")] yields "a (1).vnp" with its quotes.
    static const QRegularExpression pattern(
        QStringLiteral(R"re(^\s*\[(open|print|printto)\((.*)\)\]\s*$)re"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return command;
    // The arguments are quoted texts separated by commas; a path holds no double quote.
    static const QRegularExpression argumentPattern(QStringLiteral(R"re(\s*"([^"]*)"\s*(,|$))re"));
    QStringList arguments;
    const QString list = match.captured(2);
    qsizetype at = 0;
    while (at < list.size()) {
        // Anchoring makes each argument start exactly where the last ended; otherwise the search
        // would skip over stray text between them. Each match consumes at least its two quotes, so
        // the loop ends.
        const QRegularExpressionMatch argument = argumentPattern.match(list, at, QRegularExpression::NormalMatch,
                                                                       QRegularExpression::AnchorAtOffsetMatchOption);
        if (!argument.hasMatch())
            return command;
        arguments << argument.captured(1);
        at = argument.capturedEnd();
    }
    const QString verb = match.captured(1).toLower();
    if (verb == u"open" && arguments.size() == 1) {
        command.kind = GTShellCommand::Open;
    } else if (verb == u"print" && arguments.size() == 1) {
        command.kind = GTShellCommand::Print;
    } else if (verb == u"printto" && arguments.size() == 4) {
        command.kind = GTShellCommand::PrintTo;
        command.printer = arguments[1];
        command.driver = arguments[2];
        command.port = arguments[3];
    } else {
        return command;
    }
    command.file = arguments[0];
    return command;
}

QString MakeOpenCommandText(const QString& path)
{
    // The path is not escaped, so it must hold no double quote.
    return QStringLiteral("[open(\"%1\")]").arg(path);
}

bool IsSupportedDocumentPath(const QString& path)
{
    // A zero character would end the path early in the system call, which would then test a
    // different name than the one given.
    if (path.isEmpty() || path.contains(QChar(0)))
        return false;
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != u"vnp" && suffix != u"gtr" && suffix != u"txt" && suffix != u"xml")
        return false;
    // With an error code the test returns false for a path it cannot examine, instead of throwing.
    std::error_code error;
    // is_regular_file follows links and is false for a FIFO, a socket, a device or a folder.
    return std::filesystem::is_regular_file(std::filesystem::path(path.toStdString()), error);
}
