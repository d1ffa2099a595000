/*
 * Shows the data's resource rows in a grid and lets units and work be edited in place. As on the
 * link page, each grid row points at a row of the data and the editors write straight into it, so
 * an edit is in the data as soon as the setter runs. The setters also record what kind of edit was
 * made last. The grid must be built before it is filled, which OnInitDialog and FillPage ensure by
 * their order.
 */
#include "dialogs/task/GTTaskResourcePage.h"

#include "appdata/GTTexts.h"
#include "controls/grid/QNGridControl.h"
#include "controls/grid/QNGridControlColumnHeader.h"
#include "controls/grid/QNGridControlRow.h"
#include "dialogs/task/GTTaskInfoDlgController.h"
#include "format/NBFormatManager.h"
#include "kernel/QNNumber.h"
#include "platform/WQNWndWin.h"

#include <QVBoxLayout>

namespace {

// Column indexes, in the order of the list given to BuildColumns.
enum { kName = 0, kType = 1, kUnits = 2, kManHour = 3 };

// Formats with no decimals, so 4.0 becomes "4".
std::u16string Whole(double value)
{
    const std::string text = qn::FormatFixed(value, 0);
    return std::u16string(text.begin(), text.end());
}

} // namespace

// --- row object ---

double CGTGridRowData::GetUnits() const
{
    return m_row->units;
}

// Setting units withdraws an earlier work edit by clearing manHourEdited, so the later of the two
// edits counts. Zero also sets assigned, but SetRowTexts shows zero units as blank.
void CGTGridRowData::SetUnits(double units)
{
    m_row->units = units;
    m_row->assigned = true;
    m_row->manHourEdited = false;
    m_row->rowState = 3;
}

void CGTGridRowData::GetManHour(double& value, int& unit) const
{
    value = m_row->manHour;
    unit = m_row->manHourUnit;
}

// Marks the work as entered by hand and leaves units and assigned as they were. The third argument
// is not used.
void CGTGridRowData::SetManHour(double value, int unit, int)
{
    m_row->manHour = value;
    m_row->manHourUnit = unit;
    m_row->manHourEdited = true;
    m_row->rowState = 3;
}

// --- grid ---

CGTTaskResourcePageGridData::CGTTaskResourcePageGridData() = default;

// Detaches the two editors from their columns before the unique_ptr members that own them are
// destroyed.
CGTTaskResourcePageGridData::~CGTTaskResourcePageGridData()
{
    Empty();
    if (CQNGridControl* grid = GetGrid())
        for (int column : {kUnits, kManHour})
            grid->GetColumn(column)->SetInplaceEdit(nullptr);
}

void CGTTaskResourcePageGridData::Build()
{
    if (IsBuilt())
        return;
    BuildColumns({{325.0, GTText::DlgResourceGridColumnName.Text()},
                  {60.0, GTText::DlgResourceGridColumnType.Text()},
                  {60.0, GTText::DlgResourceGridColumnUnits.Text()},
                  {70.0, GTText::DlgResourceGridColumnManHour.Text()}});
    CQNGridControl* grid = GetGrid();
    // Made before any fill: no format manager, so both show and read their plain forms.
    m_units = std::make_unique<CNBInplaceEditForNumber<CGTGridRowData>>(grid, &CGTGridRowData::GetUnits,
                                                                       &CGTGridRowData::SetUnits, false);
    m_units->SetFormatManager(nullptr, NBNumberPercent);
    m_manHour = std::make_unique<CNBInplaceEditForDuration<CGTGridRowData>>(grid, &CGTGridRowData::GetManHour,
                                                                            &CGTGridRowData::SetManHour, false);
    grid->GetColumn(kUnits)->SetInplaceEdit(m_units.get());
    grid->GetColumn(kManHour)->SetInplaceEdit(m_manHour.get());
}

// Both pointers are stored before any row is added, since SetRowTexts reads the format manager.
// Null data leaves the grid empty.
void CGTTaskResourcePageGridData::Fill(CGTTaskInfoDlgData* data, INBFormatManager* formats)
{
    m_data = data;
    m_formats = formats;
    Empty();
    if (!data)
        return;
    for (const auto& row : data->resourceRows)
        AddRow(std::make_unique<CGTGridRowData>(row.get()), 0);
}

// Name and type are read only. Units can be edited unless the row differs between tasks, and work
// can be edited unless the resource is a material.
void CGTTaskResourcePageGridData::SetRowTexts(CQNGridControlNode* node)
{
    auto* object = dynamic_cast<CGTGridRowData*>(node->GetRow()->GetDataObject());
    if (!object)
        return;
    const SGTTaskResourceRow& row = *object->GetRow();
    SetCell(node, kName, row.name, false);
    SetCell(node, kType, m_formats ? m_formats->FormatResourceType(row.material ? 0 : 1) : std::u16string(), false);
    std::u16string units;
    // The difference is tested first, so it wins over any units in the row. Otherwise an assigned
    // material with 4.0 units shows "4", any other assigned resource shows a percentage, and
    // unassigned or zero units stay blank.
    if (row.differs)
        units = u"---";
    else if (row.assigned && row.units != 0.0)
        units = row.material ? Whole(row.units) : (m_formats ? m_formats->FormatPercent(row.units) : Whole(row.units));
    SetCell(node, kUnits, units, !row.differs);
    std::u16string work;
    if (!row.material && m_formats)
        work = m_formats->FormatDuration(row.manHour, row.manHourUnit);
    SetCell(node, kManHour, work, !row.material);
}

// --- page ---

CGTTaskResourcePage::CGTTaskResourcePage() : CGTTaskInfoPageBase(QStringLiteral("Resources"))
{
    m_grid.onCommitted = [this] { SetModified(); };
}

CGTTaskResourcePage::~CGTTaskResourcePage() = default;

void CGTTaskResourcePage::OnInitDialog(QWidget& window)
{
    auto* layout = new QVBoxLayout(&window);
    m_grid.Build();
    layout->addWidget(m_grid.MakeHost(window), 1);
    window.setMinimumSize(540, 300);
}

void CGTTaskResourcePage::FillPage()
{
    if (!GetWindow())
        return;
    m_grid.Fill(Data(), Formats());
    // Loading the rows is not an edit, so the page starts out unmodified after each fill.
    SetModified(false);
}

// Edits went into the data as they were made, so the only failure is a page whose window does not
// exist.
bool CGTTaskResourcePage::SavePage(CNBDlgData*)
{
    // The grid's rows are the data's rows, in the data's order.
    return GetWindow() != nullptr;
}
