/*
 * Turns the controller's entries into a list of tick boxes and the ticks back into entries.
 * OnInitDialog has to create the list and buttons first; FillControls then makes one row per
 * entry, and SaveData reads the rows back by position. Every path that changes ticks ends in
 * UpdateButtons, which works out both buttons from the list itself and keeps no count of its own.
 */
#include "dialogs/view/GTDlgGridColumnsCustomize.h"

#include "dialogs/view/GTGridColumnsCustomizeDlgController.h"

#include <QBoxLayout>
#include <QListWidget>
#include <QPushButton>

CGTDlgGridColumnsCustomize::CGTDlgGridColumnsCustomize()
    : CGTDialog(QStringLiteral("Column Customization"), EGTModalResultKind::PlatformResult)
{
}

CGTGridColumnsCustomizeDlgController* CGTDlgGridColumnsCustomize::Controller() const
{
    return dynamic_cast<CGTGridColumnsCustomizeDlgController*>(GetController());
}

void CGTDlgGridColumnsCustomize::OnInitDialog(CGTDialogWindow& window, QBoxLayout& content)
{
    auto* row = new QHBoxLayout;
    content.addLayout(row);
    m_list = new QListWidget(&window);
    m_list->setObjectName(QStringLiteral("c1080"));
    m_list->setMinimumSize(240, 200);
    row->addWidget(m_list, 1);
    auto* buttons = new QVBoxLayout;
    row->addLayout(buttons);
    buttons->addStretch(1);
    m_selectAll = new QPushButton(QStringLiteral("Select All"), &window);
    m_selectAll->setObjectName(QStringLiteral("c1474"));
    m_selectAll->setAutoDefault(false);
    buttons->addWidget(m_selectAll);
    m_deselectAll = new QPushButton(QStringLiteral("Deselect All"), &window);
    m_deselectAll->setObjectName(QStringLiteral("c1493"));
    m_deselectAll->setAutoDefault(false);
    buttons->addWidget(m_deselectAll);
    QObject::connect(m_selectAll, &QPushButton::clicked, &window, [this] { TickAll(true); });
    QObject::connect(m_deselectAll, &QPushButton::clicked, &window, [this] { TickAll(false); });
    // Any tick, by mouse or by the space bar, can make either button useful or useless.
    QObject::connect(m_list, &QListWidget::itemChanged, &window, [this] { UpdateButtons(); });
}

void CGTDlgGridColumnsCustomize::FillControls(CNBDlgData*)
{
    const CGTGridColumnsCustomizeDlgController* controller = Controller();
    const CGTGridColumnsCustomizeDlgData* data = controller ? controller->GetData() : nullptr;
    if (!m_list || !data)
        return;
    // An item already in the list emits itemChanged when its flags or check state are set, which
    // would run UpdateButtons on a half-filled list. The one call after the loop replaces those.
    const QSignalBlocker quiet(m_list);
    m_list->clear();
    for (const auto& [key, entry] : data->entries) {
        auto* item = new QListWidgetItem(QStringLiteral("  ") + QString::fromStdU16String(entry.caption), m_list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(entry.shown ? Qt::Checked : Qt::Unchecked);
    }
    UpdateButtons();
}

bool CGTDlgGridColumnsCustomize::SaveData()
{
    const CGTGridColumnsCustomizeDlgController* controller = Controller();
    CGTGridColumnsCustomizeDlgData* data = controller ? controller->GetData() : nullptr;
    if (!data || !m_list)
        return false;
    // The entries are rebuilt, not updated: keys become row numbers from 0 and captions are left
    // empty. Only a row's position and its tick carry the result, so rows must stay in the order
    // FillControls gave them.
    data->entries.clear();
    for (int i = 0; i < m_list->count(); ++i)
        data->entries[i] = {{}, m_list->item(i)->checkState() == Qt::Checked};
    return true;
}

void CGTDlgGridColumnsCustomize::TickAll(bool ticked)
{
    {
        // Blocked for the loop only, so the buttons are worked out once, not once per row.
        const QSignalBlocker quiet(m_list);
        for (int i = 0; i < m_list->count(); ++i)
            m_list->item(i)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }
    m_list->viewport()->update();
    UpdateButtons();
}

void CGTDlgGridColumnsCustomize::UpdateButtons()
{
    int ticked = 0;
    for (int i = 0; i < m_list->count(); ++i)
        ticked += m_list->item(i)->checkState() == Qt::Checked ? 1 : 0;
    // With 2 of 5 rows ticked both buttons are enabled, with 5 of 5 only Deselect All. An empty
    // list disables both, since 0 < 0 and 0 > 0 are both false.
    m_selectAll->setEnabled(ticked < m_list->count());
    m_deselectAll->setEnabled(ticked > 0);
}
