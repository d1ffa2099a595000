// Arbitrary bytes as an MS Project XML file imported into a fresh workspace: no crash, no
// leak, no read outside a buffer, and a refused file leaves no project behind.
#include "format/NBFormatManager.h"
#include "exchange/MSProjectXmlImport.h"
#include "fuzz/FuzzInputFile.h"
#include "kernel/QNKernel.h"
#include "kernel/QNStateUndoManager.h"
#include "kernel/QNText.h"
#include "model/GTClassID.h"
#include "model/GTModelKernel.h"
#include "model/GTProjectManager.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = fuzz::ScratchPath("msp_import_fuzz_", ".xml");
    if (!fuzz::WriteInputFile(path, data, size))
        return 0;

    CQNStateUndoManager undo;
    std::unique_ptr<CQNKernel> kernel = CreateProjectKernel(&undo);
    CNBFormatManager format;
    MSProjectXmlImportOptions options;
    options.logFlag = false;
    const MSProjectXmlImportResult result = ImportMSProjectXmlFile(qn::Utf8ToUtf16(path), kernel.get(), &format, options);
    auto* projects =
        dynamic_cast<IGTProjectManager*>(kernel->GetObjectManager()->GetManagerObject(kGTClassProjectManager));
    if (!projects || (!result.imported && projects->GetProjectCount() != 0))
        std::abort();
    kernel.reset();
    std::remove(path.c_str());
    return 0;
}
