#pragma once
// Hands a file or web address to the desktop's opener (xdg-open), which finds the program
// that shows it. Starting the opener is not showing the page: on a desktop without a browser
// it starts, then ends with an error ("no method available"). So the opener is watched, and
// failed runs, on the event loop, when it ends with an error or cannot start at all.
//
// The opener may run as long as the program it started (xdg-open without a desktop waits
// for the browser): it is left running when this program ends, never stopped with it.

#include <QUrl>

#include <functional>

void QNOpenWithDesktop(const QUrl& url, std::function<void()> failed);
