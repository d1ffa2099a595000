#pragma once
// The base of the note and project panes' views: a widget with the dialog mix-in whose fields
// are stored when one of them is left or Enter is pressed, and, as IGTPendingEdits, before a
// new selection refills the pane.
//
// A pane names the fields it watches (StoreOnLeave), calls MarkEdited when the user types or
// picks, and runs its SaveData inside a CSaveScope. The scope refuses a nested save: each store
// reaches the model at once, and the view that pushes the selection may fill the pane again
// in between.

#include "appdata/GTPaneRefill.h"
#include "appdata/NBDialog.h"

#include <QWidget>

class CGTPaneView : public QWidget, public CNBDialog, public IGTPendingEdits {
public:
    explicit CGTPaneView(QWidget* parent = nullptr);

    // Saves only what the user typed or picked: a field's own text need not equal the stored
    // value it shows.
    void SavePendingEdits() override;

protected:
    class CSaveScope {
    public:
        explicit CSaveScope(CGTPaneView& view);
        ~CSaveScope();
        CSaveScope(const CSaveScope&) = delete;
        CSaveScope& operator=(const CSaveScope&) = delete;
        // False inside another save: store nothing.
        bool Entered() const { return m_entered; }

    private:
        CGTPaneView& m_view;
        bool m_entered;
    };

    void StoreOnLeave(QWidget& field);
    void MarkEdited() { m_edited = true; }
    // After a fill the fields show the model: nothing is pending.
    void ClearEdited() { m_edited = false; }

    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_edited = false;
    bool m_saving = false;
};
