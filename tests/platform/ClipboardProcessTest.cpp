// The clipboard between two programs on one X display: this test runs itself under xvfb-run
// as the writing program, which starts itself again as the reading program and serves the
// clipboard while the reader reads (on X11 the data stays with its owner until read).
#include "framework/QNClpBrdFormatManager.h"
#include "platform/WQNClipboardController.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace clipboard_process_test {

constexpr const char* kRoleVariable = "VANTREL_CLIPBOARD_ROLE";
constexpr const char* kTestFilter = "--gtest_filter=ClipboardBetweenProcesses.RecordTextAndImageReachAnotherProgram";

std::uint32_t TaskFormat()
{
    static const std::uint32_t id = GetClipboardFormatManager()->RegisterFormat(u"CBF_GT_TASK");
    return id;
}

// A megabyte: X11 hands data this large over in increments.
std::vector<uint8_t> Payload()
{
    std::vector<uint8_t> bytes(1u << 20);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 131 + (i >> 11));
    return bytes;
}

const std::vector<uint32_t> kPixels = {0xFF102030u, 0xFFFFFFFFu};

// Runs this test binary again in the given role and waits, keeping the event loop running;
// the answer is the exit code, -1 when it did not finish.
int RunSelf(const QString& program, const QStringList& arguments, const char* role, std::string& output)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kRoleVariable, role);
    env.insert("QT_QPA_PLATFORM", "xcb");
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    process.start(program, arguments);
    loop.exec();
    output = process.readAll().toStdString();
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

void Write()
{
    IQNClipboardController& clipboard = InstallClipboardController();
    const std::vector<uint8_t> payload = Payload();
    TMBMContext image;
    ASSERT_TRUE(image.CreateFromBuffer(2, 1, TM_PF_ARGB32, kPixels));
    ASSERT_TRUE(clipboard.Open(false));
    EXPECT_TRUE(clipboard.SetData(TaskFormat(), payload.data(), payload.size()));
    EXPECT_TRUE(clipboard.SetText(u"abc \u00E9"));
    EXPECT_TRUE(clipboard.SetImage(image));
    ASSERT_TRUE(clipboard.Close());

    std::string output;
    const int code =
        RunSelf(QCoreApplication::applicationFilePath(), {kTestFilter}, "reader", output);
    EXPECT_EQ(code, 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

void Read()
{
    IQNClipboardController& clipboard = InstallClipboardController();
    const std::vector<uint8_t> payload = Payload();
    EXPECT_TRUE(clipboard.IsFormatAvailable(TaskFormat()));
    ASSERT_TRUE(clipboard.Open(true));
    ASSERT_EQ(clipboard.GetDataSize(TaskFormat()), payload.size());
    std::vector<uint8_t> bytes(payload.size());
    EXPECT_TRUE(clipboard.GetData(TaskFormat(), bytes.data(), bytes.size()));
    EXPECT_TRUE(bytes == payload);
    std::u16string text;
    EXPECT_TRUE(clipboard.GetText(text));
    EXPECT_EQ(text, u"abc \u00E9");
    std::unique_ptr<TMBMContext> image;
    ASSERT_TRUE(clipboard.GetImage(image));
    EXPECT_EQ(image->GetBits(), kPixels);
    clipboard.Close();
}

TEST(ClipboardBetweenProcesses, RecordTextAndImageReachAnotherProgram)
{
    const char* role = std::getenv(kRoleVariable);
    if (role && std::string(role) == "writer")
        return Write();
    if (role && std::string(role) == "reader")
        return Read();

    const QString xvfb = QStandardPaths::findExecutable("xvfb-run");
    if (xvfb.isEmpty())
        GTEST_SKIP() << "xvfb-run is not installed: the clipboard between two programs needs an X display";
    std::string output;
    const int code = RunSelf(xvfb, {"-a", QCoreApplication::applicationFilePath(), kTestFilter}, "writer", output);
    if (code != 0 && output.find("[ RUN      ]") == std::string::npos)
        GTEST_SKIP() << "no X display could be started under xvfb-run:\n" << output;
    EXPECT_EQ(code, 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

} // namespace clipboard_process_test
