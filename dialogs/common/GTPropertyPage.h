#pragma once
// A page of a property sheet or wizard (CGTPropertySheet). The page object lives as long as its
// sheet; its window exists only while the sheet is shown, and only once the page has been
// activated in that showing. The sheet asks only pages with a window to save or fill, so a
// page the user never opened leaves its part of the data alone.
//
// A concrete page builds its controls in OnInitDialog (the base fills them right after),
// writes them into the sheet's data in SavePage and sets them from it in FillPage. A page that
// checks its values clears its valid flag in SavePage, shows its own message on a refused
// value and sets the flag again only when every value passed; the sheet then stays open on it.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class CGTPropertySheet;
class CNBDialogController;
class CNBDlgData;

// Where a wizard page stands: the first offers no Back, the last offers Finish instead of Next.
enum EGTWizardPosition : int {
    GTWizardFirst = 0,
    GTWizardMiddle = 1,
    GTWizardLast = 2,
};

class CGTPropertyPage {
public:
    explicit CGTPropertyPage(QString caption);
    virtual ~CGTPropertyPage();
    CGTPropertyPage(const CGTPropertyPage&) = delete;
    CGTPropertyPage& operator=(const CGTPropertyPage&) = delete;

    // Writes the controls into data (cast to the sheet's data class); nothing when the cast
    // fails. The sheet does not look at the answer.
    virtual bool SavePage(CNBDlgData* data) = 0;
    // Sets the controls from GetSheetDlgData().
    virtual void FillPage() = 0;
    virtual void SetPageValid(bool valid) { m_valid = valid; }
    virtual bool IsPageValid() const { return m_valid; }

    const QString& GetCaption() const { return m_caption; }
    int GetWizardPosition() const { return m_wizardPosition; }
    void SetWizardPosition(int position) { m_wizardPosition = position; }
    // The page's window while the sheet shows it, else null.
    QWidget* GetWindow() const { return m_window; }
    // Marks the page changed; Apply Now is enabled while a page is changed.
    void SetModified(bool modified = true);
    bool IsModified() const { return m_modified; }

    CGTPropertySheet* GetSheet() const { return m_sheet; }
    // The sheet's controller and its data; null when the page is in no sheet.
    CNBDialogController* GetSheetController() const;
    CNBDlgData* GetSheetDlgData() const;

protected:
    // Builds the page's controls into its window.
    virtual void OnInitDialog(QWidget& window) = 0;
    // Runs each time the page becomes the current one.
    virtual bool OnSetActive() { return true; }
    // The sheet asks every page with a window while it applies: a refusing page (valid flag
    // down) makes the sheet show it and answers false, so the sheet stays open on it.
    virtual bool OnApply();

private:
    friend class CGTPropertySheet;
    // Makes and fills the window inside host, once per showing; false when it already existed.
    bool CreatePageWindow(QWidget& host);
    // Builds and fills the page's controls inside host, runs measure while they stand there,
    // and takes them down again: what the page will need, before it is shown.
    void MeasurePageWindow(QWidget& host, const std::function<void()>& measure);

    QString m_caption;
    CGTPropertySheet* m_sheet = nullptr; // set while the page is in a sheet
    QPointer<QWidget> m_window;          // owned by the sheet's window
    int m_wizardPosition = GTWizardMiddle;
    bool m_valid = true;
    bool m_modified = false;
};
