/*
 * Pairs command ids with pictures through one static table and hands the pictures out as icons.
 * ApplyCommandIcons walks the table and gives the registry's actions the icons that CommandIcon
 * finds, so it has to run after the commands were added. CommandIconFiles lists the same table as
 * resource paths, while ApplicationIcon works without it. Both icon functions depend on
 * HasSvgEngine: without the engine CommandIcon returns a null icon and ApplicationIcon falls back
 * to a PNG.
 */
#include "app/GTCommandIcons.h"

#include "appdata/GTCommandIds.h"
#include "app/GTCommandRegistry.h"

#include <QAction>
#include <QImageReader>

namespace {

struct CommandPicture {
    int id;
    // The freedesktop name, which is also our picture's file name; "vantrel-" names are ours
    // alone and never asked of the theme.
    const char* name;
};

// CommandIcon takes the first row with a matching id, so a second row for the same id would have
// no effect. Two ids may share a name, as the two Gantt commands do. Theme names need an SVG in
// our resources too, since it is their fallback.
const CommandPicture kCommandPictures[] = {
    {ID_FILE_NEW, "document-new"},
    {ID_FILE_OPEN, "document-open"},
    {ID_FILE_SAVE, "document-save"},
    {ID_FILE_SAVE_AS, "document-save-as"},
    {ID_FILE_PRINT, "document-print"},
    {ID_FILE_PRINT_PREVIEW, "document-print-preview"},
    {ID_PAGE_SETUP, "document-page-setup"},
    {ID_APP_EXIT, "application-exit"},
    {ID_APP_ABOUT, "help-about"},
    {ID_HELP_MANUAL, "help-contents"},
    {ID_EDIT_UNDO, "edit-undo"},
    {ID_EDIT_REDO, "edit-redo"},
    {ID_EDIT_CUT, "edit-cut"},
    {ID_EDIT_COPY, "edit-copy"},
    {ID_EDIT_PASTE, "edit-paste"},
    {ID_EDIT_SELECT_ALL, "edit-select-all"},
    {ID_PREFERENCES, "preferences-system"},
    {ID_ZOOM_IN, "zoom-in"},
    {ID_ZOOM_OUT, "zoom-out"},
    {ID_TASK_INDENT, "format-indent-more"},
    {ID_TASK_OUTDENT, "format-indent-less"},
    {ID_TASK_MOVE_UP, "go-up"},
    {ID_TASK_MOVE_DOWN, "go-down"},
    {ID_TASK_GOTO, "go-jump"},
    {ID_WORKSPACE_PROPERTIES, "document-properties"},
    {ID_GANTT_VIEW_SELECTOR, "vantrel-view-gantt"},
    {ID_GANTT_VIEW_LIST, "vantrel-view-gantt"},
    {ID_VIEW_NETWORK_DIAGRAM, "vantrel-view-network"},
    {ID_VIEW_PROJECTS, "vantrel-view-projects"},
    {ID_VIEW_RESOURCE_SHEET, "vantrel-view-resources"},
    {ID_SHOW_CRITICAL_PATH, "vantrel-critical-path"},
    {ID_REPORTS, "vantrel-reports"},
    {ID_WORKSPACE_WORKING_TIME, "vantrel-working-time"},
    {ID_TASK_INSERT, "vantrel-task-new"},
    {ID_TASK_ADD_SUBTASK, "vantrel-task-add-subtask"},
    {ID_TASK_DELETE, "vantrel-task-delete"},
    {ID_TASK_LINK, "vantrel-task-link"},
    {ID_TASK_UNLINK, "vantrel-task-unlink"},
    {ID_TASK_MILESTONE, "vantrel-task-milestone"},
    {ID_TASK_DEADLINE, "vantrel-task-deadline"},
    {ID_TASK_INFORMATION, "vantrel-task-information"},
    {ID_TASK_NOTES, "vantrel-task-notes"},
    {ID_TASK_PREDECESSORS, "vantrel-task-predecessors"},
    {ID_TASK_ASSIGN_RESOURCES, "vantrel-task-assign-resources"},
    {ID_TASK_SHOW_SUBTASKS, "vantrel-task-show-subtasks"},
    {ID_TASK_HIDE_SUBTASKS, "vantrel-task-hide-subtasks"},
    {ID_TASK_SHOW_ALL_SUBTASKS, "vantrel-task-show-all-subtasks"},
    {ID_TASK_HIDE_ALL_SUBTASKS, "vantrel-task-hide-all-subtasks"},
    {ID_PROJECT_INSERT, "vantrel-project-new"},
    {ID_PROJECT_DELETE, "vantrel-project-delete"},
    {ID_RESOURCE_ADD, "vantrel-resource-add"},
    {ID_RESOURCE_DELETE, "vantrel-resource-delete"},
    {ID_FILTER_SELECTOR, "vantrel-filter"},
    {ID_FILTER_EDIT, "vantrel-filter-edit"},
    {ID_FILTER_RESET, "vantrel-filter-reset"},
};

bool HasSvgEngine()
{
    // Asked once, on the first call, and kept for the life of the process.
    static const bool has = QImageReader::supportedImageFormats().contains("svg");
    return has;
}

QString ResourcePath(const char* name)
{
    return QStringLiteral(":/app/icons/%1.svg").arg(QLatin1String(name));
}

QIcon Picture(const char* name)
{
    QIcon own(ResourcePath(name));
    // The 8 is the length of the prefix, so only the start is compared: "vantrel-task-link"
    // returns our picture at once, while "edit-cut" goes to the theme with
    // ":/app/icons/edit-cut.svg" as its fallback.
    if (qstrncmp(name, "vantrel-", 8) == 0)
        return own;
    return QIcon::fromTheme(QLatin1String(name), own);
}

} // namespace

void ApplyCommandIcons(CGTCommandRegistry& commands)
{
    for (const CommandPicture& picture : kCommandPictures) {
        // The registry gives null for an id it never got, so the table may name commands that were
        // not added.
        if (QAction* action = commands.Action(picture.id))
            action->setIcon(CommandIcon(picture.id));
    }
}

QIcon CommandIcon(int id)
{
    if (!HasSvgEngine())
        return {};
    for (const CommandPicture& picture : kCommandPictures) {
        if (picture.id == id)
            return Picture(picture.name);
    }
    return {};
}

QStringList CommandIconFiles()
{
    QStringList files;
    for (const CommandPicture& picture : kCommandPictures) {
        // Keeps a picture shared by two commands from being listed twice.
        if (!files.contains(ResourcePath(picture.name)))
            files << ResourcePath(picture.name);
    }
    return files;
}

QIcon ApplicationIcon()
{
    // Without the SVG engine: the executable's own PNG rendering of the same picture.
    const QIcon own(HasSvgEngine() ? ResourcePath("vantrel-project") : QStringLiteral(":/app/vantrel.png"));
    // Asks the theme directly, since Picture would skip it for a name with this prefix.
    return QIcon::fromTheme(QStringLiteral("vantrel-project"), own);
}
