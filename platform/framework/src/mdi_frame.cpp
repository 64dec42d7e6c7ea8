// The MDI main frame: menus and command actions built from the resources, menus that
// switch with the active document window, the Window commands, control-bar toggles,
// closing and dropped files.
#include "afx_mdi.h"

#include <algorithm>

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QResizeEvent>
#include <QScreen>
#include <QStatusBar>

#include "afx_app.h"
#include "afx_cmdui.h"
#include "afx_controlbars.h"
#include "afx_doctemplate.h"
#include "afx_document.h"
#include "afx_recentfiles.h"
#include "afx_resources.h"
#include "afx_view.h"
#include "afxres.h"

namespace {

// Marks on the menu entries that the frame adds and removes itself.
constexpr const char *kRecentPlaceholder = "trimora-recent-placeholder";
constexpr const char *kRecentEntry = "trimora-recent-entry";
constexpr const char *kWindowListMenu = "trimora-window-list";
constexpr const char *kWindowEntry = "trimora-window-entry";

bool IsRecentFileCommand(UINT nID) {
    return nID >= ID_FILE_MRU_FILE1 && nID <= ID_FILE_MRU_LAST;
}

} // namespace

BEGIN_MESSAGE_MAP(CMDIFrameWnd, CFrameWnd)
ON_COMMAND(ID_WINDOW_NEW, &CMDIFrameWnd::OnWindowNew)
ON_UPDATE_COMMAND_UI(ID_WINDOW_NEW, &CMDIFrameWnd::OnUpdateMDIWindowCmd)
ON_COMMAND_RANGE(ID_WINDOW_ARRANGE, ID_WINDOW_TILE_HORZ, &CMDIFrameWnd::OnMDIWindowCmd)
ON_UPDATE_COMMAND_UI(ID_WINDOW_ARRANGE, &CMDIFrameWnd::OnUpdateMDIWindowCmd)
ON_UPDATE_COMMAND_UI(ID_WINDOW_CASCADE, &CMDIFrameWnd::OnUpdateMDIWindowCmd)
ON_UPDATE_COMMAND_UI(ID_WINDOW_TILE_HORZ, &CMDIFrameWnd::OnUpdateMDIWindowCmd)
ON_COMMAND_RANGE(ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, &CMDIFrameWnd::OnBarCheck)
ON_UPDATE_COMMAND_UI(ID_VIEW_TOOLBAR, &CMDIFrameWnd::OnUpdateControlBarMenu)
ON_UPDATE_COMMAND_UI(ID_VIEW_STATUS_BAR, &CMDIFrameWnd::OnUpdateControlBarMenu)
END_MESSAGE_MAP()

CMDIFrameWnd::CMDIFrameWnd() {
    setAttribute(Qt::WA_DeleteOnClose);
    setAcceptDrops(true);
    m_pMdiArea = new QMdiArea(this);
    setCentralWidget(m_pMdiArea);
    QObject::connect(m_pMdiArea, &QMdiArea::subWindowActivated, this,
                     [this](QMdiSubWindow *) { OnChildActivated(); });
    AddDocumentWindowKeys();
}

void CMDIFrameWnd::AddDocumentWindowKeys() {
    // The keys every MDI document window answers to on the original platform: close the
    // active one, go to the next one, go to the previous one. They are the window
    // manager's, not commands, so they are in no accelerator table.
    const auto add = [this](const QKeySequence &keys, auto handler) {
        auto *action = new QAction(this);
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        QObject::connect(action, &QAction::triggered, this, handler);
        addAction(action);
    };
    add(QKeySequence(Qt::CTRL | Qt::Key_F4), [this] {
        if (CMDIChildWnd *child = MDIGetActive()) {
            child->close();
        }
    });
    add(QKeySequence(Qt::CTRL | Qt::Key_F6), [this] { m_pMdiArea->activateNextSubWindow(); });
    add(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F6),
        [this] { m_pMdiArea->activatePreviousSubWindow(); });
}

CMDIFrameWnd::~CMDIFrameWnd() {
    if (CWinApp *app = AfxGetApp(); app != nullptr && app->m_pMainWnd == this) {
        app->m_pMainWnd = nullptr;
    }
}

bool CMDIFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd *,
                             CCreateContext *pContext) {
    m_nOwnMenu = nIDResource;
    m_dwStyle = dwDefaultStyle;
    m_strTitle = AfxLoadString(nIDResource).section('\n', 0, 0);
    if (const QIcon icon = AfxLoadIcon(nIDResource); !icon.isNull()) {
        setWindowIcon(icon);
    }
    BuildAccelerators(nIDResource);
    ShowMenus(nIDResource);
    // The platform's default size for a new main window: most of the screen, so that
    // documents opened before it is first shown fit themselves to that room.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        resize(available.width() * 3 / 4, available.height() * 3 / 4);
    }

    CREATESTRUCT cs;
    cs.style = dwDefaultStyle;
    cs.lpCreateParams = pContext;
    if (!PreCreateWindow(cs)) {
        return false;
    }
    m_dwStyle = cs.style;
    if (OnCreate(&cs) == -1) {
        return false;
    }
    OnUpdateFrameTitle(true);
    return true;
}

QAction *CMDIFrameWnd::GetCommandAction(UINT nID) {
    if (auto found = m_actions.find(nID); found != m_actions.end()) {
        return found->second;
    }
    auto *action = new QAction(this);
    action->setText(AfxCommandTooltip(nID));
    action->setStatusTip(AfxCommandPrompt(nID));
    action->setToolTip(AfxCommandTooltip(nID));
    action->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(action, &QAction::triggered, this, [this, nID] {
        // Checkable items flip themselves when triggered; the update pass sets them right.
        SendCommand(nID);
        OnIdleUpdateCmdUI();
    });
    addAction(action); // its keys work wherever the focus is in this window
    m_actions.emplace(nID, action);
    CCmdUI state(nID, action); // a new item starts in its current state
    state.DoUpdate(this);
    return action;
}

void CMDIFrameWnd::BuildAccelerators(UINT nIDResource) {
    const auto &tables = AfxGetResourceTable().accelerators;
    auto table = tables.find(nIDResource);
    if (table == tables.end()) {
        return;
    }
    std::map<UINT, QList<QKeySequence>> keysByCommand;
    for (const AcceleratorResource &entry : table->second) {
        keysByCommand[entry.id].append(entry.keys);
    }
    for (const auto &[id, keys] : keysByCommand) {
        GetCommandAction(id)->setShortcuts(keys);
    }
}

void CMDIFrameWnd::BuildMenus(UINT nIDResource) {
    const auto &menus = AfxGetResourceTable().menus;
    auto resource = menus.find(nIDResource);
    std::vector<QMenu *> &built = m_menus[nIDResource];
    if (resource == menus.end()) {
        return;
    }
    for (const PopupResource &popup : resource->second) {
        auto *menu = new QMenu(QString::fromUtf8(popup.text), this);
        for (const MenuItemResource &item : popup.items) {
            if (item.id == ID_SEPARATOR && item.text == nullptr) {
                menu->addSeparator();
            } else if (item.grayed) {
                QAction *placeholder = menu->addAction(QString::fromUtf8(item.text));
                placeholder->setEnabled(false);
                if (IsRecentFileCommand(item.id)) {
                    placeholder->setProperty(kRecentPlaceholder, true);
                }
            } else {
                QAction *action = GetCommandAction(item.id);
                action->setText(QString::fromUtf8(item.text));
                menu->addAction(action);
                if (item.id == ID_WINDOW_NEW) {
                    menu->setProperty(kWindowListMenu, true);
                }
            }
        }
        QObject::connect(menu, &QMenu::aboutToShow, this, [this, menu] { UpdateMenu(menu); });
        built.push_back(menu);
    }
}

std::vector<QMenu *> CMDIFrameWnd::GetMenus(UINT nIDResource) const {
    auto found = m_menus.find(nIDResource);
    return found == m_menus.end() ? std::vector<QMenu *>{} : found->second;
}

void CMDIFrameWnd::ShowMenus(UINT nIDResource) {
    if (m_menus.count(nIDResource) == 0) {
        BuildMenus(nIDResource);
    }
    menuBar()->clear();
    for (QMenu *menu : m_menus[nIDResource]) {
        menuBar()->addMenu(menu);
        UpdateMenu(menu);
    }
    m_nShownMenu = nIDResource;
}

void CMDIFrameWnd::UpdateMenu(QMenu *menu) {
    QAction *placeholder = nullptr;
    for (QAction *action : menu->actions()) {
        if (action->property(kRecentPlaceholder).toBool()) {
            placeholder = action;
        } else if (action->property(kRecentEntry).toBool()) {
            menu->removeAction(action);
        }
    }
    CRecentFileList *recent = AfxGetApp() != nullptr ? AfxGetApp()->GetRecentFileList() : nullptr;
    if (placeholder != nullptr) {
        const int count = recent != nullptr ? recent->GetCount() : 0;
        placeholder->setVisible(count == 0);
        for (int i = 0; i < count; ++i) {
            QAction *entry = GetCommandAction(recent->GetStartID() + i);
            entry->setText(recent->GetDisplayName(i));
            entry->setToolTip((*recent)[i]);
            entry->setProperty(kRecentEntry, true);
            menu->insertAction(placeholder, entry);
        }
    }
    if (menu->property(kWindowListMenu).toBool()) {
        RebuildWindowList(menu);
    }
    for (QAction *action : menu->actions()) {
        for (const auto &[id, command] : m_actions) {
            if (command == action) {
                CCmdUI state(id, action);
                state.DoUpdate(this);
            }
        }
    }
}

void CMDIFrameWnd::RebuildWindowList(QMenu *menu) {
    for (QAction *action : menu->actions()) {
        if (action->property(kWindowEntry).toBool()) {
            menu->removeAction(action);
            action->deleteLater();
        }
    }
    const std::vector<CMDIChildWnd *> children = GetChildFrames();
    if (children.empty()) {
        return;
    }
    QAction *separator = menu->addSeparator();
    separator->setProperty(kWindowEntry, true);
    CMDIChildWnd *active = MDIGetActive();
    int number = 1;
    for (CMDIChildWnd *child : children) {
        QString title = child->windowTitle();
        title.replace('&', "&&");
        QAction *entry = menu->addAction(QStringLiteral("&%1 %2").arg(number++).arg(title));
        entry->setProperty(kWindowEntry, true);
        entry->setCheckable(true);
        entry->setChecked(child == active);
        entry->setStatusTip(AfxLoadString(AFX_IDS_MDICHILD));
        QObject::connect(entry, &QAction::triggered, this, [this, child] {
            const std::vector<CMDIChildWnd *> open = GetChildFrames();
            if (std::find(open.begin(), open.end(), child) != open.end()) {
                MDIActivate(child);
            }
        });
    }
}

void CMDIFrameWnd::OnIdleUpdateCmdUI() {
    for (const auto &[id, action] : m_actions) {
        if (!IsRecentFileCommand(id)) {
            CCmdUI state(id, action);
            state.DoUpdate(this);
        }
    }
    for (CControlBar *bar : m_controlBars) {
        bar->OnUpdateCmdUI(this);
    }
}

CMDIChildWnd *CMDIFrameWnd::MDIGetActive() const {
    // The current window stays current while another top-level window (a dialog, say)
    // has the focus, so commands keep their route.
    return dynamic_cast<CMDIChildWnd *>(m_pMdiArea->currentSubWindow());
}

void CMDIFrameWnd::MDIActivate(CMDIChildWnd *pChild) {
    m_pMdiArea->setActiveSubWindow(pChild);
}

std::vector<CMDIChildWnd *> CMDIFrameWnd::GetChildFrames() const {
    std::vector<CMDIChildWnd *> children;
    for (QMdiSubWindow *window : m_pMdiArea->subWindowList(QMdiArea::CreationOrder)) {
        if (auto *child = dynamic_cast<CMDIChildWnd *>(window)) {
            children.push_back(child);
        }
    }
    return children;
}

void CMDIFrameWnd::MDICascade() {
    // Back to front, the active window last: each one a caption lower and to the right of
    // the one behind it, so that every caption stays in sight above the windows in front.
    std::vector<CMDIChildWnd *> shown;
    for (QMdiSubWindow *window : m_pMdiArea->subWindowList(QMdiArea::StackingOrder)) {
        auto *child = dynamic_cast<CMDIChildWnd *>(window);
        if (child != nullptr && child->isVisible() && !child->isMinimized()) {
            shown.push_back(child);
        }
    }
    if (shown.empty()) {
        return;
    }
    CMDIChildWnd *active = MDIGetActive();
    if (const auto found = std::find(shown.begin(), shown.end(), active); found != shown.end()) {
        shown.erase(found);
        shown.push_back(active);
    }
    for (CMDIChildWnd *child : shown) {
        if (child->isMaximized()) {
            child->showNormal();
        }
    }
    // The step is the caption with the frame above it, as the window itself lays them out.
    int step = 0;
    for (CMDIChildWnd *child : shown) {
        step = std::max(step, child->contentsMargins().top());
    }
    if (step <= 0) {
        step = QFontMetrics(font()).height() * 3 / 2;
    }
    const QRect area = m_pMdiArea->viewport()->rect();
    // Each window keeps its size as far as the room left below and to the right allows,
    // never less than a caption and a little of its contents.
    const int smallest = 3 * step;
    int offset = 0;
    for (CMDIChildWnd *child : shown) {
        if (offset > 0 && (offset + smallest > area.height() || offset + smallest > area.width())) {
            offset = 0; // out of room: start again at the corner
        }
        const int width = std::max(smallest, std::min(child->width(), area.width() - offset));
        const int height = std::max(smallest, std::min(child->height(), area.height() - offset));
        child->setGeometry(offset, offset, width, height);
        child->raise();
        offset += step;
    }
    if (active != nullptr) {
        MDIActivate(active);
    }
}

void CMDIFrameWnd::MDITile() {
    // Horizontal tiling: the windows one above another, each as wide as the area.
    std::vector<CMDIChildWnd *> shown;
    for (CMDIChildWnd *child : GetChildFrames()) {
        if (!child->isMinimized() && child->isVisible()) {
            shown.push_back(child);
        }
    }
    if (shown.empty()) {
        return;
    }
    const QRect area = m_pMdiArea->viewport()->rect();
    const int count = static_cast<int>(shown.size());
    for (int i = 0; i < count; ++i) {
        if (shown[i]->isMaximized()) {
            shown[i]->showNormal();
        }
        const int top = area.height() * i / count;
        const int bottom = area.height() * (i + 1) / count;
        shown[i]->setGeometry(0, top, area.width(), bottom - top);
    }
}

void CMDIFrameWnd::MDIIconArrange() {
    // Minimised windows in a row along the bottom, left to right.
    const QRect area = m_pMdiArea->viewport()->rect();
    int x = 0;
    for (CMDIChildWnd *child : GetChildFrames()) {
        if (child->isMinimized()) {
            const QSize size = child->size();
            child->move(x, area.height() - size.height());
            x += size.width();
        }
    }
}

void CMDIFrameWnd::GetMDIClientRect(CRect *rect) const {
    if (!m_pMdiArea->isVisible()) {
        // Before the main window first shows (a file named on the command line opens
        // then), Qt has not laid out its parts yet: lay them out now, so the area has the
        // size it will show with.
        if (layout() != nullptr) {
            layout()->activate();
        }
        QResizeEvent resized(m_pMdiArea->size(), m_pMdiArea->size());
        QCoreApplication::sendEvent(m_pMdiArea, &resized);
    }
    const QWidget *area = m_pMdiArea->viewport();
    const QPoint topLeft = area->mapToGlobal(QPoint(0, 0));
    *rect = {topLeft.x(), topLeft.y(), topLeft.x() + area->width(), topLeft.y() + area->height()};
}

CFrameWnd *CMDIFrameWnd::GetActiveFrame() {
    CMDIChildWnd *child = MDIGetActive();
    return child != nullptr ? static_cast<CFrameWnd *>(child) : this;
}

CDocument *CMDIFrameWnd::GetActiveDocument() {
    CMDIChildWnd *child = MDIGetActive();
    return child != nullptr ? child->GetActiveDocument() : nullptr;
}

bool CMDIFrameWnd::OnCmdMsg(UINT nID, CommandCode code, CCmdUI *pCmdUI,
                            AFX_CMDHANDLERINFO *pHandlerInfo) {
    // The active document window's route first, then this frame and the application.
    CMDIChildWnd *child = MDIGetActive();
    if (child != nullptr && child->OnCmdMsg(nID, code, pCmdUI, pHandlerInfo)) {
        return true;
    }
    return CFrameWnd::OnCmdMsg(nID, code, pCmdUI, pHandlerInfo);
}

void CMDIFrameWnd::OnUpdateFrameTitle(bool bAddToTitle) {
    QString title = m_strTitle;
    CMDIChildWnd *child = MDIGetActive();
    if (bAddToTitle && (m_dwStyle & FWS_ADDTOTITLE) != 0 && child != nullptr &&
        !child->windowTitle().isEmpty()) {
        title += QStringLiteral(" - ") + child->windowTitle();
    }
    setWindowTitle(title);
}

void CMDIFrameWnd::OnChildActivated() {
    CMDIChildWnd *child = MDIGetActive();
    const UINT wanted =
        child != nullptr && child->GetMenuResource() != 0 ? child->GetMenuResource() : m_nOwnMenu;
    if (wanted != m_nShownMenu) {
        ShowMenus(wanted);
    }
    OnUpdateFrameTitle(true);
    OnIdleUpdateCmdUI();
}

void CMDIFrameWnd::SetMessageText(const QString &text) {
    if (m_pMessagePane != nullptr) {
        m_pMessagePane->setText(text);
    }
}

QString CMDIFrameWnd::GetMessageText() const {
    if (statusBar() != nullptr && !statusBar()->currentMessage().isEmpty()) {
        return statusBar()->currentMessage();
    }
    return m_pMessagePane != nullptr ? m_pMessagePane->text() : QString();
}

CControlBar *CMDIFrameWnd::GetControlBar(UINT nID) const {
    for (CControlBar *bar : m_controlBars) {
        if (bar->GetDlgCtrlID() == nID) {
            return bar;
        }
    }
    return nullptr;
}

void CMDIFrameWnd::ShowControlBar(CControlBar *pBar, bool bShow) {
    pBar->GetWidget()->setVisible(bShow);
}

void CMDIFrameWnd::OnBarCheck(UINT nID) {
    if (CControlBar *bar = GetControlBar(nID)) {
        ShowControlBar(bar, !bar->IsVisible());
    }
}

void CMDIFrameWnd::OnUpdateControlBarMenu(CCmdUI *pCmdUI) {
    CControlBar *bar = GetControlBar(pCmdUI->m_nID);
    pCmdUI->Enable(bar != nullptr);
    pCmdUI->SetCheck(bar != nullptr && bar->IsVisible() ? 1 : 0);
}

void CMDIFrameWnd::OnWindowNew() {
    CMDIChildWnd *child = MDIGetActive();
    CDocument *doc = child != nullptr ? child->GetActiveDocument() : nullptr;
    if (doc == nullptr || doc->GetDocTemplate() == nullptr) {
        return;
    }
    CDocTemplate *docTemplate = doc->GetDocTemplate();
    if (CFrameWnd *frame = docTemplate->CreateNewFrame(doc, child)) {
        docTemplate->InitialUpdateFrame(frame, doc);
    }
}

void CMDIFrameWnd::OnMDIWindowCmd(UINT nID) {
    switch (nID) {
    case ID_WINDOW_CASCADE:
        MDICascade();
        break;
    case ID_WINDOW_TILE_HORZ:
        MDITile();
        break;
    case ID_WINDOW_ARRANGE:
        MDIIconArrange();
        break;
    default:
        break;
    }
}

void CMDIFrameWnd::OnUpdateMDIWindowCmd(CCmdUI *pCmdUI) {
    pCmdUI->Enable(MDIGetActive() != nullptr);
}

void CMDIFrameWnd::closeEvent(QCloseEvent *event) {
    CWinApp *app = AfxGetApp();
    if (app != nullptr && !app->SaveAllModified()) {
        event->ignore();
        return;
    }
    if (app != nullptr) {
        app->CloseAllDocuments(false);
    }
    event->accept();
}

void CMDIFrameWnd::dragEnterEvent(QDragEnterEvent *event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    const bool allFiles =
        !urls.isEmpty() &&
        std::all_of(urls.begin(), urls.end(), [](const QUrl &url) { return url.isLocalFile(); });
    if (allFiles) {
        event->acceptProposedAction();
    }
}

void CMDIFrameWnd::dropEvent(QDropEvent *event) {
    CWinApp *app = AfxGetApp();
    if (app == nullptr) {
        return;
    }
    event->acceptProposedAction();
    for (const QUrl &url : event->mimeData()->urls()) {
        if (url.isLocalFile()) {
            app->OpenDocumentFile(QFile::encodeName(url.toLocalFile()).constData());
        }
    }
}
