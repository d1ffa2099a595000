#include "tests/app/ShellFixture.h"

#include "app/GTRecovery.h"
#include "framework/QNAppProperty.h"
#include "platform/WQNPlatformServices.h"
#include "tests/support/NullDialogControllers.h"

#include <QApplication>
#include <QDir>

namespace qn::test {

void ShellFixture::SetUp()
{
    UseSettingsFolder(m_dir.path());
    // Recovery copies an earlier test of this process left are not this test's to offer.
    QDir(GTRecoveryFolder()).removeRecursively();
    InstallFrameworkPlatformServices();
    // Closing the main window must not end a test's later event loops.
    QApplication::setQuitOnLastWindowClosed(false);
    // The shell without the dialog layer: every dialog id has its null controller.
    m_hooks.makeController = &qn::test::MakeNullDialogController;
}

void ShellFixture::TearDown()
{
    Stop();
    ReleaseAppProperties();
}

bool ShellFixture::Start(const QStringList& arguments)
{
    m_app = std::make_unique<CVantrelProjectApp>(arguments);
    m_app->SetHooks(m_hooks);
    m_app->SetSplashTime(m_splashMs);
    return m_app->InitInstance();
}

void ShellFixture::Stop()
{
    if (m_app) {
        m_app->ExitInstance();
        m_app.reset();
    }
    // Flushes what the store still holds so that a fresh QSettings sees it.
    ReleaseAppProperties();
}

void ShellFixture::UseSettingsFolder(const std::filesystem::path& folder)
{
    ReleaseAppProperties();
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromStdString(folder.string()));
}

QString ShellFixture::IniFile() const
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, "Tessmark", "Vantrel Project 3").fileName();
}

bool ShellFixture::Stored(const QString& section, const QString& name) const
{
    QSettings settings(IniFile(), QSettings::IniFormat);
    return settings.contains(section + u'/' + name);
}

} // namespace qn::test
