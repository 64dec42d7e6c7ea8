// MDI child frames: made inside the main frame's MDI area around one view, titled after
// their document, and closing their document with the last of its windows.
#include "afx_mdi.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QMdiArea>
#include <QMenu>
#include <QStatusTipEvent>

#include "afx_app.h"
#include "afx_document.h"
#include "afx_resources.h"
#include "afx_view.h"
#include "afxres.h"

CMDIChildWnd::CMDIChildWnd() {
    setAttribute(Qt::WA_DeleteOnClose);
    // The window menu's own Close names Ctrl+F4 too; two actions on one key would make it
    // ambiguous, so the key is left to the main frame, which closes whichever document
    // window is active. The menu still shows the key beside Close.
    if (QMenu *menu = systemMenu()) {
        for (QAction *action : menu->actions()) {
            if (action->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_F4))) {
                action->setShortcutContext(Qt::WidgetShortcut);
            }
        }
        AddSystemMenuPrompts(menu);
    }
}

void CMDIChildWnd::AddSystemMenuPrompts(QMenu *menu) {
    // Qt's items, known by their text; "Stay on Top" has no counterpart and no prompt.
    static const struct {
        const char *text;
        UINT prompt;
    } prompts[] = {
        {"Restore", AFX_IDS_SCRESTORE},   {"Move", AFX_IDS_SCMOVE},
        {"Size", AFX_IDS_SCSIZE},         {"Minimize", AFX_IDS_SCMINIMIZE},
        {"Maximize", AFX_IDS_SCMAXIMIZE}, {"Close", AFX_IDS_SCCLOSE},
    };
    for (QAction *action : menu->actions()) {
        const QString text =
            action->text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0);
        for (const auto &entry : prompts) {
            if (text == QLatin1String(entry.text)) {
                action->setStatusTip(AfxLoadString(entry.prompt));
            }
        }
    }
    // A document window's menu ends with Next, as on the original platform; its key is the
    // main frame's.
    auto *next = new QAction(QStringLiteral("Nex&t\tCtrl+F6"), menu);
    next->setStatusTip(AfxLoadString(AFX_IDS_SCNEXTWINDOW));
    QObject::connect(next, &QAction::triggered, this, [this] {
        if (QMdiArea *area = mdiArea()) {
            area->activateNextSubWindow();
        }
    });
    menu->addAction(next);
    // The menu is a window of its own, where an item's prompt would stop; it is handed to
    // this window, whose parents carry it to the main frame's status bar as they carry
    // every other menu's.
    const auto showPrompt = [this](const QString &text) {
        QStatusTipEvent tip(text);
        QCoreApplication::sendEvent(this, &tip);
    };
    QObject::connect(menu, &QMenu::hovered, this,
                     [showPrompt](QAction *action) { showPrompt(action->statusTip()); });
    QObject::connect(menu, &QMenu::aboutToHide, this, [showPrompt] { showPrompt(QString()); });
}

CMDIChildWnd::~CMDIChildWnd() = default;

bool CMDIChildWnd::PreCreateWindow(CREATESTRUCT &cs) {
    cs.style |= WS_CHILD;
    return true;
}

bool CMDIChildWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd *pParentWnd,
                             CCreateContext *pContext) {
    m_nMenuResource = nIDResource;
    CMDIFrameWnd *parent = dynamic_cast<CMDIFrameWnd *>(pParentWnd);
    if (parent == nullptr) {
        parent = dynamic_cast<CMDIFrameWnd *>(AfxGetMainWnd());
    }
    if (const QIcon icon = AfxLoadIcon(nIDResource); !icon.isNull()) {
        setWindowIcon(icon);
    }
    return Create(nullptr, nullptr, dwDefaultStyle, CRect(), parent, pContext);
}

bool CMDIChildWnd::Create(const char *, const char *lpszWindowName, DWORD dwStyle,
                          const CRect &rect, CMDIFrameWnd *pParentWnd, CCreateContext *pContext) {
    CREATESTRUCT cs;
    cs.style = dwStyle;
    cs.x = rect.left;
    cs.y = rect.top;
    cs.cx = rect.Width();
    cs.cy = rect.Height();
    cs.lpCreateParams = pContext;
    if (pParentWnd == nullptr || !PreCreateWindow(cs)) {
        deleteLater();
        return false;
    }
    m_pMDIFrame = pParentWnd;
    m_dwStyle = cs.style;
    if ((cs.style & WS_CAPTION) != WS_CAPTION) {
        setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    }
    if (lpszWindowName != nullptr) {
        setWindowTitle(QString::fromUtf8(lpszWindowName));
    }
    QMdiArea *area = pParentWnd->GetMdiArea();
    const int earlier = static_cast<int>(area->subWindowList().size());
    area->addSubWindow(this);
    if (cs.cx > 0 && cs.cy > 0) {
        setGeometry(cs.x, cs.y, cs.cx, cs.cy);
    } else {
        // The platform's default place for a new document window: three quarters of the
        // area, each new one a caption's height lower and to the right of the last.
        const QSize room = area->viewport()->size();
        const int step = (earlier % 8) * QFontMetrics(font()).height() * 3 / 2;
        setGeometry(step, step, std::max(200, room.width() * 3 / 4),
                    std::max(150, room.height() * 3 / 4));
    }
    if (OnCreate(&cs) == -1) {
        pParentWnd->GetMdiArea()->removeSubWindow(this);
        deleteLater();
        return false;
    }
    if (m_pViewActive != nullptr) {
        // The client edge is the view's sunken frame; without it the view is flat.
        m_pViewActive->setFrameStyle((cs.dwExStyle & WS_EX_CLIENTEDGE) != 0
                                         ? QFrame::StyledPanel | QFrame::Sunken
                                         : QFrame::NoFrame);
        setWidget(m_pViewActive);
    }
    return true;
}

QRect CMDIChildWnd::ClientArea() const {
    // Inside the borders, the caption and the client edge: where the view's contents go.
    // Worked out from the frame's own geometry, which is current even before Qt has laid
    // the view out again.
    QRect area = contentsRect();
    if (m_pViewActive != nullptr) {
        const int edge = m_pViewActive->frameWidth();
        area.adjust(edge, edge, -edge, -edge);
    }
    return area;
}

void CMDIChildWnd::ActivateFrame(int nCmdShow) {
    ShowWindow(nCmdShow < 0 ? SW_SHOW : nCmdShow);
    if (m_pMDIFrame != nullptr) {
        m_pMDIFrame->MDIActivate(this);
    }
    if (m_pViewActive != nullptr) {
        m_pViewActive->setFocus();
    }
}

void CMDIChildWnd::OnUpdateFrameTitle(bool) {
    CDocument *doc = GetActiveDocument();
    if (doc == nullptr) {
        return;
    }
    // Several windows on one document are told apart as "title:1", "title:2", ...
    std::vector<CMDIChildWnd *> siblings;
    for (CView *view : doc->GetViews()) {
        if (auto *frame = dynamic_cast<CMDIChildWnd *>(view->GetParentFrame())) {
            siblings.push_back(frame);
        }
    }
    QString title = doc->GetTitle();
    if (siblings.size() > 1) {
        const auto position = std::find(siblings.begin(), siblings.end(), this);
        title += QStringLiteral(":%1").arg(position - siblings.begin() + 1);
    }
    setWindowTitle(title);
    if (m_pMDIFrame != nullptr) {
        m_pMDIFrame->OnUpdateFrameTitle(true);
    }
}

void CMDIChildWnd::MDIDestroy() {
    if (m_pViewActive != nullptr && m_pViewActive->GetDocument() != nullptr) {
        m_pViewActive->GetDocument()->RemoveView(m_pViewActive);
    }
    SetActiveView(nullptr);
    if (m_pMDIFrame != nullptr) {
        m_pMDIFrame->GetMdiArea()->removeSubWindow(this);
    }
    hide();
    deleteLater();
}

void CMDIChildWnd::closeEvent(QCloseEvent *event) {
    CDocument *doc = GetActiveDocument();
    if (doc == nullptr) {
        event->accept();
        QMdiSubWindow::closeEvent(event);
        return;
    }
    if (!doc->CanCloseFrame(this)) {
        event->ignore();
        return;
    }
    event->ignore(); // the frame goes through MDIDestroy, not Qt's close
    if (doc->GetViews().size() <= 1) {
        doc->OnCloseDocument();
    } else {
        MDIDestroy();
        doc->UpdateFrameCounts();
    }
}
