#pragma once
// Starts the application object in this process on a fresh settings folder, with every modal
// dialog and message box answered by a script, and takes it down again.

#include "app/VantrelProjectApp.h"
#include "platform/WQNDialogRunner.h"
#include "platform/WQNMessageBox.h"
#include "tests/support/ScopedHook.h"
#include "tests/support/TestSupport.h"

#include <QSettings>
#include <QString>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace qn::test {

class ShellFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes and starts the application; hooks may be changed before.
    bool Start(const QStringList& arguments = {});
    void Stop();
    // Points the preferences store at a folder (the fixture's own at first).
    void UseSettingsFolder(const std::filesystem::path& folder);
    // The INI file of the preferences store.
    QString IniFile() const;
    // Whether the INI file holds a value under section/name (read afresh).
    bool Stored(const QString& section, const QString& name) const;

    TempDir m_dir;
    CVantrelProjectApp::Hooks m_hooks;
    std::unique_ptr<CVantrelProjectApp> m_app;
    int m_splashMs = 20; // the splash's time for the next Start
    // Answers a modal dialog; the default rejects it.
    std::function<int(QDialog&)> m_dialogScript;
    std::vector<QString> m_dialogs;  // object names of the dialogs run, in order
    std::vector<QString> m_messages; // texts of the message boxes shown

private:
    // Last, so that the runners go back before what they record goes.
    ScopedHook<QNDialogRunner> m_dialogRunner{&SetDialogRunner, [this](QDialog& dialog) {
                                                  m_dialogs.push_back(dialog.objectName());
                                                  return m_dialogScript ? m_dialogScript(dialog)
                                                                        : int(QDialog::Rejected);
                                              }};
    ScopedHook<QNMessageBoxRunner> m_boxRunner{&SetMessageBoxRunner, [this](QMessageBox& box) {
                                                   m_messages.push_back(box.text());
                                                   return QMessageBox::Ok;
                                               }};
};

} // namespace qn::test
