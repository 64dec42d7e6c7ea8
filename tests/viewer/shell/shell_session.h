// One run of the viewer inside a test: the application object started with given
// arguments, its main frame, and the messages it would have shown. Ends as the program
// does on exit (documents closed, settings written back).
#ifndef TRIMORA_TESTS_SHELL_SESSION_H
#define TRIMORA_TESTS_SHELL_SESSION_H

#include <memory>

#include <QCoreApplication>
#include <QPointer>
#include <QStringList>

#include "main_frame.h"
#include "zantrel_app.h"
#include "zantrel_doc.h"

class ShellSession {
  public:
    explicit ShellSession(const QStringList &arguments = {}) {
        AfxSetMessageBoxHook([this](const QString &text, UINT) {
            messages << text;
            return IDOK;
        });
        app = std::make_unique<CZantrelApp>();
        app->m_arguments = arguments;
        started = app->InitInstance();
        frame = dynamic_cast<CMainFrame *>(app->m_pMainWnd);
    }

    ~ShellSession() {
        app->CloseAllDocuments(false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete frame.data();
        app->ExitInstance();
        app.reset();
        AfxSetMessageBoxHook({});
    }

    // Every open document, in opening order.
    std::vector<CDocument *> Documents() const { return app->m_pImageDocTemplate->GetDocuments(); }
    CMDIChildWnd *ActiveChild() const { return frame->MDIGetActive(); }
    void Flush() const { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    std::unique_ptr<CZantrelApp> app;
    QPointer<CMainFrame> frame;
    bool started = false;
    QStringList messages;
};

#endif
