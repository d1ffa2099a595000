#pragma once
// One task of the network diagram in its drawing: a box 230 wide with a title band (the task
// name) and two sections, "Task Info Data" (start, finish, cost, duration) and "Early / Late
// Dates" (early and late dates and slacks), each under a header bar that opens and closes it
// when clicked. The box holds its texts preformatted; the network-diagram controller fills
// them and places the box. It paints with the network-diagram style (CNBNDStyle).
//
// Height: 40, plus 40 while task info shows, plus 60 while the dates show. Texts, the two
// section flags, origin, size and visibility are in the snapshot record.
//
// Each section is two columns of a label and a value. A value column is 57 wide, which
// holds no short date such as "15 Dec 2026" in the box's font: the controller widens the
// value columns (and with them the box) to its widest value, up to the 115 a value is
// drawn in; anything longer is cut at the column's edge.

#include "drawing/interaction/QNDActiveZone.h"
#include "drawing/kernel/QNDDrawing.h"

#include <cstdint>
#include <string>
#include <string_view>

class CTMBrush;
class CTMFont;
class CTMPen;
class ITMGraphics;

QN_DECLARE_CLASS_RECORD(CNBDNDItemDrawing);

// The face the controller fills a box through; an empty text clears the value.
class INBDNDItemDrawing {
public:
    virtual ~INBDNDItemDrawing() = default;
    virtual void SetName(const std::u16string& text) = 0;
    virtual void SetStart(const std::u16string& text) = 0;
    virtual void SetFinish(const std::u16string& text) = 0;
    virtual void SetDuration(const std::u16string& text) = 0;
    virtual void SetCost(const std::u16string& text) = 0;
    virtual void SetEarlyStart(const std::u16string& text) = 0;
    virtual void SetEarlyFinish(const std::u16string& text) = 0;
    virtual void SetStartSlack(const std::u16string& text) = 0;
    virtual void SetLateStart(const std::u16string& text) = 0;
    virtual void SetLateFinish(const std::u16string& text) = 0;
    virtual void SetFinishSlack(const std::u16string& text) = 0;
};

// The title's text: whole when it has at most limit characters, else as many leading words
// as stay under limit - 3 characters (the first limit - 3 characters when not even the first
// word does), without trailing blanks, followed by "...".
std::u16string TruncateText(std::u16string_view text, std::size_t limit);

// Adds the outline of (l, t, r, b) to the graphics' open path with corners of radius 5:
// corners 0 rounds the top two, 1 the bottom two, 2 all four; any other value none.
void AddRoundedBoxPath(double l, double t, double r, double b, ITMGraphics& graphics, std::int32_t corners);

struct CNBDNDItemDrawingFields {
    std::u16string name, start, finish, duration, cost;
    std::u16string earlyStart, earlyFinish, startSlack, lateStart, lateFinish, finishSlack;
    bool taskInfoShown = false;
    bool datesShown = false;
    bool operator==(const CNBDNDItemDrawingFields&) const = default;
};
using CNBDNDItemDrawingProp = TQNPropT<CQNDDrawingProp, CNBDNDItemDrawingFields>;

class CNBDNDItemDrawing : public CQNDDrawing, public INBDNDItemDrawing {
public:
    QN_RTTI_CLASS(CNBDNDItemDrawing)
    using Prop = CNBDNDItemDrawingProp;
    static constexpr double kWidth = 230.0; // with value columns kValueWidth wide
    static constexpr double kValueWidth = 57.0;
    static constexpr double kMaxValueWidth = 115.0;
    static constexpr std::size_t kTitleLimit = 27;

    using CQNDDrawing::CQNDDrawing;

    std::unique_ptr<CQNStateUndoObjectData> CreateStateData() const override { return std::make_unique<Prop>(); }
    // Both sections shown, the two header zones attached, the network-diagram style.
    void Init() override;
    // The drawing, the eleven texts, both flags, then the two header zones as references.
    void Serialize(CQNArch& archive) override;
    void ResolveRefs() override;

    void SetName(const std::u16string& text) override { SetField(&CNBDNDItemDrawingFields::name, text); }
    void SetStart(const std::u16string& text) override { SetField(&CNBDNDItemDrawingFields::start, text); }
    void SetFinish(const std::u16string& text) override { SetField(&CNBDNDItemDrawingFields::finish, text); }
    void SetDuration(const std::u16string& text) override { SetField(&CNBDNDItemDrawingFields::duration, text); }
    void SetCost(const std::u16string& text) override { SetField(&CNBDNDItemDrawingFields::cost, text); }
    void SetEarlyStart(const std::u16string& text) override { SetField(&CNBDNDItemDrawingFields::earlyStart, text); }
    void SetEarlyFinish(const std::u16string& text) override { SetField(&CNBDNDItemDrawingFields::earlyFinish, text); }
    void SetStartSlack(const std::u16string& text) override { SetField(&CNBDNDItemDrawingFields::startSlack, text); }
    void SetLateStart(const std::u16string& text) override { SetField(&CNBDNDItemDrawingFields::lateStart, text); }
    void SetLateFinish(const std::u16string& text) override { SetField(&CNBDNDItemDrawingFields::lateFinish, text); }
    void SetFinishSlack(const std::u16string& text) override { SetField(&CNBDNDItemDrawingFields::finishSlack, text); }
    // Null for a box whose record is gone.
    const CNBDNDItemDrawingFields* GetFields() const { return ReadT(); }

    void SetTaskInfoShown(bool shown);
    void SetCPMDataShown(bool shown);
    bool IsTaskInfoShown() const;
    bool IsCPMDataShown() const;
    // Width of the widest value text in the box's font on the screen (0 without a screen).
    double MeasureValues() const;
    // Value columns of width w (kept within kValueWidth .. kMaxValueWidth); the box is
    // 2 * (w + 58) wide.
    void SetValueWidth(double w);
    double GetValueWidth() const;

    // The clickable zones over the two header bars (null when making them failed).
    CQNDTriggerActiveZone* GetTaskInfoZone() const { return m_taskInfoZone.Get(); }
    CQNDTriggerActiveZone* GetDatesZone() const { return m_datesZone.Get(); }

    // A header click: the section follows the on state of the clicked zone; then the box's
    // listeners get the zone's CQNDInnerMessageClickZone.
    void OnClickZone(CQNDActiveZone* zone) override;
    void CopyProperties(const CQNDDrawing& source) override;
    void DrawContent(ITMGraphics& graphics) override;
    // Two window pixels on every side at the view's zoom.
    void WidenArea(CQNRect& rect) const override;

private:
    const Prop* ReadT() const { return ReadStateT<Prop>(); }
    Prop* WriteT() { return GetStateT<Prop>(); }
    void SetField(std::u16string CNBDNDItemDrawingFields::*field, const std::u16string& text);
    // Header zones and the box's size by the two flags and the value width.
    void UpdateLayout();
    void UpdateLayout(double width);
    // A panel of the box over r in the frame pen (answered) and the colour pair ending in
    // colorId, its outline by AddRoundedBoxPath's corners.
    CTMPen FillPanel(ITMGraphics& graphics, const CQNRect& r, std::int32_t colorId, std::int32_t corners, bool close);
    void MakeTextTools(CTMFont& font, CTMBrush& brush, std::int32_t sizeId, const CQNRect& area) const;
    void DrawBox(ITMGraphics& graphics, const CNBDNDItemDrawingFields& f);
    void DrawTitle(ITMGraphics& graphics, const CNBDNDItemDrawingFields& f);
    void DrawSectionHeader(ITMGraphics& graphics, const CNBDNDItemDrawingFields& f, int which);
    void DrawExpander(ITMGraphics& graphics, double l, double t, double r, double b, bool shown);
    void DrawTaskInfo(ITMGraphics& graphics, const CNBDNDItemDrawingFields& f);
    void DrawCPMData(ITMGraphics& graphics, const CNBDNDItemDrawingFields& f);
    void DrawCells(ITMGraphics& graphics, const CQNRect& section, int rows, const std::u16string* const* texts);

    CQNObjectRefT<CQNDTriggerActiveZone> m_taskInfoZone;
    CQNObjectRefT<CQNDTriggerActiveZone> m_datesZone;
};
