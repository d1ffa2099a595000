#pragma once
// The start-up screen: new workspace, open a workspace, or reopen the last one, with a check box
// for showing it next time. Run modally by the application when no file was named.

#include <QDialog>
#include <QPushButton>

class QCheckBox;

// A push button that takes the keyboard focus when the mouse moves over it, so that Enter then
// acts on the button under the mouse.
class CQNBitmapButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void enterEvent(QEnterEvent* event) override;
};

class CStartupScreenDlg : public QDialog {
public:
    enum Choice { kNone = 0, kNew = 1, kOpen = 2, kLastDocument = 3 };

    CStartupScreenDlg(bool lastDocumentAvailable, QWidget* parent = nullptr);

    Choice GetChoice() const { return m_choice; }
    bool GetShowNextTime() const { return m_showNextTime; }

    CQNBitmapButton* NewButton() const { return m_new; }
    CQNBitmapButton* OpenButton() const { return m_open; }
    CQNBitmapButton* LastButton() const { return m_last; }
    QCheckBox* ShowBox() const { return m_show; }

    // Enter: the focused button's choice; the check box is not read.
    void accept() override;
    // Escape or closing: no choice; the check box is read.
    void reject() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Choose(Choice choice);

    CQNBitmapButton* m_new;
    CQNBitmapButton* m_open;
    CQNBitmapButton* m_last;
    QCheckBox* m_show;
    Choice m_choice = kNone;
    bool m_showNextTime = true;
};
