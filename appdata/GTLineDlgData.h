#pragma once
// The data of the line format pane: the text colour, the fill and the completion fill of the
// selected bars and rows. Colours are packed as 0xAABBGGRR (red lowest, alpha on top), the
// layout TM_COLOR(uint32_t) reads; fill kinds are those of CreateFillBrush (0 to 42).

#include "appdata/NBDialogData.h"
#include "graphics/TMColor.h"

#include <cstdint>

// A style colour as the pane holds it, and back.
inline std::uint32_t PackLineColor(const TM_COLOR& color)
{
    return std::uint32_t(color.Red()) | std::uint32_t(color.Green()) << 8 | std::uint32_t(color.Blue()) << 16
           | std::uint32_t(color.Alpha()) << 24;
}
inline TM_COLOR UnpackLineColor(std::uint32_t packed)
{
    return TM_COLOR(packed);
}

class CGTLineDlgData : public CNBDlgData {
public:
    // The field ids, which are also the value states' ids.
    enum Field : int {
        TextColor = 0,
        FillColor = 1,
        FillBackColor = 2,
        FillKind = 3,
        CompleteColor = 4,
        CompleteBackColor = 5,
        CompleteKind = 6,
    };

    CGTLineDlgData()
    {
        textColor.Fill(0xFF000000u);
        fillColor.Fill(0xFFFFFFFFu);
        fillBackColor.Fill(0xFF000000u);
        completeColor.Fill(0xFFFFFFFFu);
        completeBackColor.Fill(0xFF000000u);
    }

    // The selection has a completion format (a task bar's progress part).
    bool HasCompletion() const { return m_completion; }
    void SetCompletion(bool on) { m_completion = on; }

    CValueStateT<std::uint32_t, TextColor> textColor{this};
    CValueStateT<std::uint32_t, FillColor> fillColor{this};
    CValueStateT<std::uint32_t, FillBackColor> fillBackColor{this};
    CValueStateT<int, FillKind> fillKind{this};
    CValueStateT<std::uint32_t, CompleteColor> completeColor{this};
    CValueStateT<std::uint32_t, CompleteBackColor> completeBackColor{this};
    CValueStateT<int, CompleteKind> completeKind{this};

private:
    bool m_completion = false;
};
