#include "exchange/MSProjectXmlImport.h"

#include "exchange/MSProjectTags.h"
#include "exchange/MSProjectXmlSerializer.h"
#include "exchange/NewXmlArch.h"
#include "kernel/QNKernel.h"
#include "kernel/QNText.h"
#include "model/GTProject.h"

#include <filesystem>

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

    CNewXmlArch archive;
    // Armed before Open so that a file that does not open is logged beside it too.
    if (options.logFlag)
        archive.OpenLog(u"");
    archive.Open(path.c_str(), CNewXmlArch::kReading, options.logFlag);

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
    if (result.imported)
        result.skippedLinks = serializer.GetSkippedLinkCount();
    if (result.imported && serializer.GetProject())
        result.projectId = serializer.GetProject()->GetID();
    return result;
}
