/*
 * Turns style bits into a button set and an icon, and passes message box calls to one process-wide
 * presenter, which receives the style undecoded.
 */
#include "framework/QNMessageBox.h"

namespace {
QNMessageBoxPresenter g_presenter = nullptr;
}

QNMessageBoxStyle DecodeMessageBoxStyle(std::uint32_t style)
{
    QNMessageBoxStyle out;
    // Tested before the OK and Cancel bit, so 0x006 gives Yes and No.
    if (style & 0x1C)
        out.buttons = QN_MB_BUTTONS_YESNO;
    else if (style & 0x2)
        out.buttons = QN_MB_BUTTONS_OKCANCEL;
    // The field is compared as one number, not bit by bit: 0x300 is a warning, not information
    // plus question. Other values leave no icon.
    switch (style & 0xF00) {
    case 0x100: out.icon = QN_MB_ICON_INFORMATION; break;
    case 0x200: out.icon = QN_MB_ICON_QUESTION; break;
    case 0x300: out.icon = QN_MB_ICON_WARNING; break;
    case 0x400: out.icon = QN_MB_ICON_ERROR; break;
    default: break;
    }
    return out;
}

QNMessageBoxPresenter SetMessageBoxPresenter(QNMessageBoxPresenter presenter)
{
    QNMessageBoxPresenter previous = g_presenter;
    g_presenter = presenter;
    return previous;
}

int ShowMessageBox(const std::u16string& text, const std::u16string& caption, std::uint32_t style)
{
    return g_presenter ? g_presenter(text, caption, style) : QN_ANSWER_OTHER;
}
