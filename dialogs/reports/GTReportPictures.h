#pragma once
// The pictures of the Reports dialog and the report wizard's pages, drawn here: no picture
// files come with the program.

#include <QPixmap>

// 185 x 140: a table sheet for a report, the group's sign for a group (by its bitmap id).
QPixmap DrawReportPicture(int bitmapId);
// 120 x 230: the wizard's sidebar with the sign of a parameter kind (0 to 5).
QPixmap DrawWizardPicture(int kind);
