/*
 * Keeps the page layout of a printer in the application's property store and puts it back on later
 * printers. Lengths pass through as whole tenths of a millimetre. Storing writes seven integers
 * under one key, and reading accepts them only as a complete, in-range set, so a printer never
 * gets a partly stored layout. A separate function copies resolution and printable size into the
 * framework's printer information.
 */
#include "platform/WQNPrintSetup.h"

#include "framework/QNAppProperty.h"
#include "framework/QNApplication.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>

#include <cmath>
#include <optional>

namespace {

constexpr char16_t kKey[] = u"Print Setup";
// Lengths in tenths of a millimetre, as the page settings keep them; a side of a page is at
// most 10 m (a plotter roll), a margin less than that.
constexpr std::int32_t kMaxLength = 100000;

// Width and height are those of the paper itself, before rotation: landscape A4 is 2100 by 2970
// with landscape 1.
struct StoredPage {
    std::int32_t width = 0, height = 0;
    std::int32_t landscape = 0;
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// Rounds to the nearest tenth: 215.9 mm gives 2159 and 12.34 mm gives 123.
std::int32_t Tenths(double millimetres) { return static_cast<std::int32_t>(std::lround(millimetres * 10.0)); }

std::optional<StoredPage> ReadStored()
{
    CQNCountedHandle handle = GetAppProperty(1);
    CQNAppProperty* store = AppPropertyOf(handle);
    if (!store)
        return std::nullopt;
    const QNPropertyKey root = store->OpenRootKey();
    const QNPropertyKey key = root == QNPropertyKey::Null ? root : store->OpenKey(root, kKey);
    // The root is closed on both outcomes, before the result of opening the key is tested, so that
    // no return leaves it open.
    if (root != QNPropertyKey::Null)
        store->CloseKey(root);
    if (key == QNPropertyKey::Null)
        return std::nullopt;
    StoredPage page;
    bool ok = true;
    // Every value is read even after one has failed, since ReadInt stands before ok in the
    // conjunction; a single failure still rejects the whole set.
    for (auto [name, value] : {std::pair{u"PaperWidth", &page.width}, std::pair{u"PaperHeight", &page.height},
                               std::pair{u"Landscape", &page.landscape}, std::pair{u"MarginLeft", &page.left},
                               std::pair{u"MarginTop", &page.top}, std::pair{u"MarginRight", &page.right},
                               std::pair{u"MarginBottom", &page.bottom}})
        ok = store->ReadInt(key, name, *value) && ok;
    store->CloseKey(key);
    // Paper sides need at least 1 and margins at least 0, so a zero-sized paper is refused while a
    // zero margin passes.
    const auto length = [](std::int32_t v, std::int32_t low) { return v >= low && v <= kMaxLength; };
    if (!ok || !length(page.width, 1) || !length(page.height, 1) || (page.landscape != 0 && page.landscape != 1) ||
        !length(page.left, 0) || !length(page.top, 0) || !length(page.right, 0) || !length(page.bottom, 0))
        return std::nullopt;
    return page;
}

} // namespace

bool StorePrintSetup(const QPrinter& printer)
{
    CQNCountedHandle handle = GetAppProperty(1);
    CQNAppProperty* store = AppPropertyOf(handle);
    if (!store)
        return false;
    const QPageLayout layout = printer.pageLayout();
    const QSizeF paper = layout.pageSize().size(QPageSize::Millimeter);
    const QMarginsF margins = layout.margins(QPageLayout::Millimeter);
    const QNPropertyKey root = store->OpenRootKey();
    const QNPropertyKey key = root == QNPropertyKey::Null ? root : store->CreateKey(root, kKey);
    if (root != QNPropertyKey::Null)
        store->CloseKey(root);
    if (key == QNPropertyKey::Null)
        return false;
    bool ok = true;
    for (auto [name, value] : {std::pair{u"PaperWidth", Tenths(paper.width())},
                               std::pair{u"PaperHeight", Tenths(paper.height())},
                               std::pair{u"Landscape", layout.orientation() == QPageLayout::Landscape ? 1 : 0},
                               std::pair{u"MarginLeft", Tenths(margins.left())},
                               std::pair{u"MarginTop", Tenths(margins.top())},
                               std::pair{u"MarginRight", Tenths(margins.right())},
                               std::pair{u"MarginBottom", Tenths(margins.bottom())}})
        ok = store->WriteInt(key, name, value) && ok;
    store->CloseKey(key);
    // Flush runs even when a write failed, and the result is true only if both the writes and the
    // flush succeeded.
    return store->Flush() && ok;
}

void ApplyPrintSetup(QPrinter& printer)
{
    const std::optional<StoredPage> page = ReadStored();
    if (!page)
        return;
    // A stored size that matches a named paper becomes that paper, so the printer picks its tray.
    const QPageSize size(QSizeF(page->width / 10.0, page->height / 10.0), QPageSize::Millimeter, QString(),
                         QPageSize::FuzzyMatch);
    // Back from tenths to millimetres, so a stored 127 is a margin of 12.7.
    const QMarginsF margins(page->left / 10.0, page->top / 10.0, page->right / 10.0, page->bottom / 10.0);
    printer.setPageLayout(QPageLayout(size, page->landscape ? QPageLayout::Landscape : QPageLayout::Portrait, margins,
                                      QPageLayout::Millimeter));
}

void ReadPrinterDots(const QPrinter& printer, CQNPrinterInfo& info)
{
    info.printerDpiX = printer.logicalDpiX();
    info.printerDpiY = printer.logicalDpiY();
    // The paintable area's corner on the paper, in dots at the printer's resolution.
    const QRect paper = printer.pageLayout().paintRectPixels(printer.resolution());
    info.offsetX = paper.left();
    info.offsetY = paper.top();
    info.widthDots = printer.width();
    info.heightDots = printer.height();
    // 4800 dots at 600 dpi make 8 inches; a resolution of 0 gives 0 instead of a division by zero.
    info.widthInches = info.printerDpiX > 0 ? info.widthDots / info.printerDpiX : 0.0;
    info.heightInches = info.printerDpiY > 0 ? info.heightDots / info.printerDpiY : 0.0;
}
