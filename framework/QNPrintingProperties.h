#pragma once
// The page settings every framework document carries for printing its views: how many
// pages across and down a view is spread over, whether page frames are drawn, the margins
// and the header and footer. The workspace derives its own settings from this and stores
// them; the framework only hands them out.

#include "graphics/TMFont.h"

#include <cstdint>
#include <string>

class CQNPrintingProperties {
public:
    CQNPrintingProperties() = default;
    virtual ~CQNPrintingProperties() = default;

    // 0 actual size, 1 fit to pagesAcross x pagesDown.
    std::int32_t scalingMode = 0;
    // Kept and stored for the page settings; no printing step reads it.
    std::int32_t reservedSetting = 0;
    std::int32_t pagesAcross = 1;
    std::int32_t pagesDown = 1;
    std::uint8_t pageFrame = 0;
    // Margins in the units of the document's page size (tenths of a millimetre).
    double leftMargin = 0.0;
    double topMargin = 0.0;
    double rightMargin = 0.0;
    double bottomMargin = 0.0;
    std::u16string headerText;
    std::u16string footerText;
    CTMFont headerFont;
    CTMFont footerFont;
};
