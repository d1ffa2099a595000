// Arbitrary bytes as an MS Project XML file imported into a fresh workspace: no crash, no
// leak, no read outside a buffer, and a refused file leaves no project behind.
#include "controls/format/NBFormatManager.h"
#include "exchange/MSProjectXmlImport.h"
#include "kernel/QNKernel.h"
#include "kernel/QNStateUndoManager.h"
#include "kernel/QNText.h"
#include "model/GTClassID.h"
#include "model/GTModelKernel.h"
#include "model/GTProjectManager.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

std::string InputPath()
{
    const char* base = std::getenv("TMPDIR");
    return std::string(base && *base ? base : "/tmp") + "/msp_import_fuzz_" + std::to_string(::getpid()) + ".xml";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = InputPath();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    if (size > 0)
        std::fwrite(data, 1, size, f);
    std::fclose(f);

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
