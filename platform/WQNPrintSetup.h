#pragma once
// The page the user chose in Print Setup: paper size, orientation and margins. It is kept in
// the user's settings (key "Print Setup" below the application root), so it serves every later
// print, preview and command-line print, in this process and the next.
//
// Print Setup calls StorePrintSetup with the printer its dialog edited, then fills the
// framework's printer information from it (ReadPrinterDots), so a pagination before the next
// print already sees the new page. Every place that makes a QPrinter calls ApplyPrintSetup
// before anything reads the printer.

class QPrinter;
struct CQNPrinterInfo;

// False when the settings could not be written.
bool StorePrintSetup(const QPrinter& printer);
// Leaves the printer as it is while nothing was chosen, or when the stored values are out of
// range (a settings file edited by hand).
void ApplyPrintSetup(QPrinter& printer);

// The printer's resolution and printable size into the framework's printer information; the
// screen's resolution is the caller's.
void ReadPrinterDots(const QPrinter& printer, CQNPrinterInfo& info);
