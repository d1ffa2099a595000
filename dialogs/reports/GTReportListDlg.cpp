/*
 * Shows the reports as a tree, follows the current entry with its picture and description, and has
 * the controller make the chosen report. Each tree item carries a report id and a group index,
 * which lead from the item back to its entry in the controller's data. FillControls builds the
 * items, OnSelectionChanged looks entries up through them, and SaveData takes the report id from
 * the current one. OnGenerate saves the choices, calls Apply and then reads the outcome of that
 * run.
 */
#include "dialogs/reports/GTReportListDlg.h"

#include "appdata/GTReportListDlgController.h"
#include "appdata/GTTexts.h"
#include "dialogs/reports/GTReportPictures.h"
#include "framework/QNMessageBox.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// The item data of a tree entry: the report id (0 for a group) and the group index (-1 for a
// report).
constexpr int kReportIdRole = Qt::UserRole;
constexpr int kGroupIndexRole = Qt::UserRole + 1;
// Message-box styles of the framework: buttons in the low bits, the icon in 0xF00.
constexpr std::uint32_t kYesNoWarning = 0x004 | 0x300;
constexpr std::uint32_t kWarning = 0x300;
constexpr std::uint32_t kInformation = 0x100;
// A position in the format list, not an output kind: the RTF entry is third, at index 2, while its
// item data is 3. It must follow the order in which FillControls adds the formats.
constexpr int kRtfIndex = 2;

// Gives null for an absent controller or one of another type, so callers test the result.
CGTReportListDlgController* ControllerOf(const CNBDialog& view)
{
    return dynamic_cast<CGTReportListDlgController*>(view.GetController());
}

} // namespace

CGTReportListDlg::CGTReportListDlg() : CGTDialog(QStringLiteral("Reports"), EGTModalResultKind::AcceptedFlag) {}

void CGTReportListDlg::OnInitDialog(CGTDialogWindow& window, QBoxLayout& content)
{
    auto* top = new QHBoxLayout;
    m_tree = new QTreeWidget(&window);
    m_tree->setHeaderHidden(true);
    m_tree->setMinimumSize(280, 240);
    top->addWidget(m_tree);
    auto* side = new QVBoxLayout;
    m_picture = new QLabel(&window);
    m_picture->setFixedSize(185, 140);
    m_description = new QLabel(&window);
    m_description->setWordWrap(true);
    m_description->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_description->setFixedWidth(185);
    side->addWidget(m_picture);
    side->addWidget(m_description, 1);
    top->addLayout(side);
    content.addLayout(top);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("Format of report:"), &window));
    m_formats = new QComboBox(&window);
    bottom->addWidget(m_formats, 1);
    content.addLayout(bottom);

    // "Generate..." and "Close" stand where OK and Cancel would.
    QDialogButtonBox* buttons = GetButtons();
    buttons->clear();
    // A button with the action role neither accepts nor rejects the dialog, so clicking it leaves
    // the window open.
    m_generate = buttons->addButton(QStringLiteral("Generate..."), QDialogButtonBox::ActionRole);
    // Otherwise Qt could treat this as the default button, and Enter would start a report.
    m_generate->setAutoDefault(false);
    buttons->addButton(QStringLiteral("Close"), QDialogButtonBox::RejectRole);
    QObject::connect(m_generate, &QPushButton::clicked, &window, [this] { OnGenerate(); });
    QObject::connect(m_tree, &QTreeWidget::currentItemChanged, &window,
                     [this](QTreeWidgetItem* item) { OnSelectionChanged(item); });
}

bool CGTReportListDlg::SaveData()
{
    auto* controller = ControllerOf(*this);
    CGTReportListDlgData* data = controller ? controller->Data() : nullptr;
    if (!data || !m_tree)
        return false;
    // A selected group stores report id 0. With no current item the earlier id stays as it was.
    if (QTreeWidgetItem* item = m_tree->currentItem())
        data->chosenReportId = item->data(0, kReportIdRole).toInt();
    // Falls back to 1, the HTML kind, when no format is current.
    data->outputKind = m_formats->currentIndex() >= 0 ? m_formats->currentData().toInt() : 1;
    return true;
}

void CGTReportListDlg::EnableControls(bool on)
{
    if (!m_tree)
        return;
    m_tree->setEnabled(on);
    m_formats->setEnabled(on);
}

void CGTReportListDlg::FillControls(CNBDlgData* data)
{
    auto* list = dynamic_cast<CGTReportListDlgData*>(data);
    if (!list || !m_tree)
        return;
    m_tree->clear();
    // Every entry goes first among its siblings: the tree shows the manager's order reversed,
    // and the group made last is the one selected, at the top.
    for (int i = 0; i < int(list->groups.size()); ++i) {
        const CGTReportObjectGroup& group = list->groups[std::size_t(i)];
        auto* groupItem = new QTreeWidgetItem(QStringList(QString::fromStdU16String(group.name)));
        groupItem->setData(0, kReportIdRole, 0);
        // This is the position in the data's list, not the row in the tree. With three groups the
        // top row carries index 2 and the bottom row 0, so lookups still work although the tree is
        // reversed.
        groupItem->setData(0, kGroupIndexRole, i);
        m_tree->insertTopLevelItem(0, groupItem);
        for (const CGTReportObject& report : group.reports) {
            auto* reportItem = new QTreeWidgetItem(QStringList(QString::fromStdU16String(report.name)));
            reportItem->setData(0, kReportIdRole, report.reportId);
            reportItem->setData(0, kGroupIndexRole, -1);
            groupItem->insertChild(0, reportItem);
        }
        groupItem->setExpanded(true);
        // The item must already be in the tree to become current. Each pass moves the selection
        // on, which leaves it on the last group.
        m_tree->setCurrentItem(groupItem);
    }
    // The formats are added once and kept for later fillings, unlike the tree. The numbers are the
    // output kinds that SaveData stores.
    if (m_formats->count() == 0) {
        m_formats->addItem(QString::fromStdU16String(GTText::ReportOutputHTML.Text()), 1);
        m_formats->addItem(QString::fromStdU16String(GTText::ReportOutputExcel.Text()), 2);
        m_formats->addItem(QString::fromStdU16String(GTText::ReportOutputRTF.Text()), 3);
    }
    m_formats->setCurrentIndex(0);
    // With no groups, no item becomes current in the loop. This direct call still disables the
    // Generate button then.
    OnSelectionChanged(m_tree->currentItem());
}

void CGTReportListDlg::OnSelectionChanged(QTreeWidgetItem* item)
{
    auto* controller = ControllerOf(*this);
    CGTReportListDlgData* data = controller ? controller->Data() : nullptr;
    if (!m_generate)
        return;
    const int groupIndex = item ? item->data(0, kGroupIndexRole).toInt() : 0;
    // Only a report has a negative group index (-1). A group has 0 or more, and a null item fails
    // the first test, so both disable the button.
    m_generate->setEnabled(item && groupIndex < 0);
    const CGTReportObjectItem* entry =
        item && data ? data->FindEntry(item->data(0, kReportIdRole).toInt(), groupIndex) : nullptr;
    // An entry that is not found leaves the picture and the text unchanged.
    if (!entry)
        return;
    m_picture->setPixmap(DrawReportPicture(entry->bitmapId));
    m_description->setText(QString::fromStdU16String(entry->description));
}

void CGTReportListDlg::OnGenerate()
{
    if (!m_formats)
        return;
    // The question comes before anything is saved or run, so any answer other than Yes leaves the
    // data untouched.
    if (m_formats->currentIndex() == kRtfIndex
        && ShowMessageBox(GTText::MessageBadRTF.Text(), u"", kYesNoWarning) != QN_ANSWER_YES)
        return;
    // Apply works through the controller, so the report and format on screen have to be in its
    // data first.
    SaveData();
    auto* controller = ControllerOf(*this);
    if (!controller)
        return;
    controller->Apply();
    // The outcome is that of the Apply call just made. Outcomes other than the two tested here
    // bring no message.
    if (controller->GetLastRun() == CGTReportListDlgController::WrittenNotShown) {
        const QString text = QString::fromStdU16String(GTText::MessageReportNotShown.Text())
                                 .arg(QString::fromStdString(controller->GetLastWrittenPath().string()));
        ShowMessageBox(text.toStdU16String(), u"", kInformation);
    } else if (controller->GetLastRun() == CGTReportListDlgController::Failed) {
        // Run answers false for a missing folder or an unwritten file.
        const QString text = QString::fromStdU16String(GTText::MessageReportNotWritten.Text())
                                 .arg(QString::fromStdU16String(controller->GetReportFolder()),
                                      QString::fromStdString(controller->GetLastError()));
        // The two-argument arg above fills both places in one pass, so a "%2" within the folder's
        // name is not replaced by the error text.
        ShowMessageBox(text.toStdU16String(), u"", kWarning);
    }
}
