// Control bars of a frame: the toolbar (a QToolBar of the frame's command actions) and
// the status bar (a QStatusBar with a message pane and indicator panes). A bar's id is
// the command that shows and hides it.
#ifndef TRIMORA_AFX_CONTROLBARS_H
#define TRIMORA_AFX_CONTROLBARS_H

#include <vector>

#include "afx_types.h"

class QToolBar;
class QStatusBar;
class QLabel;
class QWidget;
class CCmdTarget;
class CMDIFrameWnd;

class CControlBar {
  public:
    virtual ~CControlBar() = default;
    virtual QWidget *GetWidget() const = 0;
    UINT GetDlgCtrlID() const { return m_nID; }
    bool IsVisible() const;
    // Sides the bar may dock on (CBRS_ALIGN_*).
    void EnableDocking(DWORD dwDockStyle);
    // The idle pass: the bar's items ask the route that starts at `pTarget` for their state.
    virtual void OnUpdateCmdUI(CCmdTarget *pTarget) { (void)pTarget; }

  protected:
    UINT m_nID = 0;
};

class CToolBar : public CControlBar {
  public:
    CToolBar() = default;
    ~CToolBar() override;
    bool CreateEx(CMDIFrameWnd *pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle,
                  const CRect &rcBorders, UINT nID);
    // The buttons and pictures of toolbar resource `nIDResource`.
    bool LoadToolBar(UINT nIDResource);
    QWidget *GetWidget() const override;
    QToolBar *GetToolBar() const { return m_pToolBar; }

  private:
    QToolBar *m_pToolBar = nullptr;
    CMDIFrameWnd *m_pFrame = nullptr;
};

class CStatusBar : public CControlBar {
  public:
    CStatusBar() = default;
    ~CStatusBar() override;
    bool Create(CMDIFrameWnd *pParentWnd, DWORD dwStyle, UINT nID);
    // Panes in order: ID_SEPARATOR is the stretching message pane, any other id an
    // indicator showing its string while its state is on.
    bool SetIndicators(const UINT *lpIDArray, int nIDCount);
    QWidget *GetWidget() const override;
    QStatusBar *GetStatusBar() const { return m_pStatusBar; }
    QLabel *GetPane(int index) const;
    // Makes the lock-key panes show the keys' state: enabled while the key is on, grey
    // while it is off or its state cannot be known.
    void UpdateLockKeyPanes();
    // Each indicator pane runs its update handler, if the route has one: a handler sets
    // the pane's text (an empty text hides the pane) and greys it; panes without one stay
    // as they are.
    void OnUpdateCmdUI(CCmdTarget *pTarget) override;

  private:
    QStatusBar *m_pStatusBar = nullptr;
    CMDIFrameWnd *m_pFrame = nullptr;
    std::vector<QLabel *> m_panes;
    std::vector<UINT> m_paneIds;
};

#endif
