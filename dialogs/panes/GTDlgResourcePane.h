#pragma once
// The docked resource pane (dialog 2): name, type, standard cost with its time unit, group and
// e-mail address of the resources selected in the resource sheet, written into every selected
// resource through CGTResourcePaneDlgController.
//
// The pane stores its fields when the name or e-mail field is left, when a type is chosen, on
// Enter, and when a unit is chosen in the cost list (at once, with the amount typed so far).
// Typing in the cost field only keeps the amount it reads; the group goes with the next store.
// The amount is read locale-free: "12.5" is twelve and a half whatever the user's locale says.

#include "appdata/NBDialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

class CGTResourcePaneDlgController;
class CGTResourcePaneDlgData;

class CGTDlgResourcePane : public QWidget, public CNBDialog {
public:
    explicit CGTDlgResourcePane(QWidget* parent = nullptr);
    ~CGTDlgResourcePane() override;

    // CNBDialog
    bool SaveData() override;
    void EnableControls(bool on) override;
    void FillControls(CNBDlgData* data) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CGTResourcePaneDlgController* Controller() const;
    CGTResourcePaneDlgData* Data() const;
    // Worker rates for a worker, or when the selection mixes the types.
    bool ShowsRate() const;
    void FillCostList();
    void RebuildCostText();
    void OnCostEdited(const QString& text);
    void OnUnitPicked(int index);
    void Layout(int width);

    QPointer<QLineEdit> m_name;
    QPointer<QComboBox> m_type;
    QPointer<QComboBox> m_costField;
    QPointer<QLineEdit> m_group;
    QPointer<QLineEdit> m_email;
    double m_cost = 0.0;      // the amount the field stands for
    double m_shownCost = 0.0; // the amount of the last text the pane put into the field
    int m_unit = 0;
    bool m_saving = false;
    bool m_filling = false;
};
