#pragma once
// The elements of MS Project XML that the import reads: 95 element-under-parent
// registrations, and the members that turn the start and end of the elements that matter into
// calls of the serializer (with the table's archive).
//
// Elements are matched by name, with case. An element registered under several parents is
// one tag with one value cell: a task without an element of some name still sees the value
// of the last element of that name (the serializer clears the cells where that matters).

#include "exchange/TagTable.h"

class CMSProjectTags : public CCommonTags {
public:
    // Ids of the project values handed to CXmlSerializer::OnProjectValue.
    enum ProjectValue : int {
        kValueAuthor = 5,
        kValueCalendarUID = 10,
        kValueCompany = 11,
        kValueCurrencyDigits = 16,
        kValueCurrencySymbol = 17,
        kValueCurrencySymbolPosition = 18,
        kValueDaysPerMonth = 20,
        kValueFinishDate = 28,
        kValueMinutesPerDay = 38,
        kValueMinutesPerWeek = 39,
        kValueStartDate = 55,
        kValueTitle = 60,
    };
    static constexpr int kRegistrationCount = 95;

    CMSProjectTags(CNewXmlArch* archive, CXmlSerializer* serializer) : CCommonTags(archive, serializer) {}

    bool RegisterTags() override;
    bool IsReady() const override { return true; }

    virtual void OnCalendarStart(const char16_t* name);
    virtual void OnCalendarEnd(const char16_t* name);
    virtual void OnWeekDayStart(const char16_t* name);
    virtual void OnWeekDayEnd(const char16_t* name);
    virtual void OnWorkingTimeEnd(const char16_t* name);
    virtual void OnTaskStart(const char16_t* name);
    virtual void OnTaskEnd(const char16_t* name);
    virtual void OnTypeEnd(const char16_t* name);
    virtual void OnTimephasedDataStart(const char16_t* name);
    virtual void OnTimephasedDataEnd(const char16_t* name);
    virtual void OnBaselineEnd(const char16_t* name);
    virtual void OnPredecessorLinkEnd(const char16_t* name);
    virtual void OnResourceEnd(const char16_t* name);
    virtual void OnAssignmentEnd(const char16_t* name);
    virtual void OnWorkingTimeStart(const char16_t* name);
    virtual void OnBaselineStart(const char16_t* name);
    virtual void OnPredecessorLinkStart(const char16_t* name);
    virtual void OnResourceStart(const char16_t* name);
    virtual void OnAssignmentStart(const char16_t* name);

    virtual void OnTitleEnd(const char16_t* name);
    virtual void OnCompanyEnd(const char16_t* name);
    virtual void OnAuthorEnd(const char16_t* name);
    virtual void OnStartDateEnd(const char16_t* name);
    virtual void OnFinishDateEnd(const char16_t* name);
    virtual void OnCurrencyDigitsEnd(const char16_t* name);
    virtual void OnCurrencySymbolEnd(const char16_t* name);
    virtual void OnCurrencySymbolPositionEnd(const char16_t* name);
    virtual void OnDaysPerMonthEnd(const char16_t* name);
    virtual void OnMinutesPerDayEnd(const char16_t* name);
    virtual void OnMinutesPerWeekEnd(const char16_t* name);
    // The project's calendar only: a CalendarUID directly inside Project.
    virtual void OnCalendarUIDEnd(const char16_t* name);

private:
    void ProjectValue(int id);
};
