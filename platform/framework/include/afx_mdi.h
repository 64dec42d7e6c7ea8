// The MDI frames: the main window (QMainWindow around a QMdiArea) with its menus, command
// actions and control bars, and the child frames (QMdiSubWindow) that hold one view each.
#ifndef TRIMORA_AFX_MDI_H
#define TRIMORA_AFX_MDI_H

#include <map>
#include <vector>

#include <QMainWindow>
#include <QMdiSubWindow>

#include "afx_frame.h"

class QAction;
class QMdiArea;
class QMenu;
class QLabel;
class CMDIChildWnd;

class CMDIFrameWnd : public QMainWindow, public CFrameWnd {
  public:
    CMDIFrameWnd();
    ~CMDIFrameWnd() override;

    QWidget *GetWidget() const override { return const_cast<CMDIFrameWnd *>(this); }

    // Menu, accelerators, title and icon of `nIDResource`, then PreCreateWindow and
    // OnCreate; false when either refuses.
    bool LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd *pParentWnd,
                   CCreateContext *pContext) override;

    CMDIChildWnd *MDIGetActive() const;
    void MDIActivate(CMDIChildWnd *pChild);
    std::vector<CMDIChildWnd *> GetChildFrames() const;
    void MDICascade();
    void MDITile();
    void MDIIconArrange();
    QMdiArea *GetMdiArea() const { return m_pMdiArea; }
    // The area the document windows live in (the MDI client window), in screen
    // coordinates: inside the menu bar, the toolbar and the status bar.
    void GetMDIClientRect(CRect *rect) const;

    CFrameWnd *GetActiveFrame() override;
    CDocument *GetActiveDocument() override;
    bool OnCmdMsg(UINT nID, CommandCode code, CCmdUI *pCmdUI,
                  AFX_CMDHANDLERINFO *pHandlerInfo) override;
    void OnUpdateFrameTitle(bool bAddToTitle) override;

    // The one action of command `nID`, shared by its menu items, button and keys.
    QAction *GetCommandAction(UINT nID);
    const std::map<UINT, QAction *> &GetCommandActions() const { return m_actions; }
    // The menu bar's menus: the main frame's own, or those of the active child's document
    // type.
    UINT GetShownMenuResource() const { return m_nShownMenu; }
    std::vector<QMenu *> GetMenus(UINT nIDResource) const;
    // Runs the update handlers of every command, as happens when the program goes idle.
    void OnIdleUpdateCmdUI();
    // Makes a menu's items current just before it shows: update handlers, the recent-file
    // list and the list of windows.
    void UpdateMenu(QMenu *menu);

    // The status bar's message pane: the idle text, or a prompt.
    void SetMessageText(const QString &text);
    QString GetMessageText() const;

    // Control-bar commands: the bar whose id is the command is shown or hidden.
    void OnBarCheck(UINT nID);
    void OnUpdateControlBarMenu(CCmdUI *pCmdUI);
    void AddControlBar(CControlBar *pBar) { m_controlBars.push_back(pBar); }
    CControlBar *GetControlBar(UINT nID) const;
    void ShowControlBar(CControlBar *pBar, bool bShow);
    void SetMessagePane(QLabel *pane) { m_pMessagePane = pane; }

    // Window commands.
    void OnWindowNew();
    void OnMDIWindowCmd(UINT nID);
    void OnUpdateMDIWindowCmd(CCmdUI *pCmdUI);

  protected:
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

    DECLARE_MESSAGE_MAP()

  private:
    void BuildMenus(UINT nIDResource);
    void ShowMenus(UINT nIDResource);
    void BuildAccelerators(UINT nIDResource);
    void AddDocumentWindowKeys();
    void OnChildActivated();
    void RebuildWindowList(QMenu *menu);

    QMdiArea *m_pMdiArea = nullptr;
    std::map<UINT, QAction *> m_actions;
    std::map<UINT, std::vector<QMenu *>> m_menus;
    UINT m_nOwnMenu = 0;
    UINT m_nShownMenu = 0;
    std::vector<CControlBar *> m_controlBars;
    QLabel *m_pMessagePane = nullptr;
    QString m_strTitle;
};

class CMDIChildWnd : public QMdiSubWindow, public CFrameWnd {
  public:
    CMDIChildWnd();
    ~CMDIChildWnd() override;

    QWidget *GetWidget() const override { return const_cast<CMDIChildWnd *>(this); }

    bool PreCreateWindow(CREATESTRUCT &cs) override;
    bool LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd *pParentWnd,
                   CCreateContext *pContext) override;
    // Makes the window inside `pParentWnd`'s MDI area, then OnCreate (which makes the view
    // from the context). On failure the window is already gone.
    virtual bool Create(const char *lpszClassName, const char *lpszWindowName, DWORD dwStyle,
                        const CRect &rect, CMDIFrameWnd *pParentWnd, CCreateContext *pContext);

    CMDIFrameWnd *GetMDIFrame() const { return m_pMDIFrame; }
    UINT GetMenuResource() const { return m_nMenuResource; }
    void ActivateFrame(int nCmdShow = -1) override;
    void OnUpdateFrameTitle(bool bAddToTitle) override;
    // Closes the window; the document goes with its last window.
    void MDIDestroy();

  protected:
    QRect ClientArea() const override;
    void closeEvent(QCloseEvent *event) override;

  private:
    // The prompts of the system menu's items in the status bar, and its Next item.
    void AddSystemMenuPrompts(QMenu *menu);

    CMDIFrameWnd *m_pMDIFrame = nullptr;
    UINT m_nMenuResource = 0;
};

#endif
