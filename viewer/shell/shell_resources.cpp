// The viewer's resources, as its resource script gives them.
#include "shell_resources.h"

#include "afxres.h"
#include "resource.h"

namespace {

MenuItemResource Item(UINT id, const char *text) {
    return {id, text, false};
}
MenuItemResource Placeholder(UINT id, const char *text) {
    return {id, text, true};
}
MenuItemResource Separator() {
    return {};
}

ResourceTable BuildResources() {
    ResourceTable table;
    table.strings = {
        {IDR_MAIN_FRAME, "Trimora DEMO"},
        {IDR_IMAGE_DOC,
         "\nTrimoraDEMO\nTrimoraDEMO\n\n\nTrimoraDEMO.Document\nTrimoraDEMO Document"},
        {AFX_IDS_APP_TITLE, "Trimora DEMO"},
        {AFX_IDS_IDLEMESSAGE, "Ready"},
        {ID_FILE_OPEN, "Open an existing document\nOpen"},
        {ID_FILE_CLOSE, "Close the active document\nClose"},
        {ID_FILE_SAVE, "Save the active document\nSave"},
        {ID_FILE_SAVE_AS, "Save the active document with a new name\nSave As"},
        {ID_FILE_PRINT, "Print the active document\nPrint"},
        {ID_EDIT_COPY, "Copy the selection and put it on the Clipboard\nCopy"},
        {ID_EDIT_CUT, "Cut the selection and put it on the Clipboard\nCut"},
        {ID_EDIT_PASTE, "Insert Clipboard contents\nPaste"},
        {ID_WINDOW_NEW, "Open another window for the active document\nNew Window"},
        {ID_WINDOW_ARRANGE, "Arrange icons at the bottom of the window\nArrange Icons"},
        {ID_WINDOW_CASCADE, "Arrange windows so they overlap\nCascade Windows"},
        {ID_WINDOW_TILE_HORZ, "Arrange windows as non-overlapping tiles\nTile Windows"},
        {ID_APP_ABOUT, "Display program information, version number and copyright\nAbout"},
        {ID_APP_EXIT, "Quit the application; prompts to save documents\nExit"},
        {ID_VIEW_TOOLBAR, "Show or hide the toolbar\nToggle ToolBar"},
        {ID_VIEW_STATUS_BAR, "Show or hide the status bar\nToggle StatusBar"},
        {ID_DECREASE_COLOR_DEPTH, "Decrease Color Depth\nDecrease Color Depth"},
        {ID_REMOVE_BORDERS, "Borders\nBorders"},
        {ID_CLEAN_PAGE,
         "Clean the page as the batch tool does: black and white, borders, finishing\nClean "
         "Page"},
        {ID_SHOW_REMOVED, "Show in red what cleaning the page removes\nShow Removed"},
        {ID_INDICATOR_CAPS, "CAP"},
        {ID_INDICATOR_NUM, "NUM"},
        {ID_INDICATOR_SCRL, "SCRL"},
        {61184, "Change the window size"},
        {61185, "Change the window position"},
        {61186, "Reduce the window to an icon"},
        {61187, "Enlarge the window to full size"},
        {61188, "Switch to the next document window"},
        {61189, "Switch to the previous document window"},
        {61190, "Close the active window and prompts to save the documents"},
        {61202, "Restore the window to normal size"},
        {61203, "Activate Task List"},
        {AFX_IDS_MDICHILD, "Activate this window"},
        // zoom and pages
        {ID_VIEW_ZOOM_IN, "Show the image larger\nZoom In"},
        {ID_VIEW_ZOOM_OUT, "Show the image smaller\nZoom Out"},
        {ID_VIEW_ZOOM_ACTUAL, "Show the image at its natural size, one pixel per screen "
                              "pixel\n100 %"},
        {ID_VIEW_FIT_PAGE, "Show the whole page in the window\nFit Page"},
        {ID_VIEW_FIT_WIDTH, "Show the page as wide as the window\nFit Width"},
        {ID_PAGE_NEXT, "Show the next page of the document\nNext Page"},
        {ID_PAGE_PREVIOUS, "Show the previous page of the document\nPrevious Page"},
    };
    for (UINT id = ID_FILE_MRU_FILE1; id <= ID_FILE_MRU_LAST; ++id) {
        table.strings[id] = "Open this document";
    }

    table.menus[IDR_MAIN_FRAME] = {
        {"&File",
         {Item(ID_FILE_OPEN, "&Open...\tCtrl+O"), Separator(),
          Placeholder(ID_FILE_MRU_FILE1, "Recent File"), Separator(), Item(ID_APP_EXIT, "E&xit")}},
        {"&View", {Item(ID_VIEW_TOOLBAR, "&Toolbar"), Item(ID_VIEW_STATUS_BAR, "&Status Bar")}},
        {"&Help", {Item(ID_APP_ABOUT, "&About Trimora...")}},
    };
    table.menus[IDR_IMAGE_DOC] = {
        {"&File",
         {Item(ID_FILE_OPEN, "&Open...\tCtrl+O"), Item(ID_FILE_CLOSE, "&Close"),
          Item(ID_FILE_SAVE, "&Save\tCtrl+S"), Item(ID_FILE_SAVE_AS, "Save &As..."), Separator(),
          Placeholder(ID_FILE_MRU_FILE1, "Recent File"), Separator(), Item(ID_APP_EXIT, "E&xit")}},
        {"&Edit", {Item(ID_EDIT_COPY, "&Copy\tCtrl+C"), Item(ID_EDIT_PASTE, "&Paste\tCtrl+V")}},
        {"&View",
         {Item(ID_VIEW_TOOLBAR, "&Toolbar"), Item(ID_VIEW_STATUS_BAR, "&Status Bar"),
          // zoom and pages
          Separator(), Item(ID_VIEW_ZOOM_IN, "Zoom &In\tCtrl++"),
          Item(ID_VIEW_ZOOM_OUT, "Zoom &Out\tCtrl+-"), Item(ID_VIEW_ZOOM_ACTUAL, "&100 %\tCtrl+0"),
          Item(ID_VIEW_FIT_PAGE, "Fit &Page\tCtrl+1"),
          Item(ID_VIEW_FIT_WIDTH, "Fit &Width\tCtrl+2"), Separator(),
          Item(ID_PAGE_NEXT, "&Next Page\tCtrl+PgDown"),
          Item(ID_PAGE_PREVIOUS, "Pre&vious Page\tCtrl+PgUp")}},
        {"Color", {Item(ID_DECREASE_COLOR_DEPTH, "Decrease Color Depth")}},
        {"Remove Borders",
         {Item(ID_REMOVE_BORDERS, "Remove Borders"), Separator(), Item(ID_CLEAN_PAGE, "Clean Page"),
          Item(ID_SHOW_REMOVED, "Show Removed")}},
        {"&Window",
         {Item(ID_WINDOW_NEW, "&New Window"), Item(ID_WINDOW_CASCADE, "&Cascade"),
          Item(ID_WINDOW_TILE_HORZ, "&Tile"), Item(ID_WINDOW_ARRANGE, "&Arrange Icons")}},
        {"&Help", {Item(ID_APP_ABOUT, "&About Trimora...")}},
    };

    table.accelerators[IDR_MAIN_FRAME] = {
        {QKeySequence(Qt::CTRL | Qt::Key_N), ID_FILE_NEW},
        {QKeySequence(Qt::CTRL | Qt::Key_O), ID_FILE_OPEN},
        {QKeySequence(Qt::CTRL | Qt::Key_S), ID_FILE_SAVE},
        {QKeySequence(Qt::CTRL | Qt::Key_P), ID_FILE_PRINT},
        {QKeySequence(Qt::CTRL | Qt::Key_Z), ID_EDIT_UNDO},
        {QKeySequence(Qt::CTRL | Qt::Key_X), ID_EDIT_CUT},
        {QKeySequence(Qt::CTRL | Qt::Key_C), ID_EDIT_COPY},
        {QKeySequence(Qt::CTRL | Qt::Key_V), ID_EDIT_PASTE},
        {QKeySequence(Qt::ALT | Qt::Key_Backspace), ID_EDIT_UNDO},
        {QKeySequence(Qt::SHIFT | Qt::Key_Delete), ID_EDIT_CUT},
        {QKeySequence(Qt::CTRL | Qt::Key_Insert), ID_EDIT_COPY},
        {QKeySequence(Qt::SHIFT | Qt::Key_Insert), ID_EDIT_PASTE},
        {QKeySequence(Qt::Key_F6), ID_NEXT_PANE},
        {QKeySequence(Qt::SHIFT | Qt::Key_F6), ID_PREV_PANE},
        // zoom and pages; Ctrl+= is Ctrl++ without the Shift that "+" needs on most keyboards
        {QKeySequence(Qt::CTRL | Qt::Key_Plus), ID_VIEW_ZOOM_IN},
        {QKeySequence(Qt::CTRL | Qt::Key_Equal), ID_VIEW_ZOOM_IN},
        {QKeySequence(Qt::CTRL | Qt::Key_Minus), ID_VIEW_ZOOM_OUT},
        {QKeySequence(Qt::CTRL | Qt::Key_0), ID_VIEW_ZOOM_ACTUAL},
        {QKeySequence(Qt::CTRL | Qt::Key_1), ID_VIEW_FIT_PAGE},
        {QKeySequence(Qt::CTRL | Qt::Key_2), ID_VIEW_FIT_WIDTH},
        {QKeySequence(Qt::CTRL | Qt::Key_PageDown), ID_PAGE_NEXT},
        {QKeySequence(Qt::CTRL | Qt::Key_PageUp), ID_PAGE_PREVIOUS},
    };

    table.toolbars[IDR_MAIN_FRAME] = {
        {ID_FILE_OPEN, ID_FILE_SAVE, ID_SEPARATOR, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE,
         ID_SEPARATOR, ID_FILE_PRINT, ID_SEPARATOR, ID_APP_ABOUT},
        {":/trimora/toolbar/open.png", ":/trimora/toolbar/save.png", ":/trimora/toolbar/cut.png",
         ":/trimora/toolbar/copy.png", ":/trimora/toolbar/paste.png", ":/trimora/toolbar/print.png",
         ":/trimora/toolbar/about.png"},
    };

    table.dialogs[IDD_ABOUT] = {
        "About Trimora Demo",
        243,
        62,
        "MS Sans Serif",
        8,
        {
            {DialogControlResource::Icon, "128", -1, 11, 17, 20, 20},
            {DialogControlResource::Static, "Trimora Demo Version 1.0", -1, 40, 10, 119, 8},
            {DialogControlResource::DefPushButton, "OK", IDOK, 186, 7, 50, 14},
        },
    };

    table.icons[IDR_MAIN_FRAME] = {":/trimora/icons/trimorademo.png",
                                   ":/trimora/icons/trimorademo-16.png"};
    table.icons[IDR_IMAGE_DOC] = {":/trimora/icons/document.png",
                                  ":/trimora/icons/document-16.png"};
    return table;
}

} // namespace

const ResourceTable &ShellResources() {
    static const ResourceTable table = BuildResources();
    return table;
}
