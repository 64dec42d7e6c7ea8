// What the GUI tests look at in a running viewer: a document's view, what its window shows
// on the offscreen platform, the items of the document menus as they are when opened, a
// status-bar pane's text, and a page cleaned as the batch tool cleans it (the viewer's
// Clean Page must give the same).
#ifndef TRIMORA_TESTS_WINDOW_PROBES_H
#define TRIMORA_TESTS_WINDOW_PROBES_H

#include <memory>
#include <string>

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QScreen>

#include "page_pipeline.h"
#include "page_preparation.h"
#include "resource.h"
#include "shell_session.h"
#include "ximage.h"
#include "zantrel_view.h"

inline CZantrelView *ViewOf(CDocument *doc) {
    return dynamic_cast<CZantrelView *>(doc->GetViews().front());
}

// What the window shows, from the offscreen platform's copy of the main window.
inline QImage Shown(ShellSession &session, CZantrelView *view) {
    const QImage window = session.frame->screen()
                              ->grabWindow(session.frame->winId())
                              .toImage()
                              .convertToFormat(QImage::Format_RGB32);
    const QPoint corner = view->viewport()->mapTo(session.frame, QPoint(0, 0));
    return window.copy(QRect(corner, view->viewport()->size()));
}

// The document menus' item that reads `text` (as written, or without its shortcut and
// mnemonic), in the menu `title` when one is named; the update handlers run first, as
// they do when the menu opens.
inline QAction *DocumentMenuItem(ShellSession &session, const QString &text,
                                 const QString &title = {}) {
    for (QMenu *menu : session.frame->GetMenus(IDR_IMAGE_DOC)) {
        if (!title.isEmpty() && menu->title() != title) {
            continue;
        }
        emit menu->aboutToShow();
        for (QAction *action : menu->actions()) {
            if (action->text() == text || action->text().section('\t', 0, 0).remove('&') == text) {
                return action;
            }
        }
    }
    return nullptr;
}

// A status-bar pane's text while it shows, not greyed; empty otherwise.
inline QString StatusPaneText(ShellSession &session, int pane) {
    QLabel *label = session.frame->m_wndStatusBar.GetPane(pane);
    return label != nullptr && label->isVisibleTo(session.frame) && label->isEnabled()
               ? label->text()
               : QString();
}

// The page as `trimora clean` makes it with its default settings; null when it cannot.
inline std::unique_ptr<CxImage> CleanedAsTheBatchToolDoes(CxImage &page) {
    std::string error;
    auto result = std::make_unique<CxImage>();
    cleaning::PageStatistics statistics;
    cleaning::PageFindings findings;
    if (!cleaning::PreparePage(page, error) ||
        !cleaning::RunPagePipeline(page, cleaning::PipelineSettings{}, 0, nullptr, *result,
                                   statistics, findings, error)) {
        return nullptr;
    }
    return result;
}

#endif
