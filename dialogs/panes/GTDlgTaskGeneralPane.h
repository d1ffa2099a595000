#pragma once
// The docked task pane "General" (dialog 3): the general fields of the tasks selected in the
// Gantt chart, written to every selected task as soon as a field is left (each change its own
// undo step), through the second task information controller. Its fields stretch with the
// pane's width.
//
// A field is stored when it loses the focus, a box when it is clicked, everything on Enter,
// and whatever was typed before a new selection refills the pane: a click into a view that
// takes no focus moves none, and the typed text would otherwise be lost.

#include "appdata/NBDialog.h"
#include "dialogs/panes/GTTaskGeneralFields.h"

#include <QFrame>
#include <QPointer>
#include <QWidget>

#include <array>

class CGTTaskInfoDlgController;
class CGTTaskInfoDlgData;

class CGTDlgTaskGeneralPane : public QWidget, public CNBDialog {
public:
    explicit CGTDlgTaskGeneralPane(QWidget* parent = nullptr);
    ~CGTDlgTaskGeneralPane() override;

    // CNBDialog
    bool SaveData() override;
    void EnableControls(bool on) override;
    void FillControls(CNBDlgData* data) override;

    CGTTaskGeneralFields& Fields() { return m_fields; }
    // Saves what the user typed since the last fill, if anything.
    void SavePendingEdits();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CGTTaskInfoDlgController* Controller() const;
    CGTTaskInfoDlgData* Data() const;
    void Layout(int width);

    CGTTaskGeneralFields m_fields;
    std::array<QPointer<QFrame>, 3> m_separators;
    bool m_edited = false; // typed or picked since the last fill
    bool m_saving = false;
};
