/*
 * Shows the colours and patterns of a line format and writes the user's picks back. FillControls
 * copies the data into five pickers and two lists; a pick runs Store with its field, which reads
 * every control and then sets all seven data fields. Store needs the picked field to tell a
 * deliberate colour from one that is merely displayed. The pattern lists keep references to their
 * section's pickers and paint in their colours, so they must be repainted when a picker changes.
 */
#include "dialogs/panes/GTDlgLineFormat.h"

#include "appdata/GTLineDlgController.h"
#include "appdata/GTLineDlgData.h"
#include "appdata/GTTexts.h"
#include "graphics/TMBrush.h"
#include "platform/TMGdiPlusDraw.h"
#include "platform/WQNDialogRunner.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QColorDialog>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QStylePainter>

#include <algorithm>

namespace {

constexpr int kLeft = 8;
// The least left edge of the fields; Layout moves them further right when a label needs more room.
constexpr int kMinFieldLeft = 92;
// Rows start 26 pixels apart and a field is 22 high, which leaves a gap of 4.
constexpr int kRowHeight = 26;
constexpr int kFieldHeight = 22;
constexpr int kMargin = 15; // the right edge of every control, inside the pane's width

// The picker index of each colour field, -1 for the two pattern fields.
constexpr int kPickerOf[7] = {0, 1, 2, -1, 3, 4, -1};
constexpr int kPickerIds[5] = {1401, 1404, 1405, 1407, 1408};

TM_COLOR ToStyleColor(const QColor& color)
{
    return TM_COLOR::Rgb(std::uint8_t(color.red()), std::uint8_t(color.green()), std::uint8_t(color.blue()));
}

// A packed field colour as the picker shows it: the top byte is not shown.
QColor ToPickerColor(std::uint32_t packed)
{
    // Red is the lowest byte, then green, then blue: 0x00FF8000 gives red 0, green 128, blue 255.
    // The shift binds tighter than the mask, so it is done first.
    return QColor(int(packed & 0xFF), int(packed >> 8 & 0xFF), int(packed >> 16 & 0xFF));
}

// Undoes ToPickerColor but sets the top byte to 0xFF, so black from a picker is stored as
// 0xFF000000 and differs from a field value of 0 that also shows black.
std::uint32_t FromPickerColor(const QColor& color)
{
    return 0xFF000000u | std::uint32_t(color.red()) | std::uint32_t(color.green()) << 8
           | std::uint32_t(color.blue()) << 16;
}

// A kind the list does not have selects nothing.
int ListIndex(int kind)
{
    return kind >= 0 && kind < CGTPatternList::kKinds ? kind : -1;
}

// Hands the popup's rows back to the list, so that a row and the closed box are drawn by the same
// PaintItem. As a child of the list it is deleted along with it.
class PatternDelegate : public QStyledItemDelegate {
public:
    explicit PatternDelegate(CGTPatternList& list) : QStyledItemDelegate(&list), m_list(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The rows were added in kind order, so the row number is the kind.
        m_list.PaintItem(*painter, option.rect, index.row(), option.state & QStyle::State_Selected);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return {option.rect.width(), CGTPatternList::kItemHeight};
    }

private:
    CGTPatternList& m_list;
};

} // namespace

// ---- colour picker -------------------------------------------------------------------------

CGTColorPicker::CGTColorPicker(const QString& name, QWidget* parent) : QPushButton(parent)
{
    setAccessibleName(name);
    QObject::connect(this, &QPushButton::clicked, this, [this] { Choose(); });
}

void CGTColorPicker::SetColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

// Runs the dialog and reports an accepted colour; a cancelled one changes nothing. The colour must
// be set before m_chosen runs, because the pane's handler ends in Store, which reads it back
// through GetColor.
void CGTColorPicker::Choose()
{
    QColorDialog dialog(m_color, window());
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (RunDialog(dialog) != QDialog::Accepted)
        return;
    // When the dialog has no valid selected colour, the one it currently shows is taken.
    const QColor chosen = dialog.selectedColor().isValid() ? dialog.selectedColor() : dialog.currentColor();
    // Comparing two QColors also compares their colour model, so an HSV colour would differ from
    // the RGB one that ToPickerColor builds for the same shade. Store relies on that comparison.
    SetColor(chosen.toRgb());
    if (m_chosen)
        m_chosen();
}

void CGTColorPicker::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);
    const QRect swatch = rect().adjusted(5, 5, -5, -5);
    painter.fillRect(swatch, isEnabled() ? m_color : palette().color(QPalette::Button));
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    // drawRect with a one pixel pen reaches one pixel past the width and height, so the rectangle
    // is shrunk to keep the frame on the swatch.
    painter.drawRect(swatch.adjusted(0, 0, -1, -1));
}

// ---- pattern list --------------------------------------------------------------------------

CGTPatternList::CGTPatternList(CGTColorPicker& foreground, CGTColorPicker& background, QWidget* parent)
    : QComboBox(parent), m_foreground(foreground), m_background(background)
{
    setItemDelegate(new PatternDelegate(*this));
    // The items stay empty because PaintItem draws them; only their number and index count, and
    // the index is the fill kind.
    for (int kind = 0; kind < kKinds; ++kind)
        addItem(QString());
    setMaxVisibleItems(12);
}

QColor CGTPatternList::SwatchColor(const CGTColorPicker& picker) const
{
    return picker.isEnabled() ? picker.GetColor() : palette().color(QPalette::Button);
}

void CGTPatternList::PaintItem(QPainter& painter, const QRect& rect, int kind, bool highlighted) const
{
    painter.save();
    const int dpi = painter.device() ? painter.device()->logicalDpiX() : 96;
    // Scales the column with the device: 20 pixels at 96 dpi, 30 at 144.
    const int labelWidth = dpi * 20 / 96;
    const QRect label(rect.left(), rect.top(), labelWidth, rect.height());
    const QRect swatch(rect.left() + labelWidth, rect.top(), std::max(0, rect.width() - labelWidth), rect.height());
    {
        // The inner block destroys graphics before the painter itself is used again for the texts
        // and the frame.
        CTMGdiPlusDraw graphics(painter, false);
        // QRect::right() is one less than left plus width, so the edges are added up here: a
        // swatch at 20 with width 60 ends at 80, not 79.
        const CQNRect bounds(swatch.left(), swatch.top(), swatch.left() + swatch.width(), swatch.top() + swatch.height());
        CTMBrush brush;
        CreateFillBrush(brush, kind, ToStyleColor(SwatchColor(m_foreground)), ToStyleColor(SwatchColor(m_background)),
                        &bounds);
        graphics.BeginPath();
        graphics.AddRectangle(bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top);
        graphics.FillPath(brush);
    }
    QFont font = QApplication::font();
    font.setPointSizeF(7.0);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    if (kind == 0)
        painter.drawText(swatch.adjusted(2, 2, -2, -2), flags, QString::fromStdU16String(GTText::DlgFormatNoFill.Text()));
    painter.drawText(label.adjusted(2, 2, -2, -2), flags, QStringLiteral("%1:").arg(kind));
    painter.setPen(highlighted ? QColor(0, 0, 255) : palette().color(QPalette::Base));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    painter.restore();
}

// The style draws the empty box with its arrow, then PaintItem draws the current kind into the
// edit field. With no selection (index -1) the box stays empty.
void CGTPatternList::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    if (currentIndex() < 0)
        return;
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    PaintItem(painter, field, currentIndex(), false);
}

// ---- the pane ------------------------------------------------------------------------------

CGTDlgLineFormat::CGTDlgLineFormat(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("lineFormatPane"));
    const char* const pickerNames[5] = {"Color", "FGColor", "BGColor", "FGColor", "BGColor"};
    for (int i = 0; i < 5; ++i) {
        m_pickers[size_t(i)] = new CGTColorPicker(QString::fromLatin1(pickerNames[i]), this);
        m_pickers[size_t(i)]->setObjectName(QStringLiteral("c%1").arg(kPickerIds[i]));
    }
    // The lists bind references to their pickers, so the pickers have to exist by now: 1 and 2
    // colour the fill list, 3 and 4 the completion list.
    m_fillKind = new CGTPatternList(*m_pickers[1], *m_pickers[2], this);
    m_fillKind->setObjectName(QStringLiteral("c1406"));
    m_completeKind = new CGTPatternList(*m_pickers[3], *m_pickers[4], this);
    m_completeKind->setObjectName(QStringLiteral("c1409"));
    const int separatorIds[3] = {1049, 1050, 1051};
    const char* const groups[3] = {"Text Format:", "Fill Format:", "Complete Format:"};
    for (int i = 0; i < 3; ++i) {
        auto* group = new QLabel(QString::fromLatin1(groups[i]), this);
        // These labels have no members; Layout finds them again by "group" or "label" plus the
        // index, so the names must agree with the ones there.
        group->setObjectName(QStringLiteral("group%1").arg(i));
        m_separators[size_t(i)] = new QFrame(this);
        m_separators[size_t(i)]->setObjectName(QStringLiteral("c%1").arg(separatorIds[i]));
        m_separators[size_t(i)]->setFrameShape(QFrame::HLine);
        m_separators[size_t(i)]->setFrameShadow(QFrame::Sunken);
    }
    // In field order, the same as in kPickerOf and in the rows of Layout; the two "Pattern:"
    // entries, 3 and 6, are the fields without a picker.
    const char* const labels[7] = {"Text color:",       "Foreground Color:", "Background Color:", "Pattern:",
                                   "Foreground Color:", "Background Color:", "Pattern:"};
    for (int field = 0; field < 7; ++field) {
        auto* label = new QLabel(QString::fromLatin1(labels[field]), this);
        label->setObjectName(QStringLiteral("label%1").arg(field));
    }

    for (int field = 0; field < 7; ++field)
        if (const int picker = kPickerOf[field]; picker >= 0)
            m_pickers[size_t(picker)]->SetChosenHandler([this, field] {
                // The lists' swatches show the fill colours.
                if (field != CGTLineDlgData::TextColor) {
                    m_fillKind->update();
                    m_completeKind->update();
                }
                // Passing the field makes Store write this colour even when it looks the same as
                // the one shown before.
                Store(field);
            });
    // activated: only the user's choice, never a fill.
    QObject::connect(m_fillKind, &QComboBox::activated, this, [this] { Store(CGTLineDlgData::FillKind); });
    QObject::connect(m_completeKind, &QComboBox::activated, this, [this] { Store(CGTLineDlgData::CompleteKind); });
    EnableControls(false);
    // Gives the controls their places before a first resize event arrives.
    Layout(width());
}

CGTDlgLineFormat::~CGTDlgLineFormat() = default;

// Null when there is no controller or it is of another type, so the result has to be tested.
CGTLineDlgController* CGTDlgLineFormat::Controller() const
{
    return dynamic_cast<CGTLineDlgController*>(GetController());
}

CGTLineDlgData* CGTDlgLineFormat::Data() const
{
    CGTLineDlgController* controller = Controller();
    return controller ? controller->GetData() : nullptr;
}

// Answers false only when there is no data. The -1 matches no field, so Store keeps the stored
// value of a colour whose picker still shows it. True does not promise a write, since Store also
// returns early for invalid data or while another Store is running.
bool CGTDlgLineFormat::SaveData()
{
    if (!Data())
        return false;
    Store(-1);
    return true;
}

void CGTDlgLineFormat::Store(int pickedField)
{
    CGTLineDlgData* data = Data();
    // m_storing turns away a Store called while the Set calls below are still running, so the
    // values read at the start are written as one set.
    if (!data || !data->IsValid() || m_storing)
        return;
    m_storing = true;
    // A picker the user did not touch keeps the field's value when it shows it: the top byte
    // is not shown, and a field whose objects differ shows black for a value of 0. Storing the
    // picker's colour would write every untouched field to every object.
    auto color = [&](int field, std::uint32_t current) {
        const QColor shown = m_pickers[size_t(kPickerOf[field])]->GetColor();
        // With a current value of 0 the picker shows black: untouched, the field stays 0; if the
        // user picked black for it, it becomes 0xFF000000.
        if (field != pickedField && ToPickerColor(current) == shown)
            return current;
        return FromPickerColor(shown);
    };
    // A list without a choice (a kind out of range) keeps its field.
    auto kind = [](const CGTPatternList& list, int current) { return list.currentIndex() < 0 ? current : list.currentIndex(); };
    // Everything is read first: each set value reaches the styles at once.
    const std::uint32_t text = color(CGTLineDlgData::TextColor, data->textColor.Get());
    const std::uint32_t fill = color(CGTLineDlgData::FillColor, data->fillColor.Get());
    const std::uint32_t back = color(CGTLineDlgData::FillBackColor, data->fillBackColor.Get());
    const int fillKind = kind(*m_fillKind, data->fillKind.Get());
    const std::uint32_t done = color(CGTLineDlgData::CompleteColor, data->completeColor.Get());
    const std::uint32_t doneBack = color(CGTLineDlgData::CompleteBackColor, data->completeBackColor.Get());
    const int doneKind = kind(*m_completeKind, data->completeKind.Get());
    data->textColor.Set(text);
    data->fillColor.Set(fill);
    data->fillBackColor.Set(back);
    data->fillKind.Set(fillKind);
    data->completeColor.Set(done);
    data->completeBackColor.Set(doneBack);
    data->completeKind.Set(doneKind);
    m_storing = false;
}

// Filling stores nothing: SetColor does not call the chosen handler, and setCurrentIndex does not
// emit activated. Data of another type leaves the pane as it is.
void CGTDlgLineFormat::FillControls(CNBDlgData* base)
{
    auto* data = dynamic_cast<CGTLineDlgData*>(base);
    if (!data)
        return;
    m_pickers[0]->SetColor(ToPickerColor(data->textColor.Get()));
    m_pickers[1]->SetColor(ToPickerColor(data->fillColor.Get()));
    m_pickers[2]->SetColor(ToPickerColor(data->fillBackColor.Get()));
    m_fillKind->setCurrentIndex(ListIndex(data->fillKind.Get()));
    const bool completion = data->HasCompletion();
    for (QWidget* control : {static_cast<QWidget*>(m_pickers[3].data()), static_cast<QWidget*>(m_pickers[4].data()),
                             static_cast<QWidget*>(m_completeKind.data())})
        control->setEnabled(completion);
    if (completion) {
        m_pickers[3]->SetColor(ToPickerColor(data->completeColor.Get()));
        m_pickers[4]->SetColor(ToPickerColor(data->completeBackColor.Get()));
        m_completeKind->setCurrentIndex(ListIndex(data->completeKind.Get()));
    }
    // The lists are not told when a picker's colour or enabled state changes, so they are
    // repainted even if their own index stayed the same.
    m_fillKind->update();
    m_completeKind->update();
}

// Switches the completion controls along with the rest, so after switching on, FillControls has to
// run to disable them again for data without completion.
void CGTDlgLineFormat::EnableControls(bool on)
{
    for (const QPointer<CGTColorPicker>& picker : m_pickers)
        picker->setEnabled(on);
    m_fillKind->setEnabled(on);
    m_completeKind->setEnabled(on);
    for (QLabel* label : findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        label->setEnabled(on);
    for (const QPointer<QFrame>& separator : m_separators)
        separator->setEnabled(on);
}

void CGTDlgLineFormat::resizeEvent(QResizeEvent* event)
{
    Layout(event->size().width());
    QWidget::resizeEvent(event);
}

// Places the controls by hand in ten rows: headings in rows 0, 2 and 6, fields in the others. Only
// the width counts; the pane's height is not looked at.
void CGTDlgLineFormat::Layout(int cx)
{
    // The fields start right of the widest label, whatever the font.
    int fieldLeft = kMinFieldLeft;
    // A label 100 pixels wide moves the fields to 8 + 100 + 6 = 114; up to a width of 78 the
    // minimum of 92 holds.
    for (int f = 0; f < 7; ++f)
        if (auto* label = findChild<QLabel*>(QStringLiteral("label%1").arg(f), Qt::FindDirectChildrenOnly))
            fieldLeft = std::max(fieldLeft, kLeft + label->sizeHint().width() + 6);
    auto top = [](int row) { return 8 + row * kRowHeight; };
    auto field = [cx, fieldLeft, &top](QWidget* w, int row) {
        // In a pane 200 wide with fields at 92 this gives 200 - 15 - 92 = 93; the floor of 10
        // keeps the width positive in a very narrow pane.
        w->setGeometry(fieldLeft, top(row), std::max(10, cx - kMargin - fieldLeft), kFieldHeight);
    };
    auto group = [this, cx, &top](int index, int row) {
        auto* label = findChild<QLabel*>(QStringLiteral("group%1").arg(index), Qt::FindDirectChildrenOnly);
        const int width = label ? label->sizeHint().width() : 0;
        if (label)
            label->setGeometry(kLeft, top(row), width, kFieldHeight);
        const int left = kLeft + width + 6;
        // Half the field height down, 11 pixels, the line is level with the middle of its heading.
        m_separators[size_t(index)]->setGeometry(left, top(row) + kFieldHeight / 2, std::max(10, cx - kMargin - left), 2);
    };
    // Field rows: the text colour, then the three fill fields, then the three completion fields.
    const int rows[7] = {1, 3, 4, 5, 7, 8, 9};
    // A second pass, because fieldLeft is final only once every label has been measured. It leaves
    // 4 pixels free before the field.
    for (int f = 0; f < 7; ++f)
        if (auto* label = findChild<QLabel*>(QStringLiteral("label%1").arg(f), Qt::FindDirectChildrenOnly))
            label->setGeometry(kLeft, top(rows[f]), fieldLeft - kLeft - 4, kFieldHeight);
    group(0, 0);
    field(m_pickers[0], rows[0]);
    group(1, 2);
    field(m_pickers[1], rows[1]);
    field(m_pickers[2], rows[2]);
    field(m_fillKind, rows[3]);
    group(2, 6);
    // rows is indexed by field and m_pickers by picker; the pattern at field 3 has no picker, so
    // from here on the two differ by one.
    field(m_pickers[3], rows[4]);
    field(m_pickers[4], rows[5]);
    field(m_completeKind, rows[6]);
}
