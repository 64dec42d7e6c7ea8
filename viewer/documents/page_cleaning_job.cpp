// The background run of the page steps; see page_cleaning_job.h.
#include "page_cleaning_job.h"

#include <memory>

#include <QFutureWatcher>
#include <QGuiApplication>
#include <QPointer>
#include <QtConcurrent>

#include "afxwin.h"
#include "page_cleaning.h"
#include "ximage.h"
#include "zantrel_doc.h"

namespace {

// What the worker hands back; shared, since futures copy their results.
using Outcome = std::shared_ptr<PageCleaningOutcome>;

// The running job's watcher, owned by the main window so that it goes with it; null
// while nothing runs.
QPointer<QFutureWatcher<Outcome>> running;

// The status bar's message pane, when there is a main window to show it.
void ShowMessage(const QString &text) {
    if (auto *frame = dynamic_cast<CMDIFrameWnd *>(AfxGetMainWnd())) {
        frame->SetMessageText(text);
    }
}

void Finish(QFutureWatcher<Outcome> *watcher, PageCleaningView view) {
    QGuiApplication::restoreOverrideCursor();
    ShowMessage(AfxLoadString(AFX_IDS_IDLEMESSAGE));
    const Outcome result = watcher->result();
    PageCleaningOutcome &outcome = *result;
    running = nullptr;
    watcher->deleteLater();
    if (!outcome.error.empty()) {
        AfxMessageBox(QString::fromStdString(outcome.error), MB_OK);
        return;
    }
    if (view == PageCleaningView::CleanedPage) {
        CZantrelDoc::OpenResultDocument(std::move(outcome.cleaned),
                                        QString::fromUtf8(kCleanedPageTitle));
    } else {
        CZantrelDoc::OpenResultDocument(std::move(outcome.removed),
                                        QString::fromUtf8(kRemovedTitle));
    }
}

} // namespace

bool PageCleaningRunning() {
    return !running.isNull();
}

bool StartPageCleaning(const CxImage &source, PageCleaningView view) {
    if (PageCleaningRunning()) {
        AfxMessageBox(QStringLiteral("A page is being cleaned already. Please try again when its "
                                     "window has opened."),
                      MB_OK);
        return false;
    }
    // The worker gets a copy of its own: documents and their images belong to this thread.
    auto copy = std::make_shared<CxImage>(CXIMAGE_FORMAT_UNKNOWN);
    copy->Copy(source, true, true, true);
    if (!copy->IsValid()) {
        AfxMessageBox(QStringLiteral("Not enough memory to copy the page."), MB_OK);
        return false;
    }
    const bool wantRemoved = view == PageCleaningView::Removed;
    CFrameWnd *main = AfxGetMainWnd();
    auto *watcher = new QFutureWatcher<Outcome>(main != nullptr ? main->GetWidget() : nullptr);
    running = watcher;
    auto finished = std::make_shared<bool>(false);
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, view, finished] {
        *finished = true;
        Finish(watcher, view);
    });
    // A main window closed while the job runs takes the watcher with it; the worker ends
    // on its own copy, and the cursor comes back.
    QObject::connect(watcher, &QObject::destroyed, [finished] {
        if (!*finished) {
            QGuiApplication::restoreOverrideCursor();
        }
    });
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    ShowMessage(view == PageCleaningView::CleanedPage
                    ? QStringLiteral("Cleaning the page...")
                    : QStringLiteral("Cleaning the page to show what it removes..."));
    watcher->setFuture(QtConcurrent::run([copy, wantRemoved] {
        return std::make_shared<PageCleaningOutcome>(RunCleanPage(*copy, wantRemoved));
    }));
    return true;
}
