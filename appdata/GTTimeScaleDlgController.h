#pragma once
// Timescale (dialog 8): the two header tiers of a Gantt chart's time scale. SetData copies the
// scale's units, alignments and count into the data; the dialog edits the data and refuses
// tiers that do not fit (GTTimeScaleTiersFit); Apply writes back what the user changed and
// then always recomputes the scale and re-snaps its origin.
//
// ShowModal answers the window's result: 1 after OK, 2 after Cancel.

#include "appdata/GTDialogControllers.h"
#include "appdata/GTTimeScale.h"
#include "appdata/NBDialogData.h"

// Days in one unit (0 year .. 8 minute): 372, 186, 93, 31, 10, 7, 1, 1/24, 1/1440.
double GTTimeScaleDaysPerUnit(int unit);
// Whether a top tier of one unit can stand over count bottom units: the bottom may not be
// coarser than the top, equal units need a count of 1, and otherwise one top unit must last
// at least count bottom units (a month holds 31 days, not 32). Units outside 0..8 never fit.
bool GTTimeScaleTiersFit(int topUnit, int bottomUnit, int count);
// The largest count the bottom tier takes: 365 for days, 100 for any other unit.
int GTTimeScaleMaxCount(int bottomUnit);

class CGTTimeScaleDlgData : public CNBDlgData {
public:
    CGTTimeScaleDlgData();

    CValueStateT<GTTimeScaleUnits, 0> topUnit{this};
    CValueStateT<GTTimeScaleUnits, 1> bottomUnit{this};
    CValueStateT<GTTimeScaleAlign, 2> topAlign{this};
    CValueStateT<GTTimeScaleAlign, 3> bottomAlign{this};
    CValueStateT<int, 4> count{this}; // bottom units per header step
};

class CGTTimeScaleDlgController : public IGTTimeScaleDlgController, public CValueStateListener {
public:
    // The scale is borrowed for one showing; null leaves the data not valid.
    void SetData(CGTTimeScale* timeScale) override;

    std::unique_ptr<CNBDlgData> CreateData() override;
    void Apply() override;

    CGTTimeScaleDlgData* GetData() const { return dynamic_cast<CGTTimeScaleDlgData*>(GetDlgData()); }

private:
    CGTTimeScale* m_timeScale = nullptr;
};
