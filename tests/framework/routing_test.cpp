// Command routing and update handlers on a small program of the test's own: every object
// on the route handles a command of its own and some share one, so the first handler on
// the route is seen to win; commands nobody handles are disabled and not carried out.
#include <QAction>
#include <QtTest>

#include "afxwin.h"

namespace {

// Command numbers of the test program.
enum : UINT {
    // Each pair names two objects that both handle the command, and the one named first is the
    // handler that must run once a document is open; firstHandlerOnTheRouteWins_data gives the
    // expected winner with and without a document.
    kViewAndDocument = 1000, // view first
    kDocumentAndMain,        // document before the main frame
    kTemplateAndChild,       // template before the child frame
    kChildAndApp,            // child frame before the application
    kAppAndMain,             // the application (from the child's route) before the main frame
    kMainOnly,
    // No object maps this number, so it is never carried out and must come out disabled; it sits
    // on the document menu so that the idle pass has an action to disable.
    kNobody,
    kDisabledByUpdate, // handled, but its update handler disables it
    // kRangeFirst to kRangeLast covers four consecutive numbers, and TestApp's single range entry
    // catches every one of them.
    kRangeFirst,
    kRangeLast = kRangeFirst + 3,
};

// Each command handler appends the name of the object it belongs to, so after one command the
// vector shows which handler won; init empties it, together with updates, before every test.
std::vector<QString> calls;
// What the views were told, in order, apart from the commands.
std::vector<QString> updates;

class TestDoc : public CDocument {
    DECLARE_DYNCREATE(TestDoc)
  public:
    void OnViewAndDocument() { calls.push_back("document"); }
    void OnDocumentAndMain() { calls.push_back("document"); }
    void OnDisabled() { calls.push_back("document-disabled"); }
    // Disabling the command here must be enough to keep OnDisabled from running, whether the
    // command comes through SendCommand or through a key bound to its action.
    void OnUpdateDisabled(CCmdUI *pCmdUI) { pCmdUI->Enable(false); }
    // As an image document does once its file is read: tell the views what changed.
    bool OnOpenDocument(const char *lpszPathName) override {
        // If the base class fails to open the file, no hint reaches the views; otherwise hint 7 is
        // the first entry openedFileReachesTheViewBeforeItsInitialUpdate expects in updates.
        if (!CDocument::OnOpenDocument(lpszPathName))
            return false;
        UpdateAllViews(nullptr, 7);
        return true;
    }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(TestDoc)
BEGIN_MESSAGE_MAP(TestDoc, CDocument)
ON_COMMAND(kViewAndDocument, &TestDoc::OnViewAndDocument)
ON_COMMAND(kDocumentAndMain, &TestDoc::OnDocumentAndMain)
ON_COMMAND(kDisabledByUpdate, &TestDoc::OnDisabled)
ON_UPDATE_COMMAND_UI(kDisabledByUpdate, &TestDoc::OnUpdateDisabled)
END_MESSAGE_MAP()

class TestView : public CScrollView {
    DECLARE_DYNCREATE(TestView)
  public:
    void OnDraw(CDC *) override {}
    void OnInitialUpdate() override {
        // Recorded before the base call, so whatever the base class sends to OnUpdate shows up
        // after this entry.
        updates.push_back(QStringLiteral("initial update"));
        CScrollView::OnInitialUpdate();
    }
    void OnUpdate(CView *pSender, long lHint, CObject *pHint) override {
        // Records the hint as a number, so UpdateAllViews(nullptr, 7) appears as "hint 7".
        updates.push_back(QStringLiteral("hint %1").arg(lHint));
        CScrollView::OnUpdate(pSender, lHint, pHint);
    }
    void OnViewAndDocument() { calls.push_back("view"); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(TestView)
BEGIN_MESSAGE_MAP(TestView, CScrollView)
ON_COMMAND(kViewAndDocument, &TestView::OnViewAndDocument)
END_MESSAGE_MAP()

class TestChild : public CMDIChildWnd {
    DECLARE_DYNCREATE(TestChild)
  public:
    void OnTemplateAndChild() { calls.push_back("child"); }
    void OnChildAndApp() { calls.push_back("child"); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(TestChild)
BEGIN_MESSAGE_MAP(TestChild, CMDIChildWnd)
ON_COMMAND(kTemplateAndChild, &TestChild::OnTemplateAndChild)
ON_COMMAND(kChildAndApp, &TestChild::OnChildAndApp)
END_MESSAGE_MAP()

class TestTemplate : public CMultiDocTemplate {
  public:
    using CMultiDocTemplate::CMultiDocTemplate;
    void OnTemplateAndChild() { calls.push_back("template"); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(TestTemplate, CMultiDocTemplate)
ON_COMMAND(kTemplateAndChild, &TestTemplate::OnTemplateAndChild)
END_MESSAGE_MAP()

class TestMain : public CMDIFrameWnd {
  public:
    void OnDocumentAndMain() { calls.push_back("main"); }
    void OnAppAndMain() { calls.push_back("main"); }
    void OnMainOnly() { calls.push_back("main"); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(TestMain, CMDIFrameWnd)
ON_COMMAND(kDocumentAndMain, &TestMain::OnDocumentAndMain)
ON_COMMAND(kAppAndMain, &TestMain::OnAppAndMain)
ON_COMMAND(kMainOnly, &TestMain::OnMainOnly)
END_MESSAGE_MAP()

class TestApp : public CWinApp {
  public:
    // The name given here is the prefix of the main frame title that
    // untitledDocumentsAreNumberedAndDieWithTheirLastWindow checks, "Routing test - Routed2".
    TestApp() : CWinApp("Routing test") {}
    void OnChildAndApp() { calls.push_back("app"); }
    void OnAppAndMain() { calls.push_back("app"); }
    // nID is the actual command number, so kRangeFirst + 2 is recorded as "range 2".
    void OnRange(UINT nID) { calls.push_back(QStringLiteral("range %1").arg(nID - kRangeFirst)); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(TestApp, CWinApp)
ON_COMMAND(kChildAndApp, &TestApp::OnChildAndApp)
ON_COMMAND(kAppAndMain, &TestApp::OnAppAndMain)
ON_COMMAND_RANGE(kRangeFirst, kRangeLast, &TestApp::OnRange)
END_MESSAGE_MAP()

const ResourceTable &TestResources() {
    // Built on the first call and kept for the rest of the run, so init can pass the same table to
    // AfxSetResourceTable before every test. Entry 1 belongs to the main frame loaded with
    // LoadFrame(1, ...), and entry 2 to the document template created with id 2.
    static const ResourceTable table = [] {
        ResourceTable t;
        t.strings[1] = "Routing test";
        t.strings[2] = "\nRouted\nRouted\n\n\n\n";
        // The main frame's menu carries only kMainOnly, while the template's menu carries
        // kViewAndDocument and kNobody, so the frame has an action for each of these numbers.
        t.menus[1] = {{"&File", {{kMainOnly, "&Main"}}}};
        t.menus[2] = {{"&Document", {{kViewAndDocument, "&View"}, {kNobody, "&Nobody"}}}};
        return t;
    }();
    return table;
}

} // namespace

class RoutingTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestApp> m_app;
    // The QPointer turns null if the frame is deleted elsewhere, so cleanup can test for that
    // before deleting it.
    QPointer<TestMain> m_frame;

  private slots:
    // Runs before every test and starts each one with a fresh application, one template and a
    // loaded main frame, with no document open.
    void init() {
        AfxSetResourceTable(&TestResources());
        calls.clear();
        updates.clear();
        m_app = std::make_unique<TestApp>();
        // The application takes the raw pointer; the tests later reach the template through
        // GetDocTemplates().front() and .get(), which shows the container holds it in an owning
        // smart pointer.
        m_app->AddDocTemplate(new TestTemplate(2, RUNTIME_CLASS(TestDoc), RUNTIME_CLASS(TestChild),
                                               RUNTIME_CLASS(TestView)));
        m_frame = new TestMain;
        QVERIFY(m_frame->LoadFrame(1, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, nullptr));
        // Setting m_pMainWnd puts the main frame on the application's side of the route, where
        // commands are sent through m_frame.
        m_app->m_pMainWnd = m_frame;
    }

    void cleanup() {
        // Documents are closed first, without prompting, so their child frames and views are torn
        // down while the main frame and application still exist.
        m_app->CloseAllDocuments(false);
        // Flushing deferred deletions destroys the closed child frames now, before the main frame
        // that contains them is deleted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Deleting through data() is harmless if the frame is already gone, because deleting a
        // null pointer does nothing.
        delete m_frame.data();
        m_app.reset();
    }

    // An empty expected name means that no handler may run, that SendCommand returns false and
    // that the command is disabled.
    void firstHandlerOnTheRouteWins_data() {
        QTest::addColumn<UINT>("command");
        QTest::addColumn<QString>("withDocument");
        QTest::addColumn<QString>("withoutDocument");
        QTest::newRow("view before document") << UINT(kViewAndDocument) << "view"
                                              << "";
        QTest::newRow("document before main frame") << UINT(kDocumentAndMain) << "document"
                                                    << "main";
        QTest::newRow("template before child frame") << UINT(kTemplateAndChild) << "template"
                                                     << "";
        QTest::newRow("child frame before application") << UINT(kChildAndApp) << "child"
                                                        << "app";
        QTest::newRow("application before main frame") << UINT(kAppAndMain) << "app"
                                                       << "main";
        QTest::newRow("main frame alone") << UINT(kMainOnly) << "main"
                                          << "main";
        QTest::newRow("nobody") << UINT(kNobody) << ""
                                << "";
    }

    void firstHandlerOnTheRouteWins() {
        QFETCH(UINT, command);
        QFETCH(QString, withDocument);
        QFETCH(QString, withoutDocument);

        // With no document open, the data rows show that only main-frame and application handlers
        // answer; SendCommand reports whether any handler ran.
        QCOMPARE(m_frame->SendCommand(command), !withoutDocument.isEmpty());
        QCOMPARE(calls, withoutDocument.isEmpty() ? std::vector<QString>{}
                                                  : std::vector<QString>{withoutDocument});
        // The enabled state must agree with the dispatch result: a command is enabled exactly when
        // some object on the route handles it.
        QCOMPARE(m_frame->IsCommandEnabled(command), !withoutDocument.isEmpty());

        calls.clear();
        // Opening an untitled document creates its document, child frame and view, and this puts
        // all three plus the template on the route.
        QVERIFY(m_app->GetDocTemplates().front()->OpenDocumentFile(nullptr));
        QCOMPARE(m_frame->SendCommand(command), !withDocument.isEmpty());
        QCOMPARE(calls, withDocument.isEmpty() ? std::vector<QString>{}
                                               : std::vector<QString>{withDocument});
        QCOMPARE(m_frame->IsCommandEnabled(command), !withDocument.isEmpty());
    }

    void rangeHandlerGetsTheCommandNumber() {
        // Only the application maps these numbers, so the command is handled even with no document
        // open.
        QVERIFY(m_frame->SendCommand(kRangeFirst + 2));
        QCOMPARE(calls, std::vector<QString>{"range 2"});
    }

    void disabledCommandIsNotCarriedOutFromTheKeyboard() {
        QVERIFY(m_app->GetDocTemplates().front()->OpenDocumentFile(nullptr));
        QVERIFY(!m_frame->IsCommandEnabled(kDisabledByUpdate));
        // A command disabled by its update handler is refused by SendCommand as well, and its
        // handler must not be called.
        QVERIFY(!m_frame->SendCommand(kDisabledByUpdate));
        QVERIFY(calls.empty());

        // The same through a key bound to the command's action.
        QAction *action = m_frame->GetCommandAction(kDisabledByUpdate);
        action->setShortcut(QKeySequence("Ctrl+K"));
        // Enabling the action by hand leaves only the dispatch-time check of the update handler to
        // stop the key press.
        action->setEnabled(true); // as if the idle pass had not run yet
        m_frame->show();
        // Key events go to the active window, so the key sequence is sent only after the frame is
        // shown and active.
        QVERIFY(QTest::qWaitForWindowActive(m_frame));
        QTest::keySequence(m_frame, QKeySequence("Ctrl+K"));
        QVERIFY(calls.empty());
    }

    void idlePassDisablesUnhandledItems() {
        m_frame->show();
        QAction *nobody = m_frame->GetCommandAction(kNobody);
        QAction *mainOnly = m_frame->GetCommandAction(kMainOnly);
        // Starting from enabled shows that it is the idle pass that turns the action off.
        nobody->setEnabled(true);
        // One idle pass with count 0 refreshes every command action through the update-handler
        // route and asks for no further idle calls.
        QVERIFY(m_app->OnIdle(0) == false);
        QVERIFY(!nobody->isEnabled());
        QVERIFY(mainOnly->isEnabled());
    }

    // A document tells its views about the file it read before they are first shown: the
    // view exists when the document reads its file (so that it can fit its frame to what
    // was read), and its initial update, which repaints it whole, comes last.
    void openedFileReachesTheViewBeforeItsInitialUpdate() {
        // The temporary directory and the file in it are removed when dir goes out of scope at the
        // end of the test.
        QTemporaryDir dir;
        const QString path = dir.filePath("page.routed");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A zero-byte file is enough: OnOpenDocument only needs the base open to succeed before it
        // sends hint 7.
        file.close();
        QVERIFY(m_app->GetDocTemplates().front()->OpenDocumentFile(
            QFile::encodeName(path).constData()));
        // "hint 7" comes first, so the view already existed when the file was read, and "hint 0"
        // is recorded after "initial update".
        QCOMPARE(updates, (std::vector<QString>{"hint 7", "initial update", "hint 0"}));
    }

    void untitledDocumentsAreNumberedAndDieWithTheirLastWindow() {
        CDocTemplate *docTemplate = m_app->GetDocTemplates().front().get();
        CDocument *first = docTemplate->OpenDocumentFile(nullptr);
        CDocument *second = docTemplate->OpenDocumentFile(nullptr);
        // Untitled documents from the same template are numbered in the order they were opened.
        QCOMPARE(first->GetTitle(), QStringLiteral("Routed1"));
        QCOMPARE(second->GetTitle(), QStringLiteral("Routed2"));
        // The main frame title names the most recently opened document, which belongs to the
        // active child frame.
        QCOMPARE(m_frame->windowTitle(), QStringLiteral("Routing test - Routed2"));
        QPointer<QWidget> frameOfSecond = second->GetViews().front()->GetParentFrame()->GetWidget();
        frameOfSecond->close();
        // Closing the frame only schedules its deletion; processing deferred deletions destroys it
        // now so the checks below can see the result.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(frameOfSecond.isNull());
        // With its only view gone, the second document is removed from the template, leaving only
        // the first.
        QCOMPARE(docTemplate->GetDocuments(), std::vector<CDocument *>{first});
    }
};

QTEST_MAIN(RoutingTest)
#include "routing_test.moc"
