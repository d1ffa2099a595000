/*
 * Moves a time scale's tier settings into a dialog's data and back, and holds the limits on which
 * tiers go together. CreateData makes the data with the controller as its listener, SetData fills
 * it from a borrowed scale, and Apply writes back the modified fields. Apply needs both the data
 * and a scale, so SetData has to come after CreateData, which clears the scale pointer.
 */
#include "appdata/GTTimeScaleDlgController.h"

double GTTimeScaleDaysPerUnit(int unit)
{
    return 1.0 / GetTimeScaleUnitsPerDay(unit);
}

bool GTTimeScaleTiersFit(int topUnit, int bottomUnit, int count)
{
    const auto known = [](int unit) { return unit >= 0 && unit < kGTTimeScaleUnitCount; };
    if (!known(topUnit) || !known(bottomUnit) || bottomUnit < topUnit)
        return false;
    if (bottomUnit == topUnit)
        return count == 1;
    // The tolerance absorbs rounding: an hour over 60 minutes compares 1/24 with 60 × 1/1440,
    // which should cancel to zero. It is far below one minute (about 0.0007 day), so 61 still
    // fails.
    return GTTimeScaleDaysPerUnit(topUnit) - count * GTTimeScaleDaysPerUnit(bottomUnit) >= -1e-6;
}

int GTTimeScaleMaxCount(int bottomUnit)
{
    return bottomUnit == GTTimeScaleDay ? 365 : 100;
}

CGTTimeScaleDlgData::CGTTimeScaleDlgData()
{
    topUnit.Fill(GTTimeScaleWeek);
    bottomUnit.Fill(GTTimeScaleDay);
    topAlign.Fill(GTTimeScaleAlignCenter);
    bottomAlign.Fill(GTTimeScaleAlignLeft);
    count.Fill(7);
}

std::unique_ptr<CNBDlgData> CGTTimeScaleDlgController::CreateData()
{
    m_timeScale = nullptr;
    auto data = std::make_unique<CGTTimeScaleDlgData>();
    data->SetListener(this);
    return data;
}

void CGTTimeScaleDlgController::SetData(CGTTimeScale* timeScale)
{
    SetActive(false);
    m_timeScale = timeScale;
    // With a null scale the fields keep their earlier values and Apply returns early.
    if (CGTTimeScaleDlgData* data = GetData(); data && timeScale) {
        data->topUnit.Fill(timeScale->GetMajorUnit());
        data->bottomUnit.Fill(timeScale->GetMinorUnit());
        data->topAlign.Fill(timeScale->GetMajorAlign());
        data->bottomAlign.Fill(timeScale->GetMinorAlign());
        data->count.Fill(timeScale->GetMinorCount());
        data->SetValid(true);
    }
    SetActive(true);
}

void CGTTimeScaleDlgController::Apply()
{
    CGTTimeScaleDlgData* data = GetData();
    CGTTimeScale* scale = m_timeScale;
    if (!data || !scale)
        return;
    SetActive(false);
    if (data->topUnit.GetState() == ValueStateModified)
        scale->SetMajorUnit(data->topUnit.Get());
    if (data->bottomUnit.GetState() == ValueStateModified)
        scale->SetMinorUnit(data->bottomUnit.Get());
    if (data->topAlign.GetState() == ValueStateModified)
        scale->SetMajorAlign(data->topAlign.Get());
    if (data->bottomAlign.GetState() == ValueStateModified)
        scale->SetMinorAlign(data->bottomAlign.Get());
    // Comes after the units because a changed count re-applies the origin, which aligns to the
    // minor unit then set.
    if (data->count.GetState() == ValueStateModified)
        scale->SetMinorCount(data->count.Get());
    // Even an alignment alone rebuilds the scale, and the origin snaps to the new grid.
    scale->UpdateScale();
    scale->SetOrigin(scale->GetOrigin());
    SetActive(true);
}
