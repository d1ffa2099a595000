/*
 * Edits the links into a task directly in the data's link rows. Each grid row carries an object
 * with a bare pointer to one such row, and the in-place editors write through that pointer, so
 * saving the page copies nothing back. FillPage decides between the grid and a message and hands
 * the data to the grid, whose Build must have run first because Fill uses the editors made there.
 * New appends a row to the data and then shows it, while Delete only flags the data's row and
 * takes it out of the grid.
 */
#include "dialogs/task/GTTaskLinkPage.h"

#include "appdata/GTTexts.h"
#include "controls/grid/QNGridControl.h"
#include "controls/grid/QNGridControlColumnHeader.h"
#include "controls/grid/QNGridControlRow.h"
#include "dialogs/task/GTTaskInfoDlgController.h"
#include "format/NBFormatManager.h"
#include "model/GTLinkType.h"
#include "platform/WQNWndWin.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <string>

namespace {

// Column indexes, which must follow the order of the list given to BuildColumns in Build.
enum { kTaskFrom = 0, kType = 1, kLag = 2 };

// The page's own names of the link types, in type order.
const QNStringId* const kTypeTexts[] = {&GTText::DlgPredessesorsLinkS2S, &GTText::DlgPredessesorsLinkS2F,
                                        &GTText::DlgPredessesorsLinkF2S, &GTText::DlgPredessesorsLinkF2F};
// Only the counts are compared here. The texts are looked up by link type, so a new type also
// needs its text at the matching position.
static_assert(std::size(kTypeTexts) == std::size(kGTLinkTypes));

// Builds the text of a Task From choice: position 3 and the name "Design" give " 3 - Design".
// Widening the number char by char is enough because digits, spaces and the dash are plain ASCII.
std::u16string CandidateText(const SGTLinkCandidate& candidate)
{
    const std::string position = " " + std::to_string(candidate.position) + " - ";
    return std::u16string(position.begin(), position.end()) + candidate.name;
}

} // namespace

// --- row object ---

int CGTLinkGridData::GetPredecessor() const
{
    return m_row->predecessorId;
}

void CGTLinkGridData::SetPredecessor(int id)
{
    m_row->predecessorId = id;
}

int CGTLinkGridData::GetType() const
{
    return m_row->type;
}

void CGTLinkGridData::SetType(int type)
{
    m_row->type = type;
}

void CGTLinkGridData::GetLag(double& value, int& unit) const
{
    value = m_row->lag;
    unit = m_row->lagUnit;
}

// Value and unit are stored together, since SetRowTexts formats the lag from both.
void CGTLinkGridData::SetLag(double value, int unit, int spare)
{
    m_row->lag = value;
    m_row->lagUnit = unit;
    m_row->spare = spare;
}

// --- grid ---

CGTTaskLinkPageGrid::CGTTaskLinkPageGrid() = default;

// The columns hold bare pointers to editors that the unique_ptr members own. Those members die
// right after this body and before the base class, so the columns must let go of them here.
CGTTaskLinkPageGrid::~CGTTaskLinkPageGrid()
{
    Empty();
    if (CQNGridControl* grid = GetGrid())
        for (int column : {kTaskFrom, kType, kLag})
            grid->GetColumn(column)->SetInplaceEdit(nullptr);
}

// Creates the columns and one editor for each of them. A second call returns at once, so editors
// already handed to the columns are not replaced.
void CGTTaskLinkPageGrid::Build()
{
    if (IsBuilt())
        return;
    BuildColumns({{345.0, GTText::DlgPredessesorsColunmTaskFrom.Text()},
                  {100.0, GTText::DlgPredessesorsColunmType.Text()},
                  {70.0, GTText::DlgPredessesorsColunmLag.Text()}});
    CQNGridControl* grid = GetGrid();
    m_taskFrom = std::make_unique<CNBInplaceEditForStringList<CGTLinkGridData>>(
        grid, &CGTLinkGridData::GetPredecessor, &CGTLinkGridData::SetPredecessor, false);
    m_type = std::make_unique<CNBInplaceEditForStringList<CGTLinkGridData>>(grid, &CGTLinkGridData::GetType,
                                                                           &CGTLinkGridData::SetType, false);
    // The type number is the key the editor stores through SetType, and also the index of the text
    // shown for it.
    for (const SGTLinkTypeInfo& link : kGTLinkTypes)
        m_type->AddItem(link.type, kTypeTexts[link.type]->Text());
    m_lag = std::make_unique<CNBInplaceEditForDuration<CGTLinkGridData>>(grid, &CGTLinkGridData::GetLag,
                                                                         &CGTLinkGridData::SetLag, false);
    // A lag may be a lead.
    m_lag->SetRange(-CNBDurationEdit::kDefaultMaximum, CNBDurationEdit::kDefaultMaximum);
    grid->GetColumn(kTaskFrom)->SetInplaceEdit(m_taskFrom.get());
    grid->GetColumn(kType)->SetInplaceEdit(m_type.get());
    grid->GetColumn(kLag)->SetInplaceEdit(m_lag.get());
}

// Shows the given data, or leaves the grid without rows and choices when data is null. The old
// rows go first because they point into the earlier data, and the candidate names are loaded
// before the rows because SetRowTexts looks them up.
void CGTTaskLinkPageGrid::Fill(CGTTaskInfoDlgData* data, INBFormatManager* formats)
{
    m_data = data;
    m_formats = formats;
    Empty();
    m_lag->SetFormatManager(formats);
    m_taskFrom->ResetContent();
    m_candidateText.clear();
    if (!data)
        return;
    for (const SGTLinkCandidate& candidate : data->linkCandidates) {
        const std::u16string text = CandidateText(candidate);
        m_taskFrom->AddItem(candidate.taskId, text);
        m_candidateText.emplace(candidate.taskId, text); // the first of an id names it
    }
    for (const auto& row : data->linkRows)
        if (!row->deleted)
            AddLinkRow(row.get());
}

void CGTTaskLinkPageGrid::AddLinkRow(SGTTaskLinkRow* row)
{
    AddRow(std::make_unique<CGTLinkGridData>(row), 0b111);
}

// Derives the cell texts from the data's row. An unknown type shows as empty text, and without a
// format manager the lag does too.
void CGTTaskLinkPageGrid::SetRowTexts(CQNGridControlNode* node)
{
    auto* object = dynamic_cast<CGTLinkGridData*>(node->GetRow()->GetDataObject());
    if (!object)
        return;
    const SGTTaskLinkRow& row = *object->GetRow();
    // A predecessor that is not among the candidates has no text here, and its cell is not set.
    if (const auto found = m_candidateText.find(row.predecessorId); found != m_candidateText.end())
        SetCell(node, kTaskFrom, found->second, true);
    // GTFindLinkType is asked first so that an unknown type never indexes the text table.
    SetCell(node, kType, GTFindLinkType(row.type) ? kTypeTexts[row.type]->Text() : std::u16string(), true);
    SetCell(node, kLag, m_formats ? m_formats->FormatDuration(row.lag, row.lagUnit) : std::u16string(), true);
}

// --- page ---

CGTTaskLinkPage::CGTTaskLinkPage() : CGTTaskInfoPageBase(QStringLiteral("Predecessors"))
{
    m_grid.onCommitted = [this] { SetModified(); };
    // This is set before OnInitDialog has made the button, hence the test for null.
    m_grid.onSelectionChanged = [this] {
        if (m_delete)
            m_delete->setEnabled(!m_grid.GetSelectedRowIndexes().empty());
    };
}

CGTTaskLinkPage::~CGTTaskLinkPage() = default;

// The message and the grid's host are both laid out with the same stretch; FillPage later hides
// one of the two.
void CGTTaskLinkPage::OnInitDialog(QWidget& window)
{
    auto* layout = new QVBoxLayout(&window);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_delete = new QPushButton(QStringLiteral("Delete"), &window);
    m_delete->setObjectName(QStringLiteral("c1004"));
    m_new = new QPushButton(QStringLiteral("New"), &window);
    m_new->setObjectName(QStringLiteral("c1003"));
    buttons->addWidget(m_delete);
    buttons->addWidget(m_new);
    layout->addLayout(buttons);
    m_message = new QLabel(&window);
    m_message->setObjectName(QStringLiteral("c1476"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    layout->addWidget(m_message, 1);
    m_grid.Build();
    layout->addWidget(m_grid.MakeHost(window), 1);
    window.setMinimumSize(540, 300);
    QObject::connect(m_new, &QPushButton::clicked, &window, [this] { OnNew(); });
    QObject::connect(m_delete, &QPushButton::clicked, &window, [this] { OnDelete(); });
}

// Without a window there are no controls to fill, so the call does nothing.
void CGTTaskLinkPage::FillPage()
{
    CGTTaskInfoDlgData* data = Data();
    if (!GetWindow())
        return;
    CWQNWndWin* host = m_grid.GetHost();
    if (!data || data->linksUnavailable) {
        m_new->hide();
        m_delete->hide();
        host->hide();
        // Absent data gets the same message as several selected tasks; the second message is for
        // data that has links unavailable with severalSelected not set.
        const bool several = !data || data->severalSelected;
        m_message->setText(QString::fromStdU16String(several ? GTText::DlgPageNotAllowedMsg1.Text()
                                                             : GTText::DlgPageNotAllowedMsg2.Text()));
        m_message->show();
        // The hidden grid is emptied as well, so that none of its rows keeps pointing at rows of
        // earlier data.
        m_grid.Fill(nullptr, Formats());
        return;
    }
    m_message->hide();
    m_new->show();
    m_delete->show();
    host->show();
    m_delete->setEnabled(false);
    m_grid.Fill(data, Formats());
}

bool CGTTaskLinkPage::SavePage(CNBDlgData*)
{
    if (!GetWindow())
        return false;
    // The rows already are the data's; the next fill shows them again.
    m_grid.Empty();
    return true;
}

// The new row takes the first candidate as predecessor and keeps the defaults of SGTTaskLinkRow
// for the rest. With no candidates nothing is added.
void CGTTaskLinkPage::OnNew()
{
    CGTTaskInfoDlgData* data = Data();
    if (!data || data->linkCandidates.empty())
        return;
    auto row = std::make_unique<SGTTaskLinkRow>();
    row->predecessorId = data->linkCandidates.front().taskId;
    // Taken before the move empties the unique_ptr. The row itself stays at this address even when
    // the vector grows, so the pointers held by the grid rows remain valid.
    SGTTaskLinkRow* added = row.get();
    data->linkRows.push_back(std::move(row));
    m_grid.AddLinkRow(added);
    SetModified();
}

void CGTTaskLinkPage::OnDelete()
{
    CQNGridControl* grid = m_grid.GetGrid();
    const std::vector<int> rows = m_grid.GetSelectedRowIndexes();
    if (!grid || rows.empty())
        return;
    const int first = rows.front();
    grid->ClearSelection();
    // Runs from the back so that a removal does not shift the indexes still to come: with rows 1
    // and 3 selected, 3 goes first and 1 still names the right row. This relies on the indexes
    // being in ascending order.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        if (auto* object = dynamic_cast<CGTLinkGridData*>(m_grid.GetRowObject(*it)))
            object->GetRow()->deleted = true;
        m_grid.RemoveRow(*it);
    }
    // Focus moves to the row that took the first deleted place, or to the last one left. Deleting
    // rows 3 and 4 of five leaves three, and min(3, 2) focuses row 2.
    const int count = m_grid.GetRowCount();
    if (count > 0)
        m_grid.FocusRow(std::min(first, count - 1));
    SetModified();
}
