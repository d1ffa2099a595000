#pragma once
// The framework's message box: its own style bits and answer codes (they are not the
// platform's). Style: bit 1 (0x002) OK and Cancel; any of bits 2-4 (0x004, 0x008, 0x010)
// Yes and No; otherwise OK alone. Icon field (style & 0xF00): 0x100 information,
// 0x200 question, 0x300 warning, 0x400 error. Answers: 0 OK, 2 Yes, 3 No, 1 anything else
// (Cancel, a closed box, no main window to show it over).
//
// The windowing layer installs the presenter that shows the box; without one nothing is
// shown and the answer is 1.

#include <cstdint>
#include <string>

enum QNMessageBoxButtonsEnum : int { QN_MB_BUTTONS_OK = 0, QN_MB_BUTTONS_OKCANCEL = 1, QN_MB_BUTTONS_YESNO = 2 };
enum QNMessageBoxIconEnum : int {
    QN_MB_ICON_NONE = 0,
    QN_MB_ICON_INFORMATION = 1,
    QN_MB_ICON_QUESTION = 2,
    QN_MB_ICON_WARNING = 3,
    QN_MB_ICON_ERROR = 4,
};
enum QNMessageBoxAnswerEnum : int { QN_ANSWER_OK = 0, QN_ANSWER_OTHER = 1, QN_ANSWER_YES = 2, QN_ANSWER_NO = 3 };

struct QNMessageBoxStyle {
    int buttons = QN_MB_BUTTONS_OK;
    int icon = QN_MB_ICON_NONE;
};

QNMessageBoxStyle DecodeMessageBoxStyle(std::uint32_t style);

using QNMessageBoxPresenter = int (*)(const std::u16string& text, const std::u16string& caption,
                                      std::uint32_t style);
// Returns the previous presenter; null removes it.
QNMessageBoxPresenter SetMessageBoxPresenter(QNMessageBoxPresenter presenter);

int ShowMessageBox(const std::u16string& text, const std::u16string& caption, std::uint32_t style);
