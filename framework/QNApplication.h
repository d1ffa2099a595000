#pragma once
// The framework application object and the printer information printing reads.
//
// GetQNApplication() answers the process's instance, made on first use and deleted at
// exit by the auto-release list. The application data presets the printer information
// with A4 defaults; preparing a print job overwrites it from the real printer.

#include "kernel/QNAutoReleaseObject.h"
#include "kernel/RTTIObject.h"

// Resolutions in dots per inch; offsets and dot sizes in printer dots.
struct CQNPrinterInfo {
    double printerDpiX = 0.0;
    double printerDpiY = 0.0;
    double screenDpiX = 0.0;
    double screenDpiY = 0.0;
    double offsetX = 0.0; // left of the printable area
    double offsetY = 0.0; // top of the printable area
    double widthInches = 0.0;
    double heightInches = 0.0;
    double widthDots = 0.0;
    double heightDots = 0.0;

    // A4 at 300 dots per inch, as the application presets it before any printer is known.
    void SetA4Defaults();
};

class IQNApplicationDelegate : public virtual RTTIObject {
public:
    QN_RTTI_CLASS(IQNApplicationDelegate)
};

class IQNApplication : public IQNApplicationDelegate {
public:
    QN_RTTI_CLASS(IQNApplication)
    // Called once after construction; true when the framework services came up.
    virtual bool Start() = 0;
    // Called once when the application exits.
    virtual bool Finish() = 0;
    // Asks the windowing platform to end the event loop.
    virtual void Quit() = 0;
    virtual CQNPrinterInfo& GetPrinterInfo() = 0;
};

class CQNApplication : public IQNApplication, public CQNAutoReleaseObject {
public:
    QN_RTTI_CLASS(CQNApplication)
    CQNApplication() = default;

    bool Start() override;
    bool Finish() override;
    void Quit() override;
    CQNPrinterInfo& GetPrinterInfo() override { return m_printerInfo; }

    // The windowing layer installs what Quit calls; without one Quit does nothing.
    using QuitHandler = void (*)();
    static void SetQuitHandler(QuitHandler handler);

protected:
    virtual bool InitServices() { return true; }
    virtual bool ReleaseServices() { return true; }
    virtual bool RegisterDocuments() { return true; }
    virtual bool IsEmbedded() const { return false; }

private:
    CQNPrinterInfo m_printerInfo;
};

// The process's framework application, made on the first call.
CQNApplication* GetQNApplication();
