#pragma once
// The XML archive: one XML file, written element by element or read through the parser.
//
// Writing (Open with mode 0): a start tag, attributes, a value, an end tag, each preceded by
// the current indent (one TAB per open element) when the previous write ended a line. A
// container element is WriteStartTag, CloseStartTag, WriteNewLine, its children, WriteEndTag;
// a value element is WriteElement. Text is UTF-8; values are escaped here (& < > " '),
// attributes are quoted with "'". Numbers are written without the locale. The bytes go to a
// temporary file beside the target, which replaces the target when Close finds every write
// succeeded (a failed export never leaves half a file over the old one).
//
// Reading (Open with mode 1, SetHandler, Parse): the file is fed to libxml2's push parser in
// 64 KiB chunks. Each element that the tag table knows is pushed on a stack; an element under
// a parent that its tag does not allow is skipped with all it contains, and so is an element
// the table does not know (its text and children never reach an element around it). Each
// element's text, CDATA and attributes go to its tag's value cell; its start and end
// handlers run. The parse stops at the first error.
//
// Errors: a code 0-13 (ErrCode) with a fixed message. SetError logs the message: it is
// appended to the error text and, when a log is armed (OpenLog, or Open with the log flag),
// written to an error log beside the file: "<folder>/<name without extension>.xlog". The log
// file is made on the first error only; it never replaces a file that is not an earlier log
// of ours, never goes through a symbolic link, and is never made for a relative path (a
// caller that opens a relative name resolves it first). A parse error's text names the
// parser's line, column and reason after its fixed message.
//
// Lifetime: one archive per export or import, on one thread. The tag table is borrowed from
// SetHandler to the end of Parse.

#include "exchange/SAXInterface.h"
#include "kernel/QNResult.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <string_view>
#include <vector>

class CQNArch;
class CQNFile;
class CQNFileSaver;
class CNewParamCell;
class CTagItem;
class CTagTable;
class CXMLParserInterface;
class IQNProgress;
struct _xmlParserCtxt;

class CNewXmlArch : public CSAXInterface {
public:
    enum ErrCode : int {
        kErrNone = 0,
        kErrTerminated = 1,
        kErrCreateObject = 2,
        kErrAllocate = 3,
        kErrLoadLibrary = 4,
        kErrInitialization = 5,
        kErrOpenFile = 6,
        kErrCommand = 7,
        kErrParsing = 8,
        kErrTypeMismatch = 9,
        kErrDuplicate = 10,
        kErrMisplaced = 11,
        kErrRequiredAttribute = 12,
        kErrUnknown = 13,
    };
    // The fixed message of a code; empty for 0, that of 13 outside 0-13.
    static const char16_t* GetErrorMessage(int code);

    enum Mode : int { kClosed = -1, kWriting = 0, kReading = 1 };

    struct Colour {
        uint8_t red = 0;
        uint8_t green = 0;
        uint8_t blue = 0;
    };

    // Over the shared parser binding (loaded on the first Parse; writing never needs it).
    CNewXmlArch();
    // Over a given binding, borrowed.
    explicit CNewXmlArch(CXMLParserInterface& parser);
    ~CNewXmlArch() override;

    // --- archive ---
    // Closes everything (file, log) and empties every field.
    bool Reset();
    // Closes an open archive first. Writing: the declaration line is written. Failure: error
    // 6 (not logged) and false. With logFlag the error log is armed (see OpenLog).
    bool Open(const char16_t* name, int mode, bool logFlag);
    // Frees the parser, drops the handler and closes the file. Writing: the buffered bytes
    // are written and the file replaces its target; a failed write sets error 13. The file
    // name, mode and error code stay.
    void Close();
    bool IsOpen() const;
    bool IsReading() const { return m_mode == kReading; }
    bool IsWriting() const { return m_mode == kWriting; }
    // The name given to Open.
    const char16_t* GetFileName() const { return m_fileName.c_str(); }

    // --- errors and the log ---
    // Arms the error log, named after name (or, when empty, after the archive's file). The
    // file is made on the first logged error. Answers true.
    bool OpenLog(const char16_t* name);
    // Closes the log file; later errors are not logged until the log is armed again.
    void CloseLog();
    // The log file written since it was last armed; empty when none was made.
    const std::u16string& GetLogPath() const { return m_logPath; }
    // Where the log goes when it cannot be made beside the file (a folder the user may not
    // write into): an absolute folder, made when missing; empty for nowhere else.
    void SetLogFallbackFolder(std::u16string folder) { m_logFallbackFolder = std::move(folder); }

    int GetError() const { return m_error; }
    // Why the written file could not be made or put in place (the file and the system's
    // reason); code 0 when it was, or when the archive was not writing.
    const qn::Error& GetSaveError() const { return m_saveError; }
    const char16_t* GetErrorText() const { return m_errorText.c_str(); }
    const char16_t* GetWarningText() const { return m_warningText.c_str(); }
    // Appends "Error: <text>" (with "[Line n]" when a locator gives a line) to the error text
    // and the log; the code becomes 13. Nothing for a null text.
    int LogError(const char16_t* text);
    // 0 clears the code without logging; any other code (outside 0-13: 13) logs its message
    // and becomes the code. Answers the code.
    int SetError(int code);
    // Writes "Notice: <text>" to the armed log only: something the reader should know that
    // refuses nothing (the code and the error text stay).
    void LogNotice(const char16_t* text);
    // Warnings are not kept.
    void LogWarning(const char16_t* text);
    void SetWarning(int code);
    // printf-style; nothing while skipping or for a null format.
    void ReportWarning(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void ReportError(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Error code 1 (not logged); the parse stops.
    void Terminate();

    // --- reading ---
    // Only while reading: keeps the table and gives it this archive.
    bool SetHandler(CTagTable* table);
    // Told the bytes parsed so far as the parse goes (not owned; null for none).
    void SetProgress(IQNProgress* progress) { m_progress = progress; }
    IQNProgress* GetProgress() const { return m_progress; }
    // Answers the error code (0 when the whole file was parsed).
    int Parse();
    // Asks the parse to stop once the current event returns.
    void StopParser();
    bool IsParsing() const { return m_context != nullptr; }
    bool IsHandlerReady() const;
    // The tags on the stack of open known elements.
    int GetDepth() const { return static_cast<int>(m_tagStack.size()); }
    // No skip running: false. A null name: whether one runs. Else whether name is the element
    // that started the skip.
    bool IsSkipping(const char16_t* name) const;
    // Skips the named open element (the innermost of that name) with all it contains; false
    // when it is not open, or when a skip of an element around it runs already.
    bool StartSkipping(const char16_t* name);
    // While parsing: the value cell of the element (null when unknown or never started).
    CNewParamCell* GetValueCell(const char16_t* name);
    // While parsing: deletes the element's value cell and skips the element.
    bool DropElement(const char16_t* name);
    void SetDocumentLocator(const void* locator) { m_locator = locator; }
    const char16_t* GetPublicId() const { return nullptr; }
    const char16_t* GetSystemId() const { return nullptr; }
    // -1 without a locator or outside a parse.
    int GetLineNumber() const;
    int GetColumnNumber() const { return -1; }

    // --- writing ---
    // When the previous write ended a line: count TABs (at most 256), else "".
    const char* GetIndent(unsigned count);
    const char* GetCurrentIndent() { return GetIndent(static_cast<unsigned>(m_depth)); }
    void WriteRaw(const char* text);
    void WriteNewLine();

    void WriteStartTag(const char16_t* name);
    void CloseStartTag();
    // ">" and the start of a CDATA section.
    void OpenCdata();
    // "/>" and a line end; closes the element.
    void CloseEmptyTag();
    void WriteEndTag(const char16_t* name);
    // Ends the CDATA section and the element.
    void WriteCdataEndTag(const char16_t* name);
    // Inside a CDATA section: carriage returns dropped, "]]>" split, nothing escaped.
    void WriteCdataText(const char16_t* text);
    void WriteCdataElement(const char16_t* name, const char16_t* text);

    // A value's text (at the current indent); null texts and empty blocks write nothing.
    void WriteValue(const std::u16string& value);
    void WriteValue(const char16_t* value);
    void WriteValue(const char* value); // narrow text: UTF-8
    void WriteValue(Colour value);      // "RGB(r,g,b)"
    void WriteValue(double value);      // six decimals; not finite: 0.000000
    void WriteValue(float value);       // six decimals
    void WriteValue(long value);
    void WriteValue(short value);
    void WriteValue(int value);
    void WriteValue(char value);
    void WriteValue(bool value);                       // "TRUE" or "FALSE"
    void WriteValue(const uint8_t* data, int length);  // Base64

    // " name='value'"; nothing for a null name (or a null text or block).
    void WriteAttribute(const char16_t* name, const std::u16string& value);
    void WriteAttribute(const char16_t* name, const char16_t* value);
    void WriteAttribute(const char16_t* name, const char* value);
    void WriteAttribute(const char16_t* name, Colour value);
    void WriteAttribute(const char16_t* name, double value);
    void WriteAttribute(const char16_t* name, float value);
    void WriteAttribute(const char16_t* name, long value);
    void WriteAttribute(const char16_t* name, short value);
    void WriteAttribute(const char16_t* name, int value);
    void WriteAttribute(const char16_t* name, char value);
    void WriteAttribute(const char16_t* name, bool value);
    void WriteAttribute(const char16_t* name, const uint8_t* data, int length);

    // Start tag, value, end tag; nothing for a null name.
    void WriteElement(const char16_t* name, const std::u16string& value);
    void WriteElement(const char16_t* name, const char16_t* value);
    void WriteElement(const char16_t* name, const char* value);
    void WriteElement(const char16_t* name, Colour value);
    void WriteElement(const char16_t* name, double value);
    void WriteElement(const char16_t* name, float value);
    void WriteElement(const char16_t* name, long value);
    void WriteElement(const char16_t* name, short value);
    void WriteElement(const char16_t* name, int value);
    void WriteElement(const char16_t* name, char value);
    void WriteElement(const char16_t* name, bool value);
    void WriteElement(const char16_t* name, const uint8_t* data, int length);

    // --- parser events ---
    void OnEndDocument() override;
    void OnStartElement(const char* name, const char** attributes) override;
    void OnEndElement(const char* name) override;
    void OnCharacters(const char* text, int length) override;
    void OnCdataBlock(const char* text, int length) override;
    void OnCallbackException(std::exception_ptr exception) override;
    void OnError(const char* message) override;
    void OnFatalError(const char* message) override;

    // The elements the parse passed over since the last call, as "Parent/Name" with counts:
    // names the table does not know (with all they hold) and known names under a parent they
    // do not belong to. What a reader reports as left out of the file.
    std::map<std::string, long long> TakeSkippedElements() { return std::exchange(m_skippedElements, {}); }
    // Asked once for each element the table does not know, at its end, with its "Parent/Name",
    // its text (when it holds no element of its own; at most kUnusedTextBytes) and whether it
    // holds elements: true when the reader loses nothing by passing it over (a value it
    // computes itself, or a setting at its default), and the element is then not counted.
    using UnusedElementFilter = std::function<bool(std::string_view key, std::string_view text, bool hasChildren)>;
    void SetUnusedElementFilter(UnusedElementFilter filter) { m_unusedFilter = std::move(filter); }
    static constexpr size_t kUnusedTextBytes = 256;

    // The name of the document's outermost element as the last parse met it; empty before.
    const std::string& GetRootName() const { return m_rootName; }
    // Its default namespace (the xmlns attribute); empty when it declares none.
    const std::string& GetRootNamespace() const { return m_rootNamespace; }

private:
    // Error 8, its text followed by the parser's line, column and reason.
    void SetParsingError();
    enum class ValueForm { Text, Attribute };
    template <typename T>
    void PutValue(const T& value, ValueForm form);
    template <typename T>
    void PutAttribute(const char16_t* name, const T& value);
    template <typename T>
    void PutElement(const char16_t* name, const T& value);
    void PutBlock(const uint8_t* data, int length);

    bool CanWrite() const { return m_stream != nullptr && m_mode == kWriting; }
    void Put(std::string_view bytes);
    void PutName(const char16_t* name);
    void FlushOutput();
    void CloseDepth();

    // The log file's path for the armed name; empty when none may be made.
    std::u16string ResolveLogPath() const;
    void WriteLogLine(const std::string& line);
    int TopIndexOf(std::u16string_view name) const;
    void NoteSkippedElement();
    std::string_view UnknownKey(); // "Parent/Name" of the innermost open element
    bool Stopping() const { return m_stopRequested || m_pendingFailure != 0; }

    CXMLParserInterface& m_parser;

    int m_mode = kClosed;
    std::u16string m_fileName;
    std::unique_ptr<CQNFileSaver> m_saver; // writing: the temporary file beside the target
    std::unique_ptr<CQNFile> m_file;       // reading, or writing where no saver could be made
    std::unique_ptr<CQNArch> m_stream;
    std::string m_output;                  // written bytes not yet handed to the stream
    bool m_writeFailed = false;

    int m_error = kErrNone;
    std::u16string m_errorText;
    qn::Error m_saveError{0, {}};
    std::u16string m_warningText;

    bool m_logFlag = false;
    bool m_logArmed = false;
    bool m_logRefused = false; // no log may be made for the armed name
    std::u16string m_logName;
    std::u16string m_logPath;
    std::u16string m_logFallbackFolder;
    int m_logFd = -1;

    int m_depth = 0;
    bool m_lineStart = false;
    int m_cdataBrackets = 0;

    CTagTable* m_handler = nullptr;
    IQNProgress* m_progress = nullptr;
    _xmlParserCtxt* m_context = nullptr;
    const void* m_locator = nullptr;
    std::vector<CTagItem*> m_tagStack;
    std::u16string m_skipName;
    int m_skipIndex = -1;
    bool m_stopRequested = false;
    int m_pendingFailure = kErrNone;
    int m_unknownDepth = 0; // open elements inside an unknown one, itself included
    std::map<std::string, long long> m_skippedElements;
    std::string m_skippedKey; // NoteSkippedElement's key, kept for its buffer
    // The unknown element open at the outermost level of a skip: counted at its end.
    UnusedElementFilter m_unusedFilter;
    std::string m_unknownKey;
    std::string m_unknownText;
    bool m_unknownHasChildren = false;
    bool m_unknownCounted = false;
    std::string m_rootName;
    std::vector<std::string> m_openNames; // every open element, known or not: errors name the innermost
    bool m_terminating = false;           // the parser is given the end of the input
    std::string m_rootNamespace;
    std::string m_parserMessage;
    int m_parserLine = -1;
    int m_parserColumn = -1;
    std::u16string m_scratch;
    std::u16string m_wideName; // the element being opened or closed, for its delegate
};
