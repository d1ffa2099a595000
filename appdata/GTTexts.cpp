/*
 * Registers the English interface texts under string ids, one constant for each, and maps the
 * answer of a link check to the caption and text of its message box. The constants are built in
 * the order written here, while the program starts, and stay alive until it ends. That lifetime
 * lets FindLinkCheckMessage keep references to them in a table and hand out pointers into it. Code
 * that runs during the static initialisation of another source file must not count on these
 * constants, since the order between source files is not fixed.
 */
#include "appdata/GTTexts.h"

#include "model/GTLink.h"

namespace GTText {
// The id string repeats the constant's name letter for letter, here and in the lines below, odd
// spellings included, so a rename has to change both and the declaration in GTTexts.h. This text
// opens with a space and closes with a dash and a space, so it reads as the middle of a longer
// title, whereas the next three have nothing after the view's name.
const QNStringId GanttChartWindowName("GanttChartWindowName", u" : Gantt Chart - ");
const QNStringId ProjectsWindowName("ProjectsWindowName", u" : Projects");
const QNStringId ResourceSheetWindowName("ResourceSheetWindowName", u" : Resource Sheet");
const QNStringId NetworkDiagramWindowName("NetworkDiagramWindowName", u" : Network Diagram");
// The same "#" is registered three times, under an id for each of the Gantt, resource and project
// grids, so that one can change without the others.
const QNStringId GanttGridColumnNum("GanttGridColumnNum", u"#");
const QNStringId GanttGridColumnEarlyStart("GanttGridColumnEarlyStart", u"Early Start");
const QNStringId GanttGridColumnEarlyFinish("GanttGridColumnEarlyFinish", u"Early Finish");
const QNStringId GanttGridColumnLateStart("GanttGridColumnLateStart", u"Late Start");
const QNStringId GanttGridColumnLateFinish("GanttGridColumnLateFinish", u"Late Finish");
const QNStringId GanttGridColumnStartSlack("GanttGridColumnStartSlack", u"Early Slack");
const QNStringId GanttGridColumnFinishSlack("GanttGridColumnFinishSlack", u"Late Slack");
const QNStringId GanttGridColumnIsCP("GanttGridColumnIsCP", u"CP");
const QNStringId ResourceGridColumnNum("ResourceGridColumnNum", u"#");
const QNStringId ResourceGridColumnName("ResourceGridColumnName", u"Name");
const QNStringId ResourceGridColumnType("ResourceGridColumnType", u"Type");
const QNStringId ResourceGridColumnCost("ResourceGridColumnCost", u"Cost");
const QNStringId ResourceGridColumnGroup("ResourceGridColumnGroup", u"Group");
const QNStringId ResourceGridColumnEMail("ResourceGridColumnEMail", u"E-Mail");
const QNStringId ResourceGridColumnNote("ResourceGridColumnNote", u"Note");
const QNStringId ProjectGridColumnNum("ProjectGridColumnNum", u"#");
const QNStringId ProjectGridColumnStartDate("ProjectGridColumnStartDate", u"Start Date");
const QNStringId MessageCalendarInvalidFormat("MessageCalendarInvalidFormat", u"Incorrect time format");
// Covers a single shift that runs backwards, such as 12:00 to 08:00. The next text covers two
// shifts out of order, such as 08:00 to 12:00 followed by one that starts at 11:00.
const QNStringId MessageCalendarInvalidPeriod("MessageCalendarInvalidPeriod", u"The end of a shift must be later than the start");
const QNStringId MessageCalendarInvalidStart("MessageCalendarInvalidStart", u"The start of a shift must be later than the end of a previous shift");
// Quotes the Units and Count boxes by their labels, so the wording has to follow if those labels
// change. The line breaks are part of the text and lay out the two suggestions as a list.
const QNStringId MessageTimescaleError("MessageTimescaleError", u"Tier size mismatch: An upper tier has less time per tick than one of the tiers below it.\nTry the following:\n- Change the value in the tier's Units box.\n- Change the number of units you want displayed in the tier's Count box.");
const QNStringId MessageBadRTF("MessageBadRTF", u"Your report consists of more than 10 columns MS Word will display it incorrectly.\nProceed anyway?");
const QNStringId MessageInvalidReportFolder("MessageInvalidReportFolder", u"Reports folder does not exist");
// %1 the folder.
const QNStringId MessageReportFolderNotWritable("MessageReportFolderNotWritable",
                                                u"No report can be written in the folder \"%1\".\nChoose a folder you can write to.");
// %1 the report folder, %2 what went wrong (may be empty).
const QNStringId MessageReportNotShown("MessageReportNotShown",
                                       u"The report was written to \"%1\".\nNo program is set up to show it.");
// Uses both placeholders described above: %1 stands for the folder and %2 for the reason, on a
// line of its own. With an empty reason the text simply ends after the line break.
const QNStringId MessageReportNotWritten("MessageReportNotWritten", u"The report could not be made in the folder \"%1\".\n%2");
const QNStringId MessageWarning("MessageWarning", u"Warning");
const QNStringId MessageTaskDragWarning("MessageTaskDragWarning", u"One or more tasks were not moved because the source project was not the same as the destination project");
const QNStringId MessageStartFinishDateError("MessageStartFinishDateError", u"Finish date must be later than start date");
const QNStringId MessagePrintColumnTooWide("MessagePrintColumnTooWide", u"Some column is too wide to be printed. You need change column size or use fit mode");
const QNStringId MessagePrintRowTooTall("MessagePrintRowTooTall", u"Some row is too tall to be printed. You need change row size or use fit mode");
// This text and the next two are the bodies FindLinkCheckMessage gives for GTLinkCycle,
// GTLinkRefused and GTLinkExists; their captions are registered separately, further down.
const QNStringId MsgBoxLinkCycleMsg("MsgBoxLinkCycleMsg", u"You are trying to create a cycle of tasks. Try to select another link type.");
const QNStringId MsgBoxLinkDifferentProjectsMsg("MsgBoxLinkDifferentProjectsMsg", u"You can not link tasks from different projects.");
const QNStringId MsgBoxLinkAlreadyExistsMsg("MsgBoxLinkAlreadyExistsMsg", u"This link already exists.");
const QNStringId CaptionForColumnName("CaptionForColumnName", u"Column Name");
const QNStringId CaptionForYes("CaptionForYes", u"Yes");
const QNStringId CaptionForNo("CaptionForNo", u"No");
const QNStringId CaptionForPrint("CaptionForPrint", u"Print...");
const QNStringId CaptionForPreview("CaptionForPreview", u"Preview...");
const QNStringId CaptionForOptions("CaptionForOptions", u"Options...");
const QNStringId CaptionForPage("CaptionForPage", u"Page ");
const QNStringId CaptionForPhase("CaptionForPhase", u"Phase");
const QNStringId CaptionForTask("CaptionForTask", u"Task");
const QNStringId CaptionForDeadline("CaptionForDeadline", u"Deadline");
const QNStringId CaptionForMilestone("CaptionForMilestone", u"Milestone");
const QNStringId CaptionForLink("CaptionForLink", u"Link");
const QNStringId ReportOutputHTML("ReportOutputHTML", u"HTML");
const QNStringId ReportOutputExcel("ReportOutputExcel", u"MS Excel");
const QNStringId ReportOutputRTF("ReportOutputRTF", u"Rich Text Format (RTF)");
const QNStringId DlgFormatNoLine("DlgFormatNoLine", u"No Line");
const QNStringId DlgFormatNoFill("DlgFormatNoFill", u"No Fill");
const QNStringId NetworkDiagramQueryNeedUpdate("NetworkDiagramQueryNeedUpdate", u"Update Network Diagram?");
const QNStringId NetDiagramDrawingTaskInfoData("NetDiagramDrawingTaskInfoData", u"Task Info Data");
const QNStringId NetDiagramDrawingTaskCPMData("NetDiagramDrawingTaskCPMData", u"Early / Late  Dates");
const QNStringId NetworkDiagramESString("NetworkDiagramESString", u"ES");
const QNStringId NetworkDiagramEFString("NetworkDiagramEFString", u"EF");
const QNStringId NetworkDiagramESLString("NetworkDiagramESLString", u"ESL");
const QNStringId NetworkDiagramLSString("NetworkDiagramLSString", u"LS");
const QNStringId NetworkDiagramLFString("NetworkDiagramLFString", u"LF");
const QNStringId NetworkDiagramLSLString("NetworkDiagramLSLString", u"LSL");
// Both this text and the next end in a space, so that a name or a number can be joined on without
// adding one: "Copy of " and "Late tasks" give "Copy of Late tasks".
const QNStringId DlgFilterCopyOfFilterName("DlgFilterCopyOfFilterName", u"Copy of ");
const QNStringId DlgFilterNewFilterName("DlgFilterNewFilterName", u"New Filter ");
const QNStringId DlgFilterProjectGroup("DlgFilterProjectGroup", u"Project Filters");
const QNStringId DlgFilterTaskGroup("DlgFilterTaskGroup", u"Tasks Filters");
const QNStringId DlgFilterResourceGroup("DlgFilterResourceGroup", u"Resources Filters");
const QNStringId DlgFilterColumnCaption("DlgFilterColumnCaption", u"Column");
const QNStringId DlgFilterOperationCaption("DlgFilterOperationCaption", u"Operation");
const QNStringId DlgFilterValueCaption("DlgFilterValueCaption", u"Value");
const QNStringId DlgFilterOpBegin("DlgFilterOpBegin", u"Begins");
const QNStringId DlgFilterOpEnd("DlgFilterOpEnd", u"Ends");
const QNStringId DlgFilterOpContains("DlgFilterOpContains", u"Contains");
const QNStringId DlgFilterIsHaveDeadline("DlgFilterIsHaveDeadline", u"Have deadline?");
const QNStringId DlgFilterDefaultFilterName("DlgFilterDefaultFilterName", u"*Unnamed filter*");
const QNStringId FilterAddInvisibleMsgBoxTitle("FilterAddInvisibleMsgBoxTitle", u"Task representing notification");
const QNStringId FilterAddInvisibleMsgBoxText("FilterAddInvisibleMsgBoxText", u"You don't see all inserted entity because of filter enabled and some of them don't fulfill the current filter criterias. To see all entites you need to reset the filter.");
const QNStringId DlgResourceGridColumnName("DlgResourceGridColumnName", u"Resource Name");
const QNStringId DlgResourceGridColumnType("DlgResourceGridColumnType", u"Type");
const QNStringId DlgResourceGridColumnUnits("DlgResourceGridColumnUnits", u"Units");
const QNStringId DlgResourceGridColumnManHour("DlgResourceGridColumnManHour", u"Man-hour");
const QNStringId DlgPredessesorsColunmTaskFrom("DlgPredessesorsColunmTaskFrom", u"Task From");
const QNStringId DlgPredessesorsColunmType("DlgPredessesorsColunmType", u"Type");
const QNStringId DlgPredessesorsColunmLag("DlgPredessesorsColunmLag", u"Lag");
// The four link names stand in the order of the link type numbers in SGTTaskLinkRow: 0 start to
// start, 1 start to finish, 2 finish to start, 3 finish to finish. A new row there has type 2,
// which is the third name.
const QNStringId DlgPredessesorsLinkS2S("DlgPredessesorsLinkS2S", u"Start to Start");
const QNStringId DlgPredessesorsLinkS2F("DlgPredessesorsLinkS2F", u"Start to Finish");
const QNStringId DlgPredessesorsLinkF2S("DlgPredessesorsLinkF2S", u"Finish to Start");
const QNStringId DlgPredessesorsLinkF2F("DlgPredessesorsLinkF2F", u"Finish to Finish");
// The two page texts match the two cases behind linksUnavailable in CGTTaskInfoDlgData: this one
// for a selection of several tasks, the next for a task that has nothing to be linked to.
const QNStringId DlgPageNotAllowedMsg1("DlgPageNotAllowedMsg1", u"Several tasks selected. Select only one task to choose predecessors.");
const QNStringId DlgPageNotAllowedMsg2("DlgPageNotAllowedMsg2", u"You have no tasks to link to. Create more tasks.");
const QNStringId MsgLinkErrorTitle("MsgLinkErrorTitle", u"Link error");
const QNStringId MsgLinkErrorProlog("MsgLinkErrorProlog", u"Following errors occured while creating links to this task ");
const QNStringId MsgLinkLineStart("MsgLinkLineStart", u"From task ");
const QNStringId MsgLinkErrorEpilog("MsgLinkErrorEpilog", u"These links were not created");
const QNStringId MsgBoxResAssPaneErrorMsg("MsgBoxResAssPaneErrorMsg", u"Invalid value!");
const QNStringId MsgBoxResAssPaneNoTaskSelectedMsg("MsgBoxResAssPaneNoTaskSelectedMsg", u"No task selected. To assign resoures please selected a task.");
const QNStringId MsgBoxResAssPaneInvalidViewMsg("MsgBoxResAssPaneInvalidViewMsg", u"To assign resouces, please, switch to the Gantt view.");
const QNStringId MsgBoxResAssPanePhaseSelecedMsg("MsgBoxResAssPanePhaseSelecedMsg", u"Phase selected. You cannot assign resources to a phase. To assign resoures please selected a task.");
const QNStringId ResourcePaneUnit("ResourcePaneUnit", u"unit");
// In a Windows menu the part after the tab is shown as the shortcut, in a column of its own. It is
// display text only: changing it does not change the key that triggers the command.
const QNStringId TaskInsert("TaskInsert", u"Insert New Task\tIns");
const QNStringId TaskDelete("TaskDelete", u"Delete Task(s)\tDel");
const QNStringId UndoTransSltylesName("UndoTransSltylesName", u"Style/color change");
const QNStringId MsgBoxLinkCycleHeader("MsgBoxLinkCycleHeader", u"Link error");
const QNStringId MsgBoxLinkDifferentProjectsHeader("MsgBoxLinkDifferentProjectsHeader", u"Link error");
const QNStringId MsgBoxLinkAlreadyExistsHeader("MsgBoxLinkAlreadyExistsHeader", u"Link error");
const QNStringId MsgBoxLinkIncorrectParamHeader("MsgBoxLinkIncorrectParamHeader", u"Link error");
const QNStringId MsgBoxLinkLinkInternalErrorHeader("MsgBoxLinkLinkInternalErrorHeader", u"Link error");
// The same wording as the next text, but under its own id, so that GTLinkMissingTask and
// GTLinkInternalError can be reworded separately.
const QNStringId MsgBoxLinkIncorrectParamMsg("MsgBoxLinkIncorrectParamMsg", u"Internal software error. Please, address developers.");
const QNStringId MsgBoxLinkLinkInternalErrorMsg("MsgBoxLinkLinkInternalErrorMsg", u"Internal software error. Please, address developers.");
const QNStringId DlgAboutURL("DlgAboutURL", u"https://www.tessmark.example/");
const QNStringId UrlMainWebsite("UrlMainWebsite", u"https://www.tessmark.example/vantrel-project/");
const QNStringId UrlLastUpdate("UrlLastUpdate", u"https://www.tessmark.example/vantrel-project/update/");

// Searches the table from the top and returns the entry's caption and text as a pair, so
// GTLinkCycle gives "Link error" with the cycle text. The pointer leads into a table that lasts as
// long as the program: callers may keep it and must not delete it.
const LinkCheckMessage* FindLinkCheckMessage(std::int32_t answer)
{
    struct Entry {
        EGTLinkCheck answer;
        LinkCheckMessage message;
    };
    // Built on the first call and kept, so later calls only search it. An answer that has no row
    // here ends in the null result, so a new refusal in EGTLinkCheck needs both its texts and a
    // row.
    static const Entry kMessages[] = {
        {GTLinkCycle, {MsgBoxLinkCycleHeader, MsgBoxLinkCycleMsg}},
        {GTLinkRefused, {MsgBoxLinkDifferentProjectsHeader, MsgBoxLinkDifferentProjectsMsg}},
        {GTLinkExists, {MsgBoxLinkAlreadyExistsHeader, MsgBoxLinkAlreadyExistsMsg}},
        {GTLinkMissingTask, {MsgBoxLinkIncorrectParamHeader, MsgBoxLinkIncorrectParamMsg}},
        {GTLinkInternalError, {MsgBoxLinkLinkInternalErrorHeader, MsgBoxLinkLinkInternalErrorMsg}},
    };
    for (const Entry& entry : kMessages)
        if (entry.answer == answer)
            return &entry.message;
    return nullptr;
}

} // namespace GTText
