/*
 * Runs a Qt combo box as the editor of a combo value, either as a plain list or as an amount field
 * over a list of units. Until CreateInHost has made the window, the calls find no widget and do
 * nothing or return -1 or an empty text. In cost mode a separate copy of the text follows what is
 * typed or set, so a pick can still read the amount after Qt has put the entry's text in the
 * field. OnPicked reads that copy, and OnEditChangeAfterPick writes the amount back with the new
 * unit.
 */
#include "controls/edit/NBComboEdit.h"

#include "format/NBFormatManager.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QTimer>

CNBComboEdit::CNBComboEdit() = default;

CNBComboEdit::~CNBComboEdit() = default;

bool CNBComboEdit::CreateInHost(CQNSubstrateInplaceEdit* host, bool bordered, bool disabled, int mode)
{
    if (m_wnd)
        return false;
    QWidget* parent = AttachHost(host);
    // Any mode other than cost falls back to the list.
    m_mode = mode == NBComboCost ? NBComboCost : NBComboList;
    m_wnd = new CNBReportingControl<QComboBox>(this, parent);
    m_wnd->setFrame(bordered);
    // Must precede the lineEdit() connection below: a combo box that is not editable has no line
    // edit.
    m_wnd->setEditable(m_mode == NBComboCost);
    m_wnd->setInsertPolicy(QComboBox::NoInsert);
    m_wnd->setGeometry(NBToQRect(5, 5, 5, 5));
    m_wnd->hide();
    m_wnd->setEnabled(!disabled);
    m_amountPending = false;
    m_rememberedData = -1;
    m_prefixLength = 0;
    if (m_mode == NBComboCost) {
        // textEdited fires for the user's typing only, so the entry text Qt sets on a pick does
        // not overwrite m_editText.
        QObject::connect(m_wnd->lineEdit(), &QLineEdit::textEdited, m_wnd,
                         [this](const QString& text) { m_editText = ToU16(text); });
        QObject::connect(m_wnd, &QComboBox::activated, m_wnd, [this](int index) { OnPicked(index); });
    }
    return true;
}

int CNBComboEdit::AddItem(int data, std::u16string_view text)
{
    if (!m_wnd)
        return -1;
    m_wnd->addItem(FromU16(text), data);
    return m_wnd->count() - 1;
}

int CNBComboEdit::InsertItem(int index, int data, std::u16string_view text)
{
    if (!m_wnd)
        return -1;
    if (index < 0 || index > m_wnd->count())
        index = m_wnd->count(); // as the list control does with -1: at the end
    m_wnd->insertItem(index, FromU16(text), data);
    return index;
}

void CNBComboEdit::ResetContent()
{
    m_costFormats = nullptr;
    if (m_wnd)
        m_wnd->clear();
}

QRect CNBComboEdit::ControlRect(const CQNRect& rect) const
{
    return NBToQRect(rect.left, rect.top - 1, rect.right - rect.left, rect.bottom - rect.top);
}

// Data that no entry carries leaves both the selection and the remembered data as they were.
void CNBComboEdit::SelectByData(int data)
{
    if (!m_wnd)
        return;
    const int index = m_wnd->findData(data);
    if (index < 0)
        return;
    m_wnd->setCurrentIndex(index);
    m_rememberedData = data;
}

// An entry whose data is no integer also gives -1.
int CNBComboEdit::GetSelectedItemData() const
{
    if (!m_wnd || m_wnd->currentIndex() < 0)
        return -1;
    bool ok = false;
    const int data = m_wnd->itemData(m_wnd->currentIndex()).toInt(&ok);
    return ok ? data : -1;
}

// The remembered data stands in only when cost mode has no current entry; a current entry with
// data -1 still answers -1.
int CNBComboEdit::GetSelectedData() const
{
    const int data = GetSelectedItemData();
    if (data == -1 && m_mode == NBComboCost && (!m_wnd || m_wnd->currentIndex() < 0))
        return m_rememberedData;
    return data;
}

void CNBComboEdit::SetText(std::u16string_view text)
{
    if (!m_wnd)
        return;
    if (m_mode == NBComboCost) {
        m_wnd->setEditText(FromU16(text));
        m_wnd->lineEdit()->setCursorPosition(int(m_wnd->lineEdit()->text().size()));
        // Setting the text from code does not emit textEdited, so the copy is updated by hand.
        m_editText = text;
        return;
    }
    // A list shows only its entries: the text picks the entry that reads so.
    const int index = m_wnd->findText(FromU16(text), Qt::MatchExactly);
    if (index >= 0)
        m_wnd->setCurrentIndex(index);
}

std::u16string CNBComboEdit::GetText() const { return m_wnd ? ToU16(m_wnd->currentText()) : std::u16string(); }

void CNBComboEdit::SetPrefixLength(int count) { m_prefixLength = count < 0 ? 0 : count; }

void CNBComboEdit::FillCostUnits(const INBFormatManager& formatManager)
{
    ResetContent();
    for (int unit = 0; unit <= 4; ++unit)
        AddItem(unit, CNBComboEditBase::CostUnitEntry(formatManager, formatManager.GetUnitSymbol(unit, false)));
    SetPrefixLength(CNBComboEditBase::CostEntryPrefixLength(formatManager));
    // Must come after ResetContent, which clears this pointer.
    m_costFormats = &formatManager;
}

// With entry "$/h" and prefix length 1 the symbol is "$". Text without a digit or point, or text
// that fails to parse, keeps the amount of the earlier pick.
void CNBComboEdit::OnPicked(int index)
{
    if (!m_wnd || index < 0)
        return;
    const std::u16string entry = ToU16(m_wnd->itemText(index));
    const std::u16string_view symbol =
        std::u16string_view(entry).substr(0, std::min<std::size_t>(std::size_t(m_prefixLength), entry.size()));
    // Any digit or point counts as an amount; the currency part in front is skipped, so a
    // symbol with a point in it is not read as a decimal point.
    if (m_editText.find_first_of(u"0123456789.") != std::u16string::npos) {
        double amount = m_amount;
        if (CNBComboEditBase::ParseCostAmount(m_editText, symbol, amount))
            m_amount = amount;
    }
    bool ok = false;
    const int data = m_wnd->itemData(index).toInt(&ok);
    m_rememberedData = ok ? data : -1;
    m_amountPending = true;
    // With m_wnd as context, the call is dropped if the widget is destroyed first.
    QTimer::singleShot(0, m_wnd, [this] { OnEditChangeAfterPick(); });
}

void CNBComboEdit::OnEditChangeAfterPick()
{
    if (!m_wnd || !m_amountPending)
        return;
    // After two quick picks the first call does the rewrite for the entry current by then, and the
    // second finds the flag cleared.
    m_amountPending = false;
    const int index = m_wnd->currentIndex();
    if (index < 0)
        return;
    const std::u16string entry = ToU16(m_wnd->itemText(index));
    bool ok = false;
    const int unit = m_wnd->itemData(index).toInt(&ok);
    const std::u16string text = m_costFormats && ok ? m_costFormats->FormatCostRate(m_amount, unit)
                                                    : CNBComboEditBase::ComposeCostText(entry, m_prefixLength, m_amount);
    m_wnd->setEditText(FromU16(text));
    // The next pick reads its amount from this rewritten text.
    m_editText = text;
}

void CNBComboEdit::OnWindowFocus(bool gained)
{
    // While the combo's own list is open the edit goes on: besides the popup's focus loss,
    // a dialog under a window manager loses the activation to the list's window, and that
    // focus loss would commit and close the editor the user just clicked open.
    if (!gained && m_wnd && m_wnd->view() && m_wnd->view()->isVisible())
        return;
    ReportFocus(gained);
}
