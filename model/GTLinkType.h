#pragma once
// What each link type means, in one table: the date of the predecessor it reads, the date of
// the successor it bounds, the Gantt connector's route, the MS Project XML code and its
// name. The propagation bounds, the critical path's passes, the connector and the MS Project
// reader and writer read it; a new type is a new row here.

#include "model/GTLink.h"

#include <cstdint>
#include <iterator>
#include <string_view>

enum EGTLinkEnd : std::uint8_t {
    GTLinkEndStart = 0,
    GTLinkEndFinish = 1,
};

struct SGTLinkTypeInfo {
    EGTLinkType type;
    EGTLinkEnd reads;            // the predecessor's date
    EGTLinkEnd binds;            // the successor's date
    std::int32_t connectorKind;  // INBDGanttLink::Type (views/drawings/NBDGanttLink.h)
    std::int32_t msProjectCode;  // a PredecessorLink's <Type>
    const char* formatTextKey;   // the format manager's text
    std::u16string_view text;    // its default wording
};

// Rows in type order.
inline constexpr SGTLinkTypeInfo kGTLinkTypes[] = {
    {GTLinkStartStart, GTLinkEndStart, GTLinkEndStart, 3, 3, "FormatManagerLinkTypeStartToStart", u"Start to Start"},
    {GTLinkStartFinish, GTLinkEndStart, GTLinkEndFinish, 4, 2, "FormatManagerLinkTypeStartToFinish", u"Start to Finish"},
    {GTLinkFinishStart, GTLinkEndFinish, GTLinkEndStart, 1, 1, "FormatManagerLinkTypeFinishToStart", u"Finish to Start"},
    {GTLinkFinishFinish, GTLinkEndFinish, GTLinkEndFinish, 2, 0, "FormatManagerLinkTypeFinishToFinish",
     u"Finish to Finish"},
};
inline constexpr std::int32_t kGTLinkTypeCount = static_cast<std::int32_t>(std::size(kGTLinkTypes));

// The row of a type; null for a number no type has.
constexpr const SGTLinkTypeInfo* GTFindLinkType(std::int32_t type)
{
    return type >= 0 && type < kGTLinkTypeCount ? &kGTLinkTypes[type] : nullptr;
}

// The row of an MS Project code; null for a code no type has.
constexpr const SGTLinkTypeInfo* GTFindLinkTypeByMsProjectCode(std::int32_t code)
{
    for (const SGTLinkTypeInfo& row : kGTLinkTypes)
        if (row.msProjectCode == code)
            return &row;
    return nullptr;
}
