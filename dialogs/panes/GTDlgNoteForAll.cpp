/*
 * Shows one note in a plain text edit and writes it back to the note data. A text change marks the
 * pane as edited; filling or disabling it clears the mark. SaveData writes the whole text, and
 * only if its CSaveScope was entered.
 */
#include "dialogs/panes/GTDlgNoteForAll.h"

#include "appdata/GTNoteDlgController.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

CGTDlgNoteForAll::CGTDlgNoteForAll(QWidget* parent) : CGTPaneView(parent)
{
    setObjectName(QStringLiteral("notePane"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_note = new QPlainTextEdit(this);
    m_note->setObjectName(QStringLiteral("c1002"));
    m_note->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_note->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_note->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(m_note);
    StoreOnLeave(*m_note);
    QObject::connect(m_note, &QPlainTextEdit::textChanged, this, [this] { MarkEdited(); });
}

CGTDlgNoteForAll::~CGTDlgNoteForAll() = default;

bool CGTDlgNoteForAll::SaveData()
{
    auto* controller = dynamic_cast<CGTNoteDlgController*>(GetController());
    CGTNoteDlgData* data = controller ? controller->GetData() : nullptr;
    // Having nowhere to store the note is not a failed save, so this answers true.
    if (!data || !data->IsValid())
        return true;
    const CSaveScope scope(*this);
    if (scope.Entered())
        data->note.Set(m_note->toPlainText().toStdU16String());
    return true;
}

void CGTDlgNoteForAll::FillControls(CNBDlgData* base)
{
    auto* data = dynamic_cast<CGTNoteDlgData*>(base);
    if (!data)
        return;
    const QString note = QString::fromStdU16String(data->note.Get());
    // The same text again would put the caret back at the start while the user types.
    if (m_note->toPlainText() != note)
        m_note->setPlainText(note);
    // Must follow setPlainText, whose textChanged signal runs MarkEdited and would leave a freshly
    // filled note marked as edited.
    ClearEdited();
}

void CGTDlgNoteForAll::EnableControls(bool on)
{
    m_note->setEnabled(on);
    if (!on) {
        m_note->clear();
        ClearEdited();
    }
}
