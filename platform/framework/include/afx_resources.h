// The program's resources, looked up by number as the platform's resource script would
// give them: strings, menus, accelerators, toolbars, dialog templates and icons. The
// program fills one table at start-up; the frames, bars and dialogs read it.
#ifndef TRIMORA_AFX_RESOURCES_H
#define TRIMORA_AFX_RESOURCES_H

#include <map>
#include <vector>

#include <QIcon>
#include <QKeySequence>
#include <QString>

#include "afx_types.h"

struct MenuItemResource {
    UINT id = 0; // 0 with no text: a separator
    const char *text = nullptr;
    bool grayed = false;
};

struct PopupResource {
    const char *text;
    std::vector<MenuItemResource> items;
};

struct AcceleratorResource {
    QKeySequence keys;
    UINT id;
};

struct ToolbarResource {
    // Buttons left to right, ID_SEPARATOR between groups.
    std::vector<UINT> buttons;
    // One picture per button, in button order.
    std::vector<QString> images;
};

struct DialogControlResource {
    enum Kind { Icon, Static, DefPushButton };
    Kind kind;
    const char *text; // for an icon: the icon resource's number as text
    int id;
    int x, y, cx, cy; // dialog units
};

struct DialogResource {
    const char *caption;
    int cx, cy; // dialog units
    const char *fontName;
    int fontPointSize;
    std::vector<DialogControlResource> controls;
};

struct ResourceTable {
    std::map<UINT, const char *> strings;
    std::map<UINT, std::vector<PopupResource>> menus;
    std::map<UINT, std::vector<AcceleratorResource>> accelerators;
    std::map<UINT, ToolbarResource> toolbars;
    std::map<UINT, DialogResource> dialogs;
    std::map<UINT, std::vector<QString>> icons; // Qt resource paths, one per size
};

// The program's resources; the table must outlive every window.
void AfxSetResourceTable(const ResourceTable *table);
const ResourceTable &AfxGetResourceTable();
// The string, or an empty text when there is none.
QString AfxLoadString(UINT nID);
// The prompt (before "\n") and the tooltip (after it) of a command's string.
QString AfxCommandPrompt(UINT nID);
QString AfxCommandTooltip(UINT nID);
// The icon with all its sizes; a null icon when there is none.
QIcon AfxLoadIcon(UINT nID);

#endif
