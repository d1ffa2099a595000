// Every interface text of the program is registered exactly once, under its exact key, and
// answers its default wording.
#include "appdata/GTTexts.h"
#include "format/NBFormatTexts.h"
#include "model/GTLink.h"
#include "reports/GTRTexts.h"
#include "reports/GTReportManager.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// The 240 keys of the shell, the views, the dialogs, the reports and the format manager.
const char* const kKeys[] = {
    "ApplicationName", "GanttChartWindowName", "ProjectsWindowName", "ResourceSheetWindowName",
    "NetworkDiagramWindowName", "GanttGridColumnNum", "GanttGridColumnName", "GanttGridColumnStart",
    "GanttGridColumnFinish", "GanttGridColumnDuration", "GanttGridColumnComplete", "GanttGridColumnDeadline",
    "GanttGridColumnCost", "GanttGridColumnBaseCost", "GanttGridColumnEarlyStart", "GanttGridColumnEarlyFinish",
    "GanttGridColumnLateStart", "GanttGridColumnLateFinish", "GanttGridColumnStartSlack",
    "GanttGridColumnFinishSlack", "GanttGridColumnIsCP", "ResourceGridColumnNum", "ResourceGridColumnName",
    "ResourceGridColumnType", "ResourceGridColumnCost", "ResourceGridColumnGroup", "ResourceGridColumnEMail",
    "ResourceGridColumnNote", "ProjectGridColumnNum", "ProjectGridColumnName", "ProjectGridColumnStartDate",
    "ProjectGridColumnCompany", "ProjectGridColumnAuthor", "MessageCalendarInvalidFormat",
    "MessageCalendarInvalidPeriod", "MessageCalendarInvalidStart", "MessageTimescaleError", "MessageBadRTF",
    "MessageInvalidReportFolder", "MessageWarning", "MessageTaskDragWarning", "MessageStartFinishDateError",
    "MessagePrintColumnTooWide", "MessagePrintRowTooTall", "MsgBoxLinkCycleMsg", "MsgBoxLinkDifferentProjectsMsg",
    "MsgBoxLinkAlreadyExistsMsg", "KernelDefaultProjectName", "KernelDefaultTaskName", "KernelDefaultResourceName",
    "KernelWorkspaceCalendarName", "CaptionForColumnName", "CaptionForResourceName", "CaptionForYes",
    "CaptionForNo", "CaptionForPrint", "CaptionForPreview", "CaptionForOptions", "CaptionForPage",
    "CaptionForPhase", "CaptionForTask", "CaptionForDeadline", "CaptionForMilestone", "CaptionForLink",
    "ReportOutputHTML", "ReportOutputExcel", "ReportOutputRTF", "DlgFormatNoLine", "DlgFormatNoFill",
    "NetworkDiagramQueryNeedUpdate", "NetDiagramDrawingTaskInfoData", "NetDiagramDrawingTaskCPMData",
    "NetworkDiagramESString", "NetworkDiagramEFString", "NetworkDiagramESLString", "NetworkDiagramLSString",
    "NetworkDiagramLFString", "NetworkDiagramLSLString", "ReportTotal", "ReportAllPeriod", "ReportTaskGroupName",
    "ReportAssignedGroupName", "ReportCostsGroupName", "ReportOverviewGroupName", "ReportParamColumnsName",
    "ReportParamPeriodName", "ReportParamLevelTasksName", "ReportParamProjectsName", "ReportParamResourcesName",
    "ReportParamTimeIntervalName", "ReportParamLevelTasksProjectsOnly", "ReportParamLevelTasksLevel1",
    "ReportParamLevelTasksLevel2", "ReportParamLevelTasksLevel3", "ReportParamLevelTasksAllTasks",
    "ReportParamTimeInvervalDays", "ReportParamTimeInvervalWeeks", "ReportParamTimeInvervalMonths",
    "ReportParamTimeInvervalQuarters", "ReportParamTimeInvervalHalfYears", "ReportParamTimeInvervalYears",
    "ReportWhoDoesWhatColumnTaskName", "ReportWhoDoesWhatColumnUnits", "ReportWhoDoesWhatColumnWork",
    "ReportWhoDoesWhatColumnActual", "ReportWhoDoesWhatColumnRemaining", "ReportWhoDoesWhatColumnStart",
    "ReportWhoDoesWhatColumnFinish", "ReportOverviewPrjStartDate", "ReportOverviewPrjFinishDate",
    "ReportOverviewPrjDurationComplete", "ReportOverviewPrjTotalDurationComplete",
    "ReportOverviewPrjInsertedProjects", "ReportOverviewPrjCosts", "ReportOverviewPrjTaskOverview",
    "ReportOverviewPrjResourceStatus", "ReportOverviewPrjToAll", "ReportOverviewPrjToUnstarted",
    "ReportOverviewPrjToProcessed", "ReportOverviewPrjToCompleted", "ReportOverviewPrjToFirstLevel",
    "ReportOverviewPrjResourceWorker", "ReportOverviewPrjResourceMaterial", "ReportResOverloadResourcePercentUse",
    "DlgFilterCopyOfFilterName", "DlgFilterNewFilterName", "DlgFilterProjectGroup", "DlgFilterTaskGroup",
    "DlgFilterResourceGroup", "DlgFilterColumnCaption", "DlgFilterOperationCaption", "DlgFilterValueCaption",
    "DlgFilterOpBegin", "DlgFilterOpEnd", "DlgFilterOpContains", "DlgFilterIsHaveDeadline",
    "DlgFilterDefaultFilterName", "FilterAddInvisibleMsgBoxTitle", "FilterAddInvisibleMsgBoxText",
    "DlgResourceGridColumnName", "DlgResourceGridColumnType", "DlgResourceGridColumnUnits",
    "DlgResourceGridColumnManHour", "DlgPredessesorsColunmTaskFrom", "DlgPredessesorsColunmType",
    "DlgPredessesorsColunmLag", "DlgPredessesorsLinkS2S", "DlgPredessesorsLinkS2F", "DlgPredessesorsLinkF2S",
    "DlgPredessesorsLinkF2F", "DlgPageNotAllowedMsg1", "DlgPageNotAllowedMsg2", "MsgLinkErrorTitle",
    "MsgLinkErrorProlog", "MsgLinkLineStart", "MsgLinkErrorEpilog", "MsgBoxResAssPaneErrorMsg",
    "MsgBoxResAssPaneNoTaskSelectedMsg", "MsgBoxResAssPaneInvalidViewMsg", "MsgBoxResAssPanePhaseSelecedMsg",
    "ResourcePaneUnit", "TaskInsert", "TaskDelete", "UndoTransSltylesName", "FormatManagerDefaultCurrencySymbol",
    "FormatManagerMinSymbol", "FormatManagerHourSymbol", "FormatManagerDaySymbol", "FormatManagerWeekSymbol",
    "FormatManagerMonthSymbol", "FormatManagerLMinSymbol", "FormatManagerLHourSymbol", "FormatManagerLDaySymbol",
    "FormatManagerLWeekSymbol", "FormatManagerLMonthSymbol", "FormatManagerResourceTypeMaterial",
    "FormatManagerResourceTypeWorker", "FormatInvalidValue", "FormatManagerLinkTypeStartToStart", "FormatManagerLinkTypeStartToFinish",
    "FormatManagerLinkTypeFinishToStart", "FormatManagerLinkTypeFinishToFinish", "MsgBoxLinkCycleHeader",
    "MsgBoxLinkDifferentProjectsHeader", "MsgBoxLinkAlreadyExistsHeader", "MsgBoxLinkIncorrectParamHeader",
    "MsgBoxLinkLinkInternalErrorHeader", "MsgBoxLinkIncorrectParamMsg", "MsgBoxLinkLinkInternalErrorMsg",
    "ReportResourceName", "ReportResourceShortName", "ReportResourceDescription", "ReportWhoDoesWhatWhenName",
    "ReportWhoDoesWhatWhenShortName", "ReportWhoDoesWhatWhenDescription", "ReportWhoDoesWhatName",
    "ReportWhoDoesWhatShortName", "ReportWhoDoesWhatDescription", "ReportTaskAllName", "ReportTaskAllShortName",
    "ReportTaskAllDescription", "ReportTaskAllPeriodName", "ReportTaskAllPeriodShortName",
    "ReportTaskAllPeriodDescription", "ReportTaskBeginName", "ReportTaskBeginShortName",
    "ReportTaskBeginDescription", "ReportTaskBeginPeriodName", "ReportTaskBeginPeriodShortName",
    "ReportTaskBeginPeriodDescription", "ReportTaskEndName", "ReportTaskEndShortName", "ReportTaskEndDescription",
    "ReportTaskEndPeriodName", "ReportTaskEndPeriodShortName", "ReportTaskEndPeriodDescription",
    "ReportTaskFirstLevelName", "ReportTaskFirstLevelShortName", "ReportTaskFirstLevelDescription",
    "ReportTaskProcessName", "ReportTaskProcessShortName", "ReportTaskProcessDescription",
    "ReportTaskProcessPeriodName", "ReportTaskProcessPeriodShortName", "ReportTaskProcessPeriodDescription",
    "ReportCostPeriodName", "ReportCostPeriodShortName", "ReportCostPeriodDescription", "ReportResCostPeriodName",
    "ReportResCostPeriodShortName", "ReportResCostPeriodDescription", "ReportOverviewPrjName",
    "ReportOverviewPrjShortName", "ReportOverviewPrjDescription", "ReportResOverloadName",
    "ReportResOverloadShortName", "ReportResOverloadDescription", "DlgAboutURL", "UrlMainWebsite", "UrlLastUpdate",
};

// Counts the registered keys and holds them against the table above. A wording change leaves this
// test green. A renamed, dropped or doubly registered key turns it red, so a key has to change
// here and at its registration together.
TEST(InterfaceTexts, EveryKeyIsRegisteredOnce)
{
    // The report manager pulls every report's texts into this binary, as it does in the program.
    qn::CGTReportManager reports(nullptr, u"", nullptr, nullptr);
    // A key seen for the first time starts at zero, so the increment below needs no insert. The
    // map is sorted, so the second check loop reports failures in key order.
    std::map<std::string, int> count;
    // GetKeys has to list a key as often as it was registered. A list with duplicates already
    // dropped would give 1 for each key and hide the double registration this test looks for.
    for (const std::string& key : GetStringManager()->GetKeys())
        ++count[key];
    // This pins the length of the table, not the number of registered texts. Adding or removing a
    // row means changing 240 in the same edit, so a row lost by accident in the long list does not
    // go unnoticed.
    EXPECT_EQ(std::size(kKeys), 240u);
    // Looking up with [] adds an unregistered key to the map with the value 0. Such a key
    // therefore fails here, where 0 is not 1, and fails again in the loop below.
    for (const char* key : kKeys)
        EXPECT_EQ(count[key], 1) << key;
    // This pass runs over the map instead of the table, so it also catches a key registered twice
    // that the table does not list.
    for (const auto& [key, n] : count)
        EXPECT_EQ(n, 1) << key << " is registered more than once";
}

// Compares whole strings, so leading, trailing and doubled blanks count. The Gantt caption starts
// with a blank before the colon and ends with one after the dash, and the CPM text has two blanks
// before Dates. The tab in the two task commands parts the command from the name of its key.
// Tidying up any of these in the table of texts breaks the test.
TEST(InterfaceTexts, DefaultsKeepTheirBlanksAndTabs)
{
    // The id is a reference, so each row reads the registered text object itself and not a copy.
    // The expected wording is held by value and stays independent of what the object answers.
    struct Case {
        const QNStringId& id;
        std::u16string text;
    };
    // A sample of the texts, picked from window captions, commands, diagram data, grid columns,
    // units of the format manager and reports. The other keys are covered by the registration test
    // only.
    const Case cases[] = {
        {GTText::ApplicationName, u"Vantrel Project"},
        {GTText::GanttChartWindowName, u" : Gantt Chart - "},
        {GTText::ProjectsWindowName, u" : Projects"},
        {GTText::TaskInsert, u"Insert New Task\tIns"},
        {GTText::TaskDelete, u"Delete Task(s)\tDel"},
        {GTText::NetDiagramDrawingTaskCPMData, u"Early / Late  Dates"},
        {GTText::UndoTransSltylesName, u"Style/color change"},
        {GTText::GanttGridColumnBaseCost, u"Base Cost"},
        {GTText::FormatManagerResourceTypeWorker, u"Worker"},
        {GTText::ReportTotal, u"Total"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.id.Text(), c.text);
    // Searching backwards from position 0 can match only at the very start, so the result is 0 for
    // a text with this prefix and npos for one without it. Only the scheme is pinned, and the rest
    // of the address may change without touching the test.
    EXPECT_EQ(GTText::UrlMainWebsite.Text().rfind(u"https://", 0), 0u);
    EXPECT_EQ(GTText::UrlLastUpdate.Text().rfind(u"https://", 0), 0u);
}

} // namespace

// The Gantt chart's message box and the task dialog's refusal list read one map: each refusal
// has its own caption and text, a valid link and an unknown answer have none.
TEST(InterfaceTexts, LinkCheckAnswersMapToTheirMessages)
{
    // One row per answer of the link check. Caption and text are either both set or both null, and
    // the loop looks only at the caption to tell the two sorts of row apart.
    struct Case {
        // A plain integer and not an enumerator, so that numbers outside the known answers can go
        // through the same lookup.
        std::int32_t answer;
        const QNStringId* caption; // null: no message
        const QNStringId* text;
    };
    // Three rows expect no message at all: the valid link, and -1 and 6 as answers the map does
    // not know. The five refusals in between each name their own pair, so two refusals sharing a
    // caption or a text would fail.
    const Case cases[] = {
        {GTLinkValid, nullptr, nullptr},
        {GTLinkCycle, &GTText::MsgBoxLinkCycleHeader, &GTText::MsgBoxLinkCycleMsg},
        {GTLinkRefused, &GTText::MsgBoxLinkDifferentProjectsHeader, &GTText::MsgBoxLinkDifferentProjectsMsg},
        {GTLinkExists, &GTText::MsgBoxLinkAlreadyExistsHeader, &GTText::MsgBoxLinkAlreadyExistsMsg},
        {GTLinkMissingTask, &GTText::MsgBoxLinkIncorrectParamHeader, &GTText::MsgBoxLinkIncorrectParamMsg},
        {GTLinkInternalError, &GTText::MsgBoxLinkLinkInternalErrorHeader, &GTText::MsgBoxLinkLinkInternalErrorMsg},
        {-1, nullptr, nullptr},
        {6, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        // Names the answer in each failure message, since the pointer comparisons below print only
        // addresses.
        SCOPED_TRACE(c.answer);
        const GTText::LinkCheckMessage* message = GTText::FindLinkCheckMessage(c.answer);
        // A row without a caption ends here. Going on would dereference the null message that is
        // expected for it.
        if (!c.caption) {
            EXPECT_EQ(message, nullptr);
            continue;
        }
        // ASSERT and not EXPECT, because the next two lines dereference the message. A missing
        // entry ends the whole test, so the rows after it are not checked in that run.
        ASSERT_NE(message, nullptr);
        // Addresses are compared, not wordings. Two texts that happen to read alike would pass a
        // comparison of strings, while this proves that the very registered object is used. It
        // also means the message has to refer to the registered texts, since a copy would have
        // another address.
        EXPECT_EQ(&message->caption, c.caption);
        EXPECT_EQ(&message->text, c.text);
    }
}
