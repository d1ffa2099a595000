/*
 * Carries a workspace's currency format and working-time factors between its document and the
 * dialog's data. SetData fills the data and remembers the document; Apply writes the modified
 * values back to that same document. CreateData forgets the document, so once the data has been
 * reset, Apply does nothing until SetData has succeeded again.
 */
#include "appdata/GTWorkspasePropDlgController.h"

#include "kernel/QNKernelProperty.h"
#include "kernel/QNUpdateBracket.h"
#include "model/GTDocument.h"
#include "model/GTModelKernel.h"

namespace {

INBFormatManager* FormatsOf(const CGTDocument& document)
{
    // The cast answers null when the manager is not an INBFormatManager, and both callers then
    // return before changing anything.
    return dynamic_cast<INBFormatManager*>(document.GetFormatManager());
}

int ReadInt(CQNKernelProperty& properties, std::int32_t id, int fallback)
{
    const CQNVariant* value = properties.GetValue(id);
    // The fallback stands in only for a missing value; a stored 0 is answered as 0.
    return value ? value->ToInt() : fallback;
}

} // namespace

CGTWorkspasePropDlgData::CGTWorkspasePropDlgData()
{
    // The three factors start with the same numbers that SetData falls back on. Fill leaves the
    // states unchanged, so a fresh data object holds nothing that Apply would write.
    currencyDigits.Fill(2);
    hoursPerDay.Fill(8);
    hoursPerWeek.Fill(40);
    daysPerMonth.Fill(20);
}

std::unique_ptr<CNBDlgData> CGTWorkspasePropDlgController::CreateData()
{
    m_document = nullptr;
    auto data = std::make_unique<CGTWorkspasePropDlgData>();
    // The listener is kept in the data object, so each new one has to be given it again.
    data->SetListener(this);
    return data;
}

void CGTWorkspasePropDlgController::SetData(CGTDocument* document)
{
    CGTWorkspasePropDlgData* data = GetData();
    INBFormatManager* formats = document ? FormatsOf(*document) : nullptr;
    CQNKernelProperty* properties = document ? GTGetKernelProperty(document->GetKernel()) : nullptr;
    if (!data || !formats || !properties)
        return;
    SetActive(false);
    m_document = document;
    data->currencySymbol.Fill(formats->GetCurrencySymbol());
    data->costFormat.Fill(static_cast<ENBCostFormat>(formats->GetCostFormat()));
    data->currencyDigits.Fill(formats->GetCurrencyDigits());
    data->hoursPerDay.Fill(ReadInt(*properties, kGTPropHoursPerDay, 8));
    data->hoursPerWeek.Fill(ReadInt(*properties, kGTPropHoursPerWeek, 40));
    data->daysPerMonth.Fill(ReadInt(*properties, kGTPropDaysPerMonth, 20));
    // Raised only after every state is filled, because a view shows the values as soon as the data
    // is valid.
    data->SetValid(true);
    SetActive(true);
}

void CGTWorkspasePropDlgController::Apply()
{
    CGTWorkspasePropDlgData* data = GetData();
    CGTDocument* document = m_document;
    INBFormatManager* formats = document ? FormatsOf(*document) : nullptr;
    CQNKernel* kernel = document ? document->GetKernel() : nullptr;
    CQNKernelProperty* properties = GTGetKernelProperty(kernel);
    if (!data || !formats || !properties)
        return;
    SetActive(false);
    // A value changed and then set back does not count: digits filled with 2, set to 3 and then to
    // 2 again are unchanged and are not written.
    const auto modified = [](const CBaseValueState& state) { return state.GetState() == ValueStateModified; };
    {
        // The inner block closes this batch of format changes before the document is marked
        // modified and before the kernel update begins.
        CNBFormatManagerChange change(*formats);
        if (modified(data->currencySymbol))
            formats->SetCurrencySymbol(data->currencySymbol.Get());
        if (modified(data->costFormat))
            formats->SetCostFormat(data->costFormat.Get());
        if (modified(data->currencyDigits))
            formats->SetCurrencyDigits(data->currencyDigits.Get());
    }
    // The currency lives in the file but outside the kernel: no event marks the document.
    if (modified(data->currencySymbol) || modified(data->costFormat) || modified(data->currencyDigits))
        document->SetModified(true);
    // Tested as a whole first, so that an OK that changed no factor opens no kernel update.
    if (modified(data->hoursPerDay) || modified(data->hoursPerWeek) || modified(data->daysPerMonth)) {
        // One OK is one undo step, however many of the factors changed.
        CQNUpdateBracket<CQNKernel> update(*kernel);
        if (modified(data->hoursPerDay))
            properties->SetInt(kGTPropHoursPerDay, data->hoursPerDay.Get());
        if (modified(data->hoursPerWeek))
            properties->SetInt(kGTPropHoursPerWeek, data->hoursPerWeek.Get());
        if (modified(data->daysPerMonth))
            properties->SetInt(kGTPropDaysPerMonth, data->daysPerMonth.Get());
    }
    SetActive(true);
}
