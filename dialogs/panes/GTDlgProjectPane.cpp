/*
 * Edits the name, start date, company and author of a project in a column of labelled fields.
 * FillControls copies the controller's data into the widgets, edits mark the pane as changed, and
 * SaveData writes the four values back through the same kind of data object. Disabling the pane
 * blanks it. Labels and fields are matched by row number alone, so the label list in the
 * constructor and the order of Fields() have to agree.
 */
#include "dialogs/panes/GTDlgProjectPane.h"

#include "appdata/GTProjectDlgController.h"
#include "controls/edit/NBDateTimeCtrl.h"
#include "dialogs/panes/GTTaskGeneralFields.h"

#include <QDateEdit>
#include <QLabel>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kLeft = 8;
constexpr int kFieldLeft = 76;
constexpr int kTop = 26;
constexpr int kRowHeight = 29;
constexpr int kFieldHeight = 23;
constexpr int kMargin = 15; // the fields' right edge inside the pane's width

} // namespace

CGTDlgProjectPane::CGTDlgProjectPane(QWidget* parent) : CGTPaneView(parent)
{
    setObjectName(QStringLiteral("projectPane"));
    const char* const labels[] = {"Name:", "Start date:", "Company:", "Author:"};
    // The labels get no object name; Layout relies on findChildren returning them in the order
    // they are created here.
    for (const char* text : labels)
        new QLabel(QString::fromLatin1(text), this);
    auto edit = [this](int id) {
        auto* field = new QLineEdit(this);
        field->setObjectName(QStringLiteral("c%1").arg(id));
        QObject::connect(field, &QLineEdit::textEdited, this, [this] { MarkEdited(); });
        return field;
    };
    m_name = edit(1112);
    m_start = MakeDialogDatePicker(*this, 1113);
    QObject::connect(m_start->GetWidget(), &QDateEdit::userDateChanged, this, [this] { MarkEdited(); });
    m_company = edit(1114);
    m_author = edit(1115);
    // The start date is applied when its picker is left, like the texts.
    for (QWidget* field : Fields())
        StoreOnLeave(*field);
    Layout(width());
}

CGTDlgProjectPane::~CGTDlgProjectPane() = default;

std::array<QWidget*, 4> CGTDlgProjectPane::Fields() const
{
    return {m_name, m_start->GetWidget(), m_company, m_author};
}

bool CGTDlgProjectPane::SaveData()
{
    auto* controller = dynamic_cast<CGTProjectDlgController*>(GetController());
    CGTProjectDlgData* data = controller ? controller->GetData() : nullptr;
    // With no controller, no data or data that is not valid there is nothing to store, which still
    // counts as success.
    if (!data || !data->IsValid())
        return true;
    const CSaveScope scope(*this);
    if (!scope.Entered())
        return true;
    // Everything is read before anything is stored: each store reaches the model at once, and
    // the project list may fill the pane again in between.
    const std::u16string name = m_name->text().toStdU16String();
    // A whole day number. With a stored start of 45000.375, picking 45000 equals the truncated
    // start and keeps the .375; picking 45001 stores 45001.0 and drops the fraction.
    const double picked = m_start->GetDate();
    const std::u16string company = m_company->text().toStdU16String();
    const std::u16string author = m_author->text().toStdU16String();
    data->name.Set(name);
    // The picker shows a day only: the same day keeps the start's time of day.
    if (picked != std::trunc(data->start.Get()))
        data->start.Set(picked);
    data->company.Set(company);
    data->author.Set(author);
    return true;
}

void CGTDlgProjectPane::FillControls(CNBDlgData* base)
{
    auto* data = dynamic_cast<CGTProjectDlgData*>(base);
    if (!data)
        return;
    m_name->setText(QString::fromStdU16String(data->name.Get()));
    m_start->SetDate(std::trunc(data->start.Get()));
    m_company->setText(QString::fromStdU16String(data->company.Get()));
    m_author->setText(QString::fromStdU16String(data->author.Get()));
    // Has to come last: QDateEdit also signals changes made by code, so SetDate can mark the pane
    // as edited.
    ClearEdited();
}

void CGTDlgProjectPane::EnableControls(bool on)
{
    for (QWidget* field : Fields())
        field->setEnabled(on);
    for (QLabel* label : findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        label->setEnabled(on);
    if (!on) {
        // No date of another project or workspace stays in view.
        m_start->ShowBlank();
        m_name->clear();
        m_company->clear();
        m_author->clear();
        // The blanks are not the user's input and must not count as an edit.
        ClearEdited();
    }
}

void CGTDlgProjectPane::resizeEvent(QResizeEvent* event)
{
    Layout(event->size().width());
    QWidget::resizeEvent(event);
}

void CGTDlgProjectPane::Layout(int cx)
{
    const QList<QLabel*> labels = findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    const std::array<QWidget*, 4> fields = Fields();
    for (int row = 0; row < 4; ++row) {
        const int top = kTop + row * kRowHeight;
        if (row < labels.size())
            labels[row]->setGeometry(kLeft, top, kFieldLeft - kLeft - 2, kFieldHeight);
        // At a pane width of 300 the field is 300 - 15 - 76 = 209 wide; at 80 the result would be
        // -11, so the minimum of 10 applies.
        fields[size_t(row)]->setGeometry(kFieldLeft, top, std::max(10, cx - kMargin - kFieldLeft), kFieldHeight);
    }
}
