#pragma once
// The docked note pane (dialog 4): one multi-line edit over the whole pane showing the note of
// the selection (CGTNoteDlgController). Enter makes a new line; the note is stored when the
// edit loses the focus, and before a new selection refills the pane.

#include "dialogs/panes/GTPaneView.h"

#include <QPointer>

class QPlainTextEdit;

class CGTDlgNoteForAll : public CGTPaneView {
public:
    explicit CGTDlgNoteForAll(QWidget* parent = nullptr);
    ~CGTDlgNoteForAll() override;

    // CNBDialog
    bool SaveData() override;
    void EnableControls(bool on) override;
    void FillControls(CNBDlgData* data) override;

private:
    QPointer<QPlainTextEdit> m_note;
};
