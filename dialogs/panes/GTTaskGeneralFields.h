#pragma once
// The controls of the general task fields, shared by the General page of the Task Information
// sheet and by the task pane: name, duration, completion and base cost (each spin edit with
// its own spin button), the milestone box, the total, the start, finish and deadline pickers
// and the deadline box. The two views differ in their layout, in when they store and in what
// they enable; the helpers here are what they do alike.
//
// The controls are made for each window of the view (Make) and die with it.

#include "appdata/GTTaskInfoDlgData.h"
#include "controls/edit/NBDateTimeCtrl.h"
#include "controls/edit/NBSpinBut.h"
#include "controls/edit/NBSpinEditDuration.h"
#include "controls/edit/NBSpinEditNumber.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>

#include <memory>
#include <utility>

class INBFormatManager;
class QWidget;

// A date picker inside a dialog window or pane rather than over a grid cell, named "c<id>".
std::unique_ptr<CNBDateTimeCtrl> MakeDialogDatePicker(QWidget& parent, int id);

class CGTTaskGeneralFields {
public:
    // Control ids of the view's template: the ids name the widgets (objectName "c<id>").
    struct Ids {
        int name, duration, durationSpin, complete, completeSpin, milestone, baseCost, baseCostSpin, total, start,
            finish, deadlineBox, deadline;
    };

    CGTTaskGeneralFields();
    ~CGTTaskGeneralFields();

    // Makes every control in parent; the view places them.
    void Make(QWidget& parent, const Ids& ids);
    bool IsMade() const { return m_name != nullptr; }
    // The edits' forms: completion in percent (0 to 100), base cost as a cost (0 to 9e9).
    void SetFormatManager(INBFormatManager* formats);

    // Sets the value controls from the data (not the enabling).
    void Fill(const CGTTaskInfoDlgData& data, INBFormatManager* formats);
    // The kind the milestone box stands for: 2 when checked, 1 when unchecked on a milestone,
    // else as it was.
    eStateTask ReadKind(const CGTTaskInfoDlgData& data) const;
    // The edits' values after they have read their texts; a text that does not read shows
    // the last value again, which is used. An edit whose text is still the one the fill
    // showed answers the data's value: the text may show it rounded, and reading it back
    // would write the rounded value.
    double ReadComplete(const CGTTaskInfoDlgData& data);
    double ReadBaseCost(const CGTTaskInfoDlgData& data);
    // The value and the unit the text names (the grid's reading of a duration), or the
    // workspace's own while the text is as filled.
    std::pair<double, eStdTime> ReadDuration(const CGTTaskInfoDlgData& data);

    QPointer<QLineEdit> m_name;
    QPointer<QLineEdit> m_total;
    QPointer<QCheckBox> m_milestone;
    QPointer<QCheckBox> m_deadlineBox;
    std::unique_ptr<CNBSpinEditDuration> m_duration;
    std::unique_ptr<CNBSpinEditNumber> m_complete;
    std::unique_ptr<CNBSpinEditNumber> m_baseCost;
    QPointer<CNBSpinBut> m_durationSpin;
    QPointer<CNBSpinBut> m_completeSpin;
    QPointer<CNBSpinBut> m_baseCostSpin;
    std::unique_ptr<CNBDateTimeCtrl> m_start;
    std::unique_ptr<CNBDateTimeCtrl> m_finish;
    std::unique_ptr<CNBDateTimeCtrl> m_deadline;

private:
    // The texts the last fill showed.
    QString m_filledDuration;
    QString m_filledComplete;
    QString m_filledBaseCost;
};

// A line edit that, on gaining the focus, shows its text with the caret at the end and
// nothing selected (the name fields).
class CGTCaretEndLineEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void focusInEvent(QFocusEvent* event) override;
};
