// The window base: what every frame and view offers the program, over the Qt widget that
// does the work. Rectangles are in pixels: client rectangles start at (0, 0), window
// rectangles are in screen coordinates.
#ifndef TRIMORA_AFX_WND_H
#define TRIMORA_AFX_WND_H

#include <QString>

#include "afx_cmdtarget.h"
#include "afx_types.h"

class QWidget;
class CFrameWnd;

// The creation record that PreCreateWindow may change before the window is made.
struct CCreateContext;

struct CREATESTRUCT {
    DWORD style = 0;
    DWORD dwExStyle = 0;
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    CCreateContext *lpCreateParams = nullptr;
};

class CWnd : public CCmdTarget {
  public:
    // The widget that is this window.
    virtual QWidget *GetWidget() const = 0;

    virtual bool PreCreateWindow(CREATESTRUCT &cs);

    bool ShowWindow(int nCmdShow);
    void UpdateWindow();
    bool IsWindowVisible() const;
    void GetClientRect(CRect *rect) const;
    void GetWindowRect(CRect *rect) const;
    // x, y in the parent's client coordinates; flags SWP_NOMOVE, SWP_NOSIZE, SWP_NOZORDER.
    // A document window never becomes smaller than its minimum tracking size.
    bool SetWindowPos(const CWnd *pInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
    // The smallest outer size the window may take: for a document window, room for its
    // title and its buttons; nothing for other windows.
    QSize GetMinTrackSize() const;
    bool IsIconic() const;
    bool IsZoomed() const;
    void Invalidate();
    // Enables or disables the arrows of a window's own scroll bars; a window without
    // scroll bars of its own accepts the call and has nothing to change.
    bool EnableScrollBar(int nSBFlags, UINT nArrowFlags);
    void SetWindowText(const QString &text);
    QString GetWindowText() const;
    // The nearest frame window that holds this one (not this window itself).
    CFrameWnd *GetParentFrame() const;

  protected:
    // The client area's size; frames measure it inside their borders and edges.
    virtual QRect ClientArea() const;
};

// The window that the widget is, or that a widget belongs to.
CWnd *AfxWndFromWidget(const QWidget *widget);

#endif
