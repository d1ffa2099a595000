#pragma once
// Page Setup (dialog 18): a workspace's page settings for printing (time range, scaling,
// margins, borders, title, legend, page numbers). SetData copies the document's printing
// properties into the data; the sheet's pages edit the copy; Apply writes it back when it
// differs from what was filled, and only then marks the document modified: the settings are
// stored in the workspace file, but they are no kernel objects, so nothing else would.
//
// The sheet's Print, Preview and Options buttons apply and close it; the command that opened
// the sheet then runs the button's command (GetFollowUpCommand) once the sheet is gone.
//
// The checks of the pages are plain functions below, in the units the pages show.

#include "appdata/GTDialogControllers.h"
#include "appdata/GTPrintingProperties.h"
#include "appdata/NBDialogData.h"

#include <optional>
#include <string>
#include <string_view>

// The document's page settings as the sheet edits them. Margins and border width are in
// tenths of a millimetre, dates day numbers (0 = not set). The range and the title, legend
// and border placements take the printing properties' numbers.
struct SGTPageSetup {
    enum EScaling : int { ActualSize = 0, FitToPages = 1 };

    int scaling = ActualSize;
    int scaleFlag = 1;
    int pagesWide = 1;
    int pagesTall = 1;
    double leftMargin = 100.0;
    double topMargin = 100.0;
    double rightMargin = 100.0;
    double bottomMargin = 100.0;
    int timeRange = CGTPrintingProperties::RangeAll;
    double fromDate = 0.0;
    double toDate = 0.0;
    int titlePlacement = CGTPrintingProperties::PartEveryPage; // own page: a title page
    std::u16string titleText;
    int legendPlacement = CGTPrintingProperties::PartEveryPage; // own page: a legend page
    bool pageNumbers = true;
    int firstPageNumber = 1;
    int borders = CGTPrintingProperties::PartEveryPage; // own page: the outer pages only
    double borderWidth = 2.0;

    bool operator==(const SGTPageSetup&) const = default;
};

// Whether the two would print alike: the dates count only with the time range 1, the only
// one that reads them.
bool GTPageSetupsDiffer(const SGTPageSetup& a, const SGTPageSetup& b);

// The page's length in centimetres from its size in printer dots; 0 without a resolution.
double GTPageLengthCm(double dots, double dotsPerInch);
// The largest margin that leaves the opposite one on the page, never below 0.
double GTMaxMarginCm(double pageCm, double oppositeMarginCm);
// A page count the Page page stores: 1 to 1000.
bool GTIsPageCount(int count);
// The first page number as typed: the decimal number that starts at the first digit (so
// "No. 7" reads 7 and "-3" reads 3); nothing for a text without a digit or a number too
// large for an int.
std::optional<int> GTReadFirstPageNumber(std::u16string_view text);
// The day number of today by the system clock, in UTC.
double GTTodayUtc();

class CGTPageSetupDlgData : public CNBDlgData {
public:
    SGTPageSetup page;
};

class CGTPageSetupDlgController : public IGTPageSetupDlgController {
public:
    // Nothing to edit (the data stays not valid) without a document or its page settings.
    void SetData(CGTDocument* document) override;
    // Runs the sheet with no follow-up command until a print button closes it.
    int ShowModal() override;
    int GetFollowUpCommand() const override { return m_followUp; }
    void SetFollowUpCommand(int command) { m_followUp = command; }

    std::unique_ptr<CNBDlgData> CreateData() override;
    void Apply() override;

    CGTPageSetupDlgData* GetData() const { return dynamic_cast<CGTPageSetupDlgData*>(GetDlgData()); }

private:
    CGTDocument* m_document = nullptr; // borrowed for one showing
    SGTPageSetup m_filled;
    int m_followUp = 0;
};
