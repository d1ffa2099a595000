#include "exchange/MSProjectXmlImport.h"

#include "exchange/MSProjectTags.h"
#include "exchange/MSProjectXmlSerializer.h"
#include "exchange/NewXmlArch.h"
#include "kernel/QNKernel.h"
#include "kernel/QNText.h"
#include "model/GTProject.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// Whether the file's first bytes can open an XML document: a byte-order mark, or blanks and
// then "<", and no NUL outside UTF-16. Binary data would otherwise reach the parser and come
// back as "Document is empty".
bool LooksLikeXml(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    char head[512];
    in.read(head, sizeof head);
    const std::string_view bytes(head, static_cast<size_t>(in.gcount()));
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF") || bytes.starts_with(std::string_view("<\0", 2)) ||
        bytes.starts_with(std::string_view("\0<", 2)))
        return true;
    if (bytes.find('\0') != std::string_view::npos)
        return false;
    size_t at = bytes.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    while (at < bytes.size() && (bytes[at] == ' ' || bytes[at] == '\t' || bytes[at] == '\r' || bytes[at] == '\n'))
        ++at;
    return at < bytes.size() && bytes[at] == '<';
}

} // namespace

std::u16string DefaultImportLogFolder()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && state[0] == '/')
        return qn::Utf8ToUtf16(std::string(state) + "/vantrel-project");
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return qn::Utf8ToUtf16(std::string(home) + "/.local/state/vantrel-project");
    return {};
}

MSProjectXmlImportResult ImportMSProjectXmlFile(const std::u16string& fileName, CQNKernel* kernel,
                                                INBFormatManager* formatManager,
                                                const MSProjectXmlImportOptions& options)
{
    MSProjectXmlImportResult result;
    if (!kernel || fileName.empty() || kernel->GetUpdateCount() != 0)
        return result;

    // The log goes beside the file, so a name relative to the working folder is made whole.
    std::u16string path = fileName;
    if (path.front() != u'/') {
        std::error_code failed;
        const std::filesystem::path absolute = std::filesystem::absolute(qn::Utf16ToUtf8(path), failed);
        if (!failed)
            path = qn::Utf8ToUtf16(absolute.lexically_normal().string());
    }

    // Checked first, so that the user reads what the file is, not what the parser made of it.
    std::error_code error;
    const std::filesystem::path file(qn::Utf16ToUtf8(path));
    if (!std::filesystem::exists(file, error)) {
        result.error = CNewXmlArch::kErrOpenFile;
        result.reason = u"The file does not exist.";
        return result;
    }
    if (!std::filesystem::is_regular_file(file, error) || !LooksLikeXml(file)) {
        result.error = CNewXmlArch::kErrParsing;
        result.reason = u"The file is not XML.";
        return result;
    }

    CNewXmlArch archive;
    // Armed before Open so that a file that does not open is logged beside it too.
    if (options.logFlag)
        archive.OpenLog(u"");
    archive.SetLogFallbackFolder(options.logFallbackFolder.empty() ? DefaultImportLogFolder()
                                                                   : options.logFallbackFolder);
    archive.Open(path.c_str(), CNewXmlArch::kReading, options.logFlag);
    archive.SetProgress(options.progress);

    CMSProjectXmlSerializer serializer;
    CMSProjectTags tags(nullptr, nullptr);
    bool imported = false;
    if (tags.RegisterTags()) {
        if (!archive.IsOpen())
            archive.SetError(CNewXmlArch::kErrOpenFile);
        else
            imported = serializer.Import(archive, *kernel, formatManager, tags);
    }

    result.error = archive.GetError();
    result.errorText = archive.GetErrorText();
    if (options.logFlag)
        archive.CloseLog();
    result.logPath = archive.GetLogPath();
    archive.Close();

    result.imported = imported && result.error == CNewXmlArch::kErrNone;
    if (result.imported) {
        result.skippedLinks = serializer.GetSkippedLinkCount();
        result.leftOutKinds = serializer.GetLeftOutKindCount();
        result.leftOutElements = serializer.GetLeftOutElementCount();
        result.unreadValues = serializer.GetUnreadValueCount();
    } else {
        result.reason = result.errorText;
    }
    if (result.imported && serializer.GetProject())
        result.projectId = serializer.GetProject()->GetID();
    return result;
}
