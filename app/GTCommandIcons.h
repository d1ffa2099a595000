#pragma once
// The pictures of the commands on the toolbars and in the menus, and the program's own icon.
//
// A command with a freedesktop icon name takes the desktop theme's picture by that name; our
// SVG set in the resources (":/app/icons/<name>.svg") stands in where the theme has none, so
// a machine without a theme looks the same. Pictures no theme has (links, milestones, the
// views) come from our set only. The SVG pictures need Qt's SVG icon engine at run time
// (package libqt6svg6): without it no command gets a picture and the toolbars keep their
// lettered tiles.

#include <QIcon>

class CGTCommandRegistry;

// Sets the picture of every command of the icon table that the registry holds.
void ApplyCommandIcons(CGTCommandRegistry& commands);
// The picture of one command; null for a command without one or without the SVG engine.
QIcon CommandIcon(int id);
// The resource path of each picture of our set, for the tests that render them all.
QStringList CommandIconFiles();
// The program's icon for its windows: the theme's "vantrel-project" (the installed one), else ours.
QIcon ApplicationIcon();
