#pragma once
// The workspace's page settings for printing and previewing its views (item 150 of the
// native file): the framework's margins, scaling and fit-to pages, and the workspace's own
// print range, title, legend, page numbers and page borders. The Page Setup sheet reads and
// writes them; the view controllers' pagination reads them. Not part of the undo history.
//
// Setting a range date switches the print range to 1 (dates), so a caller applying a whole
// set sets both dates first and the print range last.
//
// Loading bounds what a damaged or foreign file may hold, since the pagination divides by
// and loops over these values: pages 1 to 1000, scaling 0 or 1, the range and the three
// modes 0 to 2, margins and the border width finite and not negative, leaving some of the
// document's page; dates finite. The reserved setting is kept as it was read.
//
// Stored form (little-endian): reserved setting (u32), two reserved doubles (written 0.0,
// ignored), margins left, top, right, bottom (doubles), scaling mode, pages wide, pages tall,
// print range (u32 each), range from, range to (doubles), title mode (u32), title text
// (archive string), legend mode (u32), print page numbers (byte), first page number (i32),
// border mode (u32), border width (double).

#include "framework/QNPrintingProperties.h"
#include "kernel/QNSerializationItem.h"

#include <cstdint>
#include <string>

class IQNDocument;

class CGTPrintingProperties final : public CQNPrintingProperties, public IQNSerializationItem {
public:
    static constexpr std::uint32_t kItemID = 150;
    static constexpr std::int32_t kMaxPages = 1000;
    static constexpr double kDefaultMargin = 100.0;     // tenths of a millimetre: 1 cm
    static constexpr double kDefaultBorderWidth = 2.0;  // tenths of a millimetre

    enum EPrintRange : std::int32_t { RangeColumns = 0, RangeDates = 1, RangeAll = 2 };
    // Title, legend and border modes.
    enum EPartMode : std::int32_t { PartNone = 0, PartEveryPage = 1, PartOwnPage = 2 };

    // A new workspace's settings. document (observed, may be null) gives the page size that
    // the margins of a loaded file must leave room on; without one, A4.
    explicit CGTPrintingProperties(const IQNDocument* document = nullptr);
    ~CGTPrintingProperties() override;

    std::int32_t GetPrintRange() const { return m_printRange; }
    // Both answer 0 unless the print range is 1.
    double GetRangeFrom() const { return m_printRange == RangeDates ? m_rangeFrom : 0.0; }
    double GetRangeTo() const { return m_printRange == RangeDates ? m_rangeTo : 0.0; }
    std::int32_t GetBorderMode() const { return m_borderMode; }
    double GetBorderWidth() const { return m_borderWidth; }
    std::int32_t GetTitleMode() const { return m_titleMode; }
    std::u16string GetTitleText() const { return m_titleText; }
    std::int32_t GetLegendMode() const { return m_legendMode; }
    bool GetPrintPageNumbers() const { return m_printPageNumbers; }
    std::int32_t GetFirstPageNumber() const { return m_firstPageNumber; }

    void SetPrintRange(std::int32_t range) { m_printRange = range; }
    void SetRangeFrom(double date);
    void SetRangeTo(double date);
    void SetBorderMode(std::int32_t mode) { m_borderMode = mode; }
    void SetBorderWidth(double width) { m_borderWidth = width; }
    void SetTitleMode(std::int32_t mode) { m_titleMode = mode; }
    void SetTitleText(const std::u16string& text) { m_titleText = text; }
    void SetLegendMode(std::int32_t mode) { m_legendMode = mode; }
    void SetPrintPageNumbers(bool on) { m_printPageNumbers = on; }
    void SetFirstPageNumber(std::int32_t number) { m_firstPageNumber = number; }

    void Serialize(CQNArch& archive) override;
    std::uint32_t GetItemID() const override { return kItemID; }

private:
    // After a load: every value into the range the pagination can work with.
    void ClampLoaded();

    const IQNDocument* m_document;
    std::int32_t m_printRange = RangeAll;
    double m_rangeFrom = 0.0;
    double m_rangeTo = 0.0;
    std::int32_t m_titleMode = PartEveryPage;
    std::u16string m_titleText;
    std::int32_t m_legendMode = PartEveryPage;
    bool m_printPageNumbers = true;
    std::int32_t m_firstPageNumber = 1;
    std::int32_t m_borderMode = PartEveryPage;
    double m_borderWidth = kDefaultBorderWidth;
};
