// An imported task worked on two calendars: the assignment list (its Work column) and the
// period report (each worker's work on the task between its dates) must tell each worker the
// same work, the task's 16 hours.
#include "reports/GTRModelReportSource.h"
#include "reports/GTReport_WhoDoesWork.h"
#include "tests/exchange/MSProjectWorkspace.h"

#include <gtest/gtest.h>

namespace {

using namespace qn::test::msp;
using qn::CGTReport_WhoDoesWork;
using qn::CGTRModelReportSource;
using qn::GTRAssignment;

TEST(MixedCalendarReports, AssignmentListAndPeriodReportAgreeOnEachWorkersWork)
{
    MSProjectWorkspace w;
    ASSERT_TRUE(w.Import(TwoCalendarPlan())) << U8(w.result.errorText);
    CGTRModelReportSource source(*w.kernel);
    for (const char* name : {"Ann", "Bob"}) {
        SCOPED_TRACE(name);
        IGTResource* worker = w.Resource(name);
        ASSERT_TRUE(worker);
        const std::vector<GTRAssignment> assignments = source.GetAssignmentsOfResource(worker->GetID());
        ASSERT_EQ(assignments.size(), 1u);
        IGTTask& task = *assignments[0].task;
        // The task spans both workers' working time, 24 hours: use x duration would say 3 days.
        EXPECT_NEAR(task.GetDesignDuration(), 1.0, 1e-6);
        const double listed = CGTReport_WhoDoesWork::Work(source, assignments[0], GTDurationDays);
        const double inPeriods = // days of 24 hours
            source.GetWorkForTask(worker->GetID(), task.GetDesignStart() - 7, task.GetDesignFinish() + 7, task);
        EXPECT_NEAR(inPeriods, 16.0 / 24.0, 1e-6);
        EXPECT_EQ(task.GetDurationUnit(), GTDurationDays);
        EXPECT_NEAR(listed, 2.0, 1e-6);
        EXPECT_NEAR(listed, w.calendars().DaysToUnit(inPeriods, task.GetDurationUnit()), 1e-6);
    }
}

} // namespace
