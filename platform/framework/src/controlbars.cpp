// The toolbar and the status bar of an MDI main frame.
#include "afx_controlbars.h"

#include <QAction>
#include <QIcon>
#include <QLabel>
#include <QStatusBar>
#include <QToolBar>

#include "afx_cmdui.h"
#include "afx_mdi.h"
#include "afx_resources.h"
#include "afxres.h"
#include "lock_keys.h"

bool CControlBar::IsVisible() const {
    return GetWidget() != nullptr && GetWidget()->isVisible();
}

void CControlBar::EnableDocking(DWORD dwDockStyle) {
    auto *toolBar = qobject_cast<QToolBar *>(GetWidget());
    if (toolBar == nullptr) {
        return;
    }
    Qt::ToolBarAreas areas;
    if (dwDockStyle & CBRS_ALIGN_TOP) {
        areas |= Qt::TopToolBarArea;
    }
    if (dwDockStyle & CBRS_ALIGN_BOTTOM) {
        areas |= Qt::BottomToolBarArea;
    }
    if (dwDockStyle & CBRS_ALIGN_LEFT) {
        areas |= Qt::LeftToolBarArea;
    }
    if (dwDockStyle & CBRS_ALIGN_RIGHT) {
        areas |= Qt::RightToolBarArea;
    }
    toolBar->setAllowedAreas(areas);
    toolBar->setFloatable(dwDockStyle != 0);
    toolBar->setMovable(dwDockStyle != 0);
}

CToolBar::~CToolBar() = default; // the frame owns the widget

bool CToolBar::CreateEx(CMDIFrameWnd *pParentWnd, DWORD, DWORD dwStyle, const CRect &, UINT nID) {
    if (pParentWnd == nullptr) {
        return false;
    }
    m_pFrame = pParentWnd;
    m_nID = nID;
    m_pToolBar = new QToolBar(pParentWnd);
    m_pToolBar->setObjectName(QStringLiteral("toolbar-%1").arg(nID));
    m_pToolBar->setIconSize(QSize(16, 16));
    m_pToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // The gripper is Qt's handle of a movable bar.
    m_pToolBar->setMovable((dwStyle & CBRS_GRIPPER) != 0);
    pParentWnd->addToolBar(
        (dwStyle & CBRS_ALIGN_BOTTOM) ? Qt::BottomToolBarArea : Qt::TopToolBarArea, m_pToolBar);
    m_pToolBar->setVisible((dwStyle & WS_VISIBLE) != 0);
    pParentWnd->AddControlBar(this);
    return true;
}

bool CToolBar::LoadToolBar(UINT nIDResource) {
    const auto &toolbars = AfxGetResourceTable().toolbars;
    auto resource = toolbars.find(nIDResource);
    if (m_pToolBar == nullptr || resource == toolbars.end()) {
        return false;
    }
    size_t image = 0;
    for (UINT id : resource->second.buttons) {
        if (id == ID_SEPARATOR) {
            m_pToolBar->addSeparator();
            continue;
        }
        QAction *action = m_pFrame->GetCommandAction(id);
        if (image < resource->second.images.size() && action->icon().isNull()) {
            action->setIcon(QIcon(resource->second.images[image]));
        }
        ++image;
        m_pToolBar->addAction(action);
    }
    return true;
}

QWidget *CToolBar::GetWidget() const {
    return m_pToolBar;
}

CStatusBar::~CStatusBar() = default; // the frame owns the widget

bool CStatusBar::Create(CMDIFrameWnd *pParentWnd, DWORD dwStyle, UINT nID) {
    if (pParentWnd == nullptr) {
        return false;
    }
    m_pFrame = pParentWnd;
    m_nID = nID;
    m_pStatusBar = new QStatusBar(pParentWnd);
    pParentWnd->setStatusBar(m_pStatusBar);
    m_pStatusBar->setVisible((dwStyle & WS_VISIBLE) != 0);
    pParentWnd->AddControlBar(this);
    return true;
}

bool CStatusBar::SetIndicators(const UINT *lpIDArray, int nIDCount) {
    if (m_pStatusBar == nullptr) {
        return false;
    }
    for (int i = 0; i < nIDCount; ++i) {
        auto *pane = new QLabel(m_pStatusBar);
        if (lpIDArray[i] == ID_SEPARATOR) {
            pane->setText(AfxLoadString(AFX_IDS_IDLEMESSAGE));
            m_pStatusBar->addWidget(pane, 1);
            m_pFrame->SetMessagePane(pane);
        } else {
            // An indicator's text shows greyed while its key is off, as on the original
            // platform, rather than vanishing and making the bar jump.
            pane->setText(AfxLoadString(lpIDArray[i]));
            pane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            m_pStatusBar->addPermanentWidget(pane);
        }
        pane->setObjectName(QStringLiteral("pane-%1").arg(lpIDArray[i]));
        m_panes.push_back(pane);
        m_paneIds.push_back(lpIDArray[i]);
    }
    UpdateLockKeyPanes();
    lockkeys::Watch(m_pStatusBar, [this] { UpdateLockKeyPanes(); });
    return true;
}

void CStatusBar::UpdateLockKeyPanes() {
    for (size_t i = 0; i < m_panes.size(); ++i) {
        const UINT id = m_paneIds[i];
        // Only the three lock-key panes follow the keyboard; the others (page, scale) are
        // greyed or shown by their update handlers.
        if (id == ID_INDICATOR_CAPS || id == ID_INDICATOR_NUM || id == ID_INDICATOR_SCRL) {
            m_panes[i]->setEnabled(lockkeys::IsOn(id));
        }
    }
}

QWidget *CStatusBar::GetWidget() const {
    return m_pStatusBar;
}

QLabel *CStatusBar::GetPane(int index) const {
    return index >= 0 && index < static_cast<int>(m_panes.size()) ? m_panes[index] : nullptr;
}

namespace {

// An update handler's view of one indicator pane.
class CStatusCmdUI : public CCmdUI {
  public:
    CStatusCmdUI(UINT nID, QLabel *pane) : CCmdUI(nID), m_pPane(pane) {}

    void Enable(bool bOn) override {
        CCmdUI::Enable(bOn);
        m_pPane->setEnabled(bOn);
    }
    void SetCheck(int) override {}
    void SetText(const char *text) override {
        const QString shown = QString::fromUtf8(text);
        if (m_pPane->text() != shown) {
            m_pPane->setText(shown);
        }
        m_pPane->setVisible(!shown.isEmpty());
    }

  private:
    QLabel *m_pPane;
};

} // namespace

void CStatusBar::OnUpdateCmdUI(CCmdTarget *pTarget) {
    for (size_t i = 0; i < m_panes.size(); ++i) {
        if (m_paneIds[i] != ID_SEPARATOR) {
            CStatusCmdUI state(m_paneIds[i], m_panes[i]);
            state.DoUpdate(pTarget, false);
        }
    }
}
