#pragma once
// The framework's message box over Qt: shown over the application's main window with the
// buttons and icon the framework's style bits ask for (see framework/QNMessageBox.h).
//
// Tests replace the modal run with a runner that inspects the box and answers a button,
// so that no modal box ever blocks.

#include <QMessageBox>

#include <cstdint>
#include <functional>
#include <string>

// Runs the configured box and answers the button pressed; the default runs exec().
using QNMessageBoxRunner = std::function<QMessageBox::StandardButton(QMessageBox& box)>;
// Returns the previous runner; an empty one restores exec().
QNMessageBoxRunner SetMessageBoxRunner(QNMessageBoxRunner runner);

// The presenter the framework calls; answers 1 when there is no main window.
int ShowQtMessageBox(const std::u16string& text, const std::u16string& caption, std::uint32_t style);
// Makes ShowMessageBox of the framework show Qt boxes.
void InstallMessageBoxPresenter();
