/*
 * Opens and closes the XML file and keeps the error state and the error log. An export goes
 * through a stream over a temporary file that Close commits only if every write succeeded; an
 * import reads through a stream over the file itself. Error messages pass through LogError, which
 * extends the error text, writes to an armed log and asks a running parse to stop. Arming a log
 * creates nothing: WriteLogLine makes the file when the first line is due. Close has to run before
 * CloseLog, because a failed commit is itself logged.
 */
#include "exchange/NewXmlArch.h"

#include "exchange/TagTable.h"
#include "exchange/XMLParserInterface.h"
#include "kernel/QNArch.h"
#include "kernel/QNFile.h"
#include "kernel/QNFileSaver.h"
#include "kernel/QNText.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Indexed directly by ErrCode, so the order and the count of 14 entries must follow the enum. The
// split literals are joined by the compiler and count as one entry each.
constexpr const char16_t* kMessages[] = {
    u"",
    u"The parser is terminated.",
    u"Can't create object.",
    u"Can't allocate memory block.",
    u"Can't load parser's library.",
    u"Initialization error.",
    u"Can't open file.",
    u"Can't process command.",
    u"Parsing error occures.",
    u"Type mismatch.",
    u"This file contains a duplicate of an element that can exist only once. Vantrel has ignored "
    u"the duplicate element.",
    u"This file contains an element that exists not on it's place. Vantrel has ignored the "
    u"missplaced element.",
    u"Required attribute is missing",
    u"An unknown error occures.",
};

// A logged line holds at most this many UTF-16 units, its line end included.
constexpr size_t kMaxLogLine = 1024;

// Builds one line from the kind, the line number if it is at least 1, the text and the line end;
// only the text is ever shortened.
std::u16string FormatLogLine(int line, const char16_t* text, std::u16string_view lineEnd,
                             const char16_t* kind = u"Error")
{
    std::u16string head = kind;
    if (line >= 1)
        head += u" [Line " + qn::AsciiToUtf16(std::to_string(line)) + u"]";
    head += u": ";
    std::u16string_view body(text);
    const size_t room = kMaxLogLine - head.size() - lineEnd.size();
    if (body.size() > room) {
        body = body.substr(0, room);
        if (!body.empty() && body.back() >= 0xD800 && body.back() <= 0xDBFF)
            body.remove_suffix(1); // never leave half a surrogate pair
    }
    return head.append(body).append(lineEnd);
}

std::string FormatVarargs(const char* format, va_list args)
{
    // The first vsnprintf only measures and uses up its argument list, so it works on a copy and
    // args stays fresh for the second call.
    va_list measure;
    va_copy(measure, args);
    const int needed = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (needed <= 0)
        return {};
    // One byte more than needed, for the terminating null that vsnprintf writes; the resize below
    // drops it again.
    std::string text(static_cast<size_t>(needed) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<size_t>(needed));
    return text;
}

// An earlier log of ours: a regular file (not a link) of this user that starts as our lines do.
bool IsEarlierLog(const std::string& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    char head[5] = {};
    const ssize_t n = ::read(fd, head, sizeof head);
    ::close(fd);
    // Five bytes are enough to tell both kinds of line, "Error" and "Notice" cut to "Notic". A
    // shorter file, an empty one included, does not count as a log and is left alone.
    const std::string_view start(head, sizeof head);
    return n == static_cast<ssize_t>(sizeof head) && (start == "Error" || start == "Notic");
}

// Makes a new log file; never follows a link, never opens an existing file.
int CreateLogFile(const std::string& path)
{
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    // O_EXCL makes the open fail with EEXIST when anything has this name, and only that failure
    // leads to the check for an earlier log. The result is -1 when no file was made.
    int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0 && errno == EEXIST && IsEarlierLog(path)) {
        // Replace the log of an earlier run; the new file is made afresh (O_EXCL), so a link
        // put in its place meanwhile is refused.
        if (::unlink(path.c_str()) == 0)
            fd = ::open(path.c_str(), flags, 0666);
    }
    return fd;
}

} // namespace

const char16_t* CNewXmlArch::GetErrorMessage(int code)
{
    if (code < 0 || code > kErrUnknown)
        code = kErrUnknown;
    return kMessages[code];
}

CNewXmlArch::CNewXmlArch() : CNewXmlArch(CXMLParserInterface::Shared()) {}

CNewXmlArch::CNewXmlArch(CXMLParserInterface& parser) : m_parser(parser) { Reset(); }

CNewXmlArch::~CNewXmlArch()
{
    // Close comes first, while the log is still armed, so that a failed commit can be written to
    // it.
    Close();
    CloseLog();
}

bool CNewXmlArch::Reset()
{
    // Runs before the fields are cleared: Close looks at m_mode to decide whether there is an
    // export to commit.
    Close();
    CloseLog();
    m_handler = nullptr;
    m_locator = nullptr;
    m_depth = 0;
    m_lineStart = false;
    m_cdataBrackets = 0;
    m_error = kErrNone;
    m_logFlag = false;
    m_logArmed = false;
    m_logRefused = false;
    m_logName.clear();
    m_logPath.clear();
    m_mode = kClosed;
    m_errorText.clear();
    m_warningText.clear();
    m_fileName.clear();
    m_writeFailed = false;
    return true;
}

bool CNewXmlArch::Open(const char16_t* name, int mode, bool logFlag)
{
    if (IsOpen() || m_context)
        Close();
    m_fileName = name ? name : u"";
    m_mode = mode;
    m_writeFailed = false;
    m_saveError = qn::Error{0, {}};
    m_output.clear();
    // An empty name, or a mode that is neither reading nor writing, leaves m_stream null and ends
    // in error 6 below.
    if (!m_fileName.empty()) {
        if (mode == kReading) {
            m_file = CreateQNFile(m_fileName.c_str(), kQNFileRead | kQNFileBinary);
            if (m_file->IsOpen())
                m_stream = std::make_unique<CQNArch>(*m_file, true);
        } else if (mode == kWriting) {
            // Never written in place: where no new file can be made beside the target, the
            // export is refused and the old file stays whole.
            m_saver = std::make_unique<CQNFileSaver>(m_fileName);
            if (m_saver->IsOpen())
                m_stream = std::make_unique<CQNArch>(m_saver->GetFile(), false);
            else
                m_saveError = m_saver->GetOpenError();
        }
    }
    if (!m_stream) {
        m_saver.reset();
        m_file.reset();
        // Set directly, since SetError would also log the message.
        m_error = kErrOpenFile;
    } else if (mode == kWriting) {
        WriteRaw("<?xml version='1.0' encoding='utf-8'?>\n");
    }
    m_logFlag = logFlag;
    // A log armed before with a name of its own keeps it; one already written belongs to the
    // previous file.
    if (logFlag && IsOpen() && (!m_logArmed || m_logFd >= 0))
        OpenLog(u"");
    return IsOpen();
}

bool CNewXmlArch::IsOpen() const { return m_stream && m_stream->IsOpen(); }

void CNewXmlArch::Close()
{
    if (m_context) {
        m_parser.FreeParser(m_context);
        m_context = nullptr;
    }
    m_handler = nullptr;
    m_tagStack.clear();
    m_skipName.clear();
    m_skipIndex = -1;
    m_unknownDepth = 0;
    m_openNames.clear();
    m_stopRequested = false;
    m_pendingFailure = kErrNone;

    if (m_stream && m_mode == kWriting) {
        // The buffer goes out before the test below, so that a failure in this last write also
        // prevents the commit.
        FlushOutput();
        // Nothing replaces the target unless every byte was written.
        if (m_writeFailed || m_stream->IsFailed())
            m_saveError = m_saver->WriteError(*m_stream);
        else if (qn::Result<void> committed = m_saver->Commit(m_stream.get()); !committed.ok())
            m_saveError = committed.error();
        // Open set the code to 0, so any other value comes from the write or the commit just
        // above.
        const bool written = m_saveError.code == 0;
        m_stream.reset();
        if (!written)
            SetError(kErrUnknown);
    }
    // The stream was built over a file that m_saver or m_file owns, so it must go before them.
    m_stream.reset();
    m_saver.reset(); // removes the temporary file unless it was committed
    m_file.reset();
    m_output.clear();
    m_depth = 0;
    m_lineStart = false;
}

bool CNewXmlArch::SetHandler(CTagTable* table)
{
    // Tests the mode, not the stream: the mode outlives Close and a failed Open.
    if (!IsReading())
        return false;
    m_handler = table;
    if (table)
        table->SetArchive(this);
    return true;
}

bool CNewXmlArch::IsHandlerReady() const { return m_handler && m_handler->IsReady(); }

// --- errors ---

int CNewXmlArch::SetError(int code)
{
    if (code < 0 || code > kErrUnknown)
        code = kErrUnknown;
    if (code == kErrNone) {
        m_error = kErrNone;
        return code;
    }
    LogError(GetErrorMessage(code));
    // Must follow LogError, which leaves the code at 13; set earlier, the specific code would be
    // lost.
    m_error = code;
    return code;
}

int CNewXmlArch::LogError(const char16_t* text)
{
    // A null text changes nothing and does not stop the parse.
    if (!text)
        return m_error;
    const int line = GetLineNumber();
    m_errorText += FormatLogLine(line, text, u"\r\n");
    // Once a log was refused, later lines do not try again until OpenLog arms it anew. The log
    // line ends in "\n", the error text in "\r\n".
    if (m_logArmed && !m_logRefused)
        WriteLogLine(qn::Utf16ToUtf8(FormatLogLine(line, text, u"\n")));
    m_error = kErrUnknown;
    // The parse ends at the first error.
    if (m_context)
        m_stopRequested = true;
    return m_error;
}

void CNewXmlArch::LogNotice(const char16_t* text)
{
    // Line -1 keeps the "[Line n]" part out of a notice.
    if (text && m_logArmed && !m_logRefused)
        WriteLogLine(qn::Utf16ToUtf8(FormatLogLine(-1, text, u"\n", u"Notice")));
}

void CNewXmlArch::LogWarning(const char16_t*) {}

void CNewXmlArch::SetWarning(int code)
{
    // Unlike SetError, a code outside 1-13 is ignored rather than turned into 13.
    if (code >= 1 && code <= kErrUnknown)
        LogWarning(GetErrorMessage(code));
}

void CNewXmlArch::ReportWarning(const char* format, ...)
{
    if (!format || IsSkipping(nullptr))
        return;
    va_list args;
    va_start(args, format);
    const std::string text = FormatVarargs(format, args);
    va_end(args);
    LogWarning(qn::Utf8ToUtf16(text).c_str());
}

void CNewXmlArch::ReportError(const char* format, ...)
{
    // With a null name IsSkipping tells whether any skip runs, so nothing is reported about
    // content that is being passed over.
    if (!format || IsSkipping(nullptr))
        return;
    va_list args;
    va_start(args, format);
    const std::string text = FormatVarargs(format, args);
    va_end(args);
    LogError(qn::Utf8ToUtf16(text).c_str());
}

void CNewXmlArch::Terminate()
{
    // Set directly, so that ending the parse adds nothing to the error text or the log.
    m_error = kErrTerminated;
    LogWarning(GetErrorMessage(kErrTerminated));
    if (m_context)
        m_stopRequested = true;
}

// --- the log ---

bool CNewXmlArch::OpenLog(const char16_t* name)
{
    // CloseLog also disarms, so it has to come before the arming below.
    CloseLog();
    m_logArmed = true;
    m_logRefused = false;
    m_logName = name ? name : u"";
    m_logPath.clear();
    return true;
}

void CNewXmlArch::CloseLog()
{
    if (m_logFd >= 0) {
        ::close(m_logFd);
        m_logFd = -1;
    }
    // m_logPath stays, so the path of the log can still be asked for after it is closed; OpenLog
    // empties it.
    m_logArmed = false;
}

std::u16string CNewXmlArch::ResolveLogPath() const
{
    const std::u16string& base = m_logName.empty() ? m_fileName : m_logName;
    // Beside a file named by an absolute path only: never in the working folder.
    if (base.empty() || base.front() != u'/')
        return {};
    const size_t slash = base.rfind(u'/');
    std::u16string name = base.substr(slash + 1);
    if (name.empty() || name == u"." || name == u"..")
        return {};
    // Only the last extension goes: "/data/plan.v2.xml" gives "/data/plan.v2.xlog". A dot in first
    // place is part of the name, so ".plan" gives ".plan.xlog".
    const size_t dot = name.rfind(u'.');
    if (dot != std::u16string::npos && dot > 0)
        name.resize(dot);
    return base.substr(0, slash + 1) + name + u".xlog";
}

void CNewXmlArch::WriteLogLine(const std::string& line)
{
    if (m_logFd < 0) {
        std::u16string path = ResolveLogPath();
        if (!path.empty())
            m_logFd = CreateLogFile(qn::Utf16ToUtf8(path));
        const std::u16string& folder = m_logFallbackFolder;
        // The fallback needs a resolved path too, so a relative file name gets no log there
        // either.
        if (m_logFd < 0 && !path.empty() && !folder.empty() && folder.front() == u'/') {
            // The same name in the user's own folder, so that the log is still there to read.
            std::error_code made;
            // The error code is not looked at: if the folder could not be made, CreateLogFile
            // fails and the log is refused.
            std::filesystem::create_directories(std::filesystem::path(qn::Utf16ToUtf8(folder)), made);
            path = folder + (folder.back() == u'/' ? u"" : u"/") + path.substr(path.rfind(u'/') + 1);
            m_logFd = CreateLogFile(qn::Utf16ToUtf8(path));
        }
        if (m_logFd < 0) {
            m_logRefused = true;
            return;
        }
        m_logPath = path;
    }
    const char* p = line.data();
    size_t left = line.size();
    // write may take only part of the line, so the loop goes on from where it stopped and repeats
    // a call broken by a signal. On another failure the rest of the line is dropped, but the file
    // stays open for later lines.
    while (left > 0) {
        const ssize_t n = ::write(m_logFd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        p += n;
        left -= static_cast<size_t>(n);
    }
}
