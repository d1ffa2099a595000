/*
 * Declares the text constants that GTTexts.cpp defines, together with the lookup that turns a link
 * check's answer into the caption and text of a message box. Including it creates no text: the
 * includers all refer to the one set of objects built in GTTexts.cpp. Callers either fetch a
 * constant by name or pass the check's answer to FindLinkCheckMessage and show the pair it
 * returns. The format texts come along through the include.
 */
#pragma once
// The interface texts of the shell, the views and the dialogs: every key that no lower layer
// registers. Each is registered once, during static initialisation, and fetched by its id
// (GTText::ApplicationName.Text()). Keys the reports or the format manager also show live
// there (reports/GTRTexts.h, format/NBFormatTexts.h).

#include "format/NBFormatTexts.h"
#include "kernel/QNStringManager.h"

#include <cstdint>

namespace GTText {
// The extern matters: a const at namespace scope is otherwise private to each source file, and a
// line without extern would be a definition instead of a declaration. A new text needs its
// declaration here and its definition in GTTexts.cpp; a missing definition shows up only when a
// program that uses the constant is linked.
extern const QNStringId GanttChartWindowName;
extern const QNStringId ProjectsWindowName;
extern const QNStringId ResourceSheetWindowName;
extern const QNStringId NetworkDiagramWindowName;
extern const QNStringId GanttGridColumnNum;
extern const QNStringId GanttGridColumnEarlyStart;
extern const QNStringId GanttGridColumnEarlyFinish;
extern const QNStringId GanttGridColumnLateStart;
extern const QNStringId GanttGridColumnLateFinish;
extern const QNStringId GanttGridColumnStartSlack;
extern const QNStringId GanttGridColumnFinishSlack;
extern const QNStringId GanttGridColumnIsCP;
extern const QNStringId ResourceGridColumnNum;
extern const QNStringId ResourceGridColumnName;
extern const QNStringId ResourceGridColumnType;
extern const QNStringId ResourceGridColumnCost;
extern const QNStringId ResourceGridColumnGroup;
extern const QNStringId ResourceGridColumnEMail;
extern const QNStringId ResourceGridColumnNote;
extern const QNStringId ProjectGridColumnNum;
extern const QNStringId ProjectGridColumnStartDate;
extern const QNStringId MessageCalendarInvalidFormat;
extern const QNStringId MessageCalendarInvalidPeriod;
extern const QNStringId MessageCalendarInvalidStart;
extern const QNStringId MessageTimescaleError;
extern const QNStringId MessageBadRTF;
extern const QNStringId MessageInvalidReportFolder;
// This text and the next two carry numbered placeholders, which have to be filled in before the
// text is shown; GTTexts.cpp says what each stands for.
extern const QNStringId MessageReportFolderNotWritable;
extern const QNStringId MessageReportNotShown;
extern const QNStringId MessageReportNotWritten;
extern const QNStringId MessageWarning;
extern const QNStringId MessageTaskDragWarning;
extern const QNStringId MessageStartFinishDateError;
extern const QNStringId MessagePrintColumnTooWide;
extern const QNStringId MessagePrintRowTooTall;
// The three refusals a user can cause by drawing a link. Each has a caption of its own among the
// header ids below, and FindLinkCheckMessage joins the two.
extern const QNStringId MsgBoxLinkCycleMsg;
extern const QNStringId MsgBoxLinkDifferentProjectsMsg;
extern const QNStringId MsgBoxLinkAlreadyExistsMsg;
extern const QNStringId CaptionForColumnName;
extern const QNStringId CaptionForYes;
extern const QNStringId CaptionForNo;
extern const QNStringId CaptionForPrint;
extern const QNStringId CaptionForPreview;
extern const QNStringId CaptionForOptions;
extern const QNStringId CaptionForPage;
extern const QNStringId CaptionForPhase;
extern const QNStringId CaptionForTask;
extern const QNStringId CaptionForDeadline;
extern const QNStringId CaptionForMilestone;
extern const QNStringId CaptionForLink;
extern const QNStringId ReportOutputHTML;
extern const QNStringId ReportOutputExcel;
extern const QNStringId ReportOutputRTF;
extern const QNStringId DlgFormatNoLine;
extern const QNStringId DlgFormatNoFill;
extern const QNStringId NetworkDiagramQueryNeedUpdate;
extern const QNStringId NetDiagramDrawingTaskInfoData;
extern const QNStringId NetDiagramDrawingTaskCPMData;
extern const QNStringId NetworkDiagramESString;
extern const QNStringId NetworkDiagramEFString;
extern const QNStringId NetworkDiagramESLString;
extern const QNStringId NetworkDiagramLSString;
extern const QNStringId NetworkDiagramLFString;
extern const QNStringId NetworkDiagramLSLString;
extern const QNStringId DlgFilterCopyOfFilterName;
extern const QNStringId DlgFilterNewFilterName;
extern const QNStringId DlgFilterProjectGroup;
extern const QNStringId DlgFilterTaskGroup;
extern const QNStringId DlgFilterResourceGroup;
extern const QNStringId DlgFilterColumnCaption;
extern const QNStringId DlgFilterOperationCaption;
extern const QNStringId DlgFilterValueCaption;
extern const QNStringId DlgFilterOpBegin;
extern const QNStringId DlgFilterOpEnd;
extern const QNStringId DlgFilterOpContains;
extern const QNStringId DlgFilterIsHaveDeadline;
extern const QNStringId DlgFilterDefaultFilterName;
extern const QNStringId FilterAddInvisibleMsgBoxTitle;
extern const QNStringId FilterAddInvisibleMsgBoxText;
extern const QNStringId DlgResourceGridColumnName;
extern const QNStringId DlgResourceGridColumnType;
extern const QNStringId DlgResourceGridColumnUnits;
extern const QNStringId DlgResourceGridColumnManHour;
extern const QNStringId DlgPredessesorsColunmTaskFrom;
extern const QNStringId DlgPredessesorsColunmType;
extern const QNStringId DlgPredessesorsColunmLag;
extern const QNStringId DlgPredessesorsLinkS2S;
extern const QNStringId DlgPredessesorsLinkS2F;
extern const QNStringId DlgPredessesorsLinkF2S;
extern const QNStringId DlgPredessesorsLinkF2F;
extern const QNStringId DlgPageNotAllowedMsg1;
extern const QNStringId DlgPageNotAllowedMsg2;
// The four texts from here on belong to one message: a title, a head, the start of a line that
// names a task, and a closing sentence.
extern const QNStringId MsgLinkErrorTitle;
extern const QNStringId MsgLinkErrorProlog;
extern const QNStringId MsgLinkLineStart;
extern const QNStringId MsgLinkErrorEpilog;
extern const QNStringId MsgBoxResAssPaneErrorMsg;
extern const QNStringId MsgBoxResAssPaneNoTaskSelectedMsg;
extern const QNStringId MsgBoxResAssPaneInvalidViewMsg;
extern const QNStringId MsgBoxResAssPanePhaseSelecedMsg;
extern const QNStringId ResourcePaneUnit;
extern const QNStringId TaskInsert;
extern const QNStringId TaskDelete;
extern const QNStringId UndoTransSltylesName;
extern const QNStringId MsgBoxLinkCycleHeader;
extern const QNStringId MsgBoxLinkDifferentProjectsHeader;
extern const QNStringId MsgBoxLinkAlreadyExistsHeader;
extern const QNStringId MsgBoxLinkIncorrectParamHeader;
extern const QNStringId MsgBoxLinkLinkInternalErrorHeader;
extern const QNStringId MsgBoxLinkIncorrectParamMsg;
extern const QNStringId MsgBoxLinkLinkInternalErrorMsg;
extern const QNStringId DlgAboutURL;
extern const QNStringId UrlMainWebsite;
extern const QNStringId UrlLastUpdate;

// The message box of a refused link: its caption and text by the link check's answer
// (EGTLinkCheck, model/GTLink.h); null for a valid link and for a number outside the answers.
struct LinkCheckMessage {
    // References, not copies: a text is fetched from the constant when it is needed, and the
    // constants live until the program ends. A struct with reference members can be initialised
    // and copied but not assigned, so hold a pointer to it where the message has to change.
    const QNStringId& caption;
    const QNStringId& text;
};
// Takes a plain integer, so this header needs no include of model/GTLink.h. A null result means
// there is no box to show, so test the pointer before reading caption or text.
const LinkCheckMessage* FindLinkCheckMessage(std::int32_t answer);

} // namespace GTText
