#pragma once
// Hooks the Qt-free layers call back through, installed once at start-up (after the
// QApplication exists): the framework's message box shows Qt boxes, the framework
// application's Quit ends the Qt event loop, and bitmap resources load from the window
// layer's own images and the program's Qt resources, and dates are written in the system
// locale's formats.

void InstallFrameworkPlatformServices();
