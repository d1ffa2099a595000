#pragma once
// What the MS Project tag table calls when an element that matters starts or ends: the import
// side of MS Project XML implements it, reading the value cells of the elements that have
// ended through the archive (CNewXmlArch::GetValueCell).
//
// Every handler receives the reading archive and the element's name; OnProjectValue receives
// the id of the project value that ended (CMSProjectTags lists them). The handlers run inside
// the parse; one that throws CNewXmlArch::ErrCode (or anything else, taken as 13) stops it.

class CNewXmlArch;

class CXmlSerializer {
public:
    virtual ~CXmlSerializer() = default;

    virtual void OnTaskStart(CNewXmlArch& archive, const char16_t* name) = 0;
    virtual void OnTaskEnd(CNewXmlArch& archive, const char16_t* name) = 0;
    virtual void OnTimephasedDataStart(CNewXmlArch& archive, const char16_t* name) = 0;
    virtual void OnPredecessorLinkEnd(CNewXmlArch& archive, const char16_t* name) = 0;
    virtual void OnResourceEnd(CNewXmlArch& archive, const char16_t* name) = 0;
    virtual void OnAssignmentEnd(CNewXmlArch& archive, const char16_t* name) = 0;
    virtual void OnBaselineEnd(CNewXmlArch& archive, const char16_t* name) = 0;
    virtual void OnProjectValue(CNewXmlArch& archive, int valueId) = 0;
    virtual void OnCalendarStart(CNewXmlArch& archive, const char16_t* name) = 0;
    virtual void OnCalendarEnd(CNewXmlArch& archive, const char16_t* name) = 0;
    virtual void OnWeekDayStart(CNewXmlArch& archive, const char16_t* name) = 0;
    virtual void OnWeekDayEnd(CNewXmlArch& archive, const char16_t* name) = 0;
    virtual void OnWorkingTimeEnd(CNewXmlArch& archive, const char16_t* name) = 0;
    virtual void OnTimephasedDataEnd(CNewXmlArch&, const char16_t*) {}
    // The type of a task changes nothing in the model.
    virtual void OnTypeEnd(CNewXmlArch&, const char16_t*) {}
    // Where an element starts whose children's cells must not keep the previous element's
    // values (the import empties them here).
    virtual void OnPredecessorLinkStart(CNewXmlArch&, const char16_t*) {}
    virtual void OnBaselineStart(CNewXmlArch&, const char16_t*) {}
    virtual void OnResourceStart(CNewXmlArch&, const char16_t*) {}
    virtual void OnAssignmentStart(CNewXmlArch&, const char16_t*) {}
    virtual void OnWorkingTimeStart(CNewXmlArch&, const char16_t*) {}
};
