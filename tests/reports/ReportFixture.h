#pragma once
// A report store over a format manager with known settings, a per-test folder for the
// written files, and helpers that build small trees and read the files back.

#include "format/NBFormatManager.h"
#include "kernel/QNText.h"
#include "reports/NBROutput.h"
#include "reports/NBRRoot.h"
#include "reports/NBRTable.h"
#include "reports/NBRTableCell.h"
#include "reports/NBRTableRow.h"
#include "reports/NBRText.h"
#include "reports/NBReportStoreManager.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace qn::test {

// Records what a report asks the desktop to open.
class RecordingShellOpener final : public INBRShellOpener {
public:
    struct Call {
        std::filesystem::path path;
        ENBRShellVerb verb;
    };
    bool OpenFile(const std::filesystem::path& path, ENBRShellVerb verb) override
    {
        calls.push_back({path, verb});
        return accept;
    }
    std::vector<Call> calls;
    bool accept = true; // false: as a desktop with no program for the file
};

std::unique_ptr<INBFormatManager> MakeTestFormatManager();

inline std::string ReadFileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs a command through the shell; the exit code, -1 when it could not run.
int RunCommand(const std::string& command, std::string* output = nullptr);
bool HaveProgram(const std::string& path);
std::string ShellQuoted(const std::string& text);

// Converts a file with headless LibreOffice into outFolder ("pdf", "csv:..." filters),
// with a profile and HOME of its own under `work`. Runs are taken one at a time across test
// processes (parallel LibreOffice starts fail now and then under load), and a run that
// leaves no file is tried once more. The exit code; the program's output in *output.
int ConvertWithLibreOffice(const std::filesystem::path& file, const std::string& filter,
                           const std::filesystem::path& outFolder, const std::filesystem::path& work,
                           std::string* output = nullptr);

class ReportFixture : public ::testing::Test {
protected:
    ReportFixture() : m_formats(MakeTestFormatManager()), m_store(std::make_unique<CNBReportStoreManager>(m_formats.get())) {}

    INBRRoot& Root() { return *m_store->GetRoot(); }
    CNBReportStoreManager& Store() { return *m_store; }

    // A table in the root with rows x columns cells, each holding "r<row>c<column>".
    INBRTable& AddGrid(int rows, int columns)
    {
        INBRTable& table = *Root().AddTable();
        for (int r = 0; r < rows; ++r) {
            INBRTableRow* row = table.AddRow();
            for (int c = 0; c < columns; ++c)
                row->AddCell()->SetText(AsciiToUtf16("r" + std::to_string(r) + "c" + std::to_string(c)));
        }
        return table;
    }

    // Writes the store through the writer into the test folder under the base name.
    std::filesystem::path WriteWith(INBROutput& writer, const std::string& baseName, const std::u16string& extension)
    {
        const std::filesystem::path base = m_dir / baseName;
        writer.SetFileName(Utf8ToUtf16(base.string()));
        const Result<void> written = m_store->Write(writer);
        EXPECT_TRUE(written.ok()) << (written.ok() ? "" : written.error().message);
        return INBROutput::PathOf(writer.GetFileName(), extension);
    }

    TempDir m_dir;
    std::unique_ptr<INBFormatManager> m_formats;
    std::unique_ptr<CNBReportStoreManager> m_store;
};

} // namespace qn::test
