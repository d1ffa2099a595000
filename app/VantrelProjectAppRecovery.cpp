// The application's end from outside and the recovery copies it leaves: kept without a
// question at a signal or a logout, offered at the next start.

#include "app/GTCommandRegistry.h"
#include "app/GTRecovery.h"
#include "app/VantrelProjectApp.h"
#include "app/VantrelProjectDoc.h"
#include "appdata/GTApplicationData.h"
#include "appdata/GTTexts.h"
#include "platform/QNQtText.h"
#include "platform/WQNDialogRunner.h"

#include <QCoreApplication>
#include <QDir>
#include <QMessageBox>

#include <cstdio>

// Ending has each open document write its edits to a recovery copy and then stops the event loop;
// starting walks the copies found and turns the accepted ones into open documents. EndSession sets
// m_ending, and the offer loop tests it before each prompt, because a prompt runs an event loop in
// which the end can arrive.
void CVantrelProjectApp::EndSession()
{
    if (m_ending || !m_started)
        return;
    // Set before the work is kept, so that a second call returns at the guard above.
    m_ending = true;
    KeepWork();
    m_exitCode = 0;
    // Every running loop ends, modal dialogs' included; ExitInstance then takes everything
    // down without asking, and the documents' locks go with them.
    QCoreApplication::exit(0);
}

void CVantrelProjectApp::KeepWork()
{
    for (const auto& document : m_documents) {
        // A document without edits answers ok and writes nothing. A failure is only printed, so
        // the remaining documents still get their copies.
        const qn::Result<void> kept = document->KeepRecoveryCopy();
        if (!kept.ok())
            std::fprintf(stderr, "%s\n", kept.error().message.c_str());
    }
    SaveRecentFiles();
    if (m_data)
        m_data->SavePreferences();
}

bool CVantrelProjectApp::OfferRecoveryCopies()
{
    bool opened = false;
    for (const GTRecoveryEntry& entry : FindRecoveryCopies()) {
        if (m_ending || !m_mainFrame)
            break;
        const QString name = entry.workspace.isEmpty() ? entry.title : QDir::toNativeSeparators(entry.workspace);
        QMessageBox box(m_mainFrame);
        box.setObjectName("RecoveryPrompt");
        box.setWindowTitle(FromU16(GTText::ApplicationName.Text()));
        box.setIcon(QMessageBox::Question);
        box.setText(QStringLiteral("The changes to \"%1\" were not saved when the program ended. A recovery copy "
                                   "of them was kept on %2.\nOpen it, or discard it?")
                        .arg(name, entry.written.toString(QStringLiteral("d MMM yyyy 'at' HH:mm"))));
        box.setInformativeText(QStringLiteral("Cancel keeps the copy for the next start."));
        box.setStandardButtons(QMessageBox::Open | QMessageBox::Discard | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Open);
        switch (RunDialog(box)) {
        // The call stands left of the || so that it runs for every accepted copy: if the first
        // opens and the second fails, false || true still gives true.
        case QMessageBox::Open: opened = OpenRecoveryCopy(entry) != nullptr || opened; break;
        case QMessageBox::Discard: DiscardRecoveryCopy(entry); break;
        default: break;
        }
    }
    return opened;
}

CVantrelProjectDoc* CVantrelProjectApp::OpenRecoveryCopy(const GTRecoveryEntry& entry)
{
    if (!m_data)
        return nullptr;
    auto document = std::make_unique<CVantrelProjectDoc>(*m_data, m_operations);
    // On failure the document is destroyed here, before m_documents or m_activeDocument refers to
    // it.
    if (!document->OnOpenRecoveryCopy(entry))
        return nullptr;
    m_documents.push_back(std::move(document));
    m_activeDocument = m_documents.back().get();
    m_commands->UpdateAll();
    return m_activeDocument;
}
