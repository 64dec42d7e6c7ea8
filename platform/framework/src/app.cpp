// The application object: templates, settings, recent files, opening documents, the
// application's commands and the run from start-up to exit.
#include "afx_app.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QSettings>
#include <cstdio>
#include <cstdlib>

#include "afx_cmdline.h"
#include "afx_cmdui.h"
#include "afx_doctemplate.h"
#include "afx_document.h"
#include "afx_frame.h"
#include "afx_mdi.h"
#include "afx_recentfiles.h"
#include "afx_resources.h"
#include "afx_view.h"
#include "afxres.h"
#include "idle_filter.h"

namespace {

CWinApp *currentApp = nullptr;
AfxMessageBoxHook messageBoxHook;

} // namespace

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
ON_COMMAND(ID_APP_EXIT, &CWinApp::OnAppExit)
ON_COMMAND_RANGE(ID_FILE_MRU_FILE1, ID_FILE_MRU_LAST, &CWinApp::OnOpenRecentFile)
ON_UPDATE_COMMAND_UI_RANGE(ID_FILE_MRU_FILE1, ID_FILE_MRU_LAST, &CWinApp::OnUpdateRecentFileMenu)
END_MESSAGE_MAP()

CWinApp *AfxGetApp() {
    return currentApp;
}

CFrameWnd *AfxGetMainWnd() {
    return currentApp != nullptr ? currentApp->m_pMainWnd : nullptr;
}

void AfxEnableControlContainer() {}

void AfxSetMessageBoxHook(AfxMessageBoxHook hook) {
    messageBoxHook = std::move(hook);
}

bool AfxCanAskUser() {
    if (qobject_cast<QApplication *>(QCoreApplication::instance()) == nullptr) {
        return false;
    }
    const QString platform = QGuiApplication::platformName();
    return platform != QStringLiteral("offscreen") && platform != QStringLiteral("minimal");
}

int AfxMessageBox(const QString &text, UINT nType) {
    const bool printing = currentApp != nullptr && currentApp->m_bCommandLinePrinting;
    if (printing) {
        // The command line asked for a job: its failure is told where the command was
        // given, whether or not anyone sees a window.
        ++currentApp->m_nCommandLineMessages;
        const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        std::fprintf(stderr, "%s: %s\n", qPrintable(program), qPrintable(text));
        std::fflush(stderr);
    }
    if (messageBoxHook) {
        return messageBoxHook(text, nType);
    }
    const bool question = (nType & MB_TYPEMASK) == MB_YESNO;
    if (printing && !AfxCanAskUser()) {
        return question ? IDNO : IDOK;
    }
    const QString caption = currentApp != nullptr ? currentApp->m_pszAppName : QString();
    QWidget *owner = AfxGetMainWnd() != nullptr && AfxGetMainWnd()->IsWindowVisible()
                         ? AfxGetMainWnd()->GetWidget()
                         : nullptr;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    if ((nType & MB_ICONMASK) == MB_ICONEXCLAMATION) {
        icon = QMessageBox::Warning;
    } else if ((nType & MB_ICONMASK) == MB_ICONQUESTION) {
        icon = QMessageBox::Question;
    }
    QMessageBox box(icon, caption, text,
                    question ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, owner);
    const int answer = box.exec();
    if (question) {
        return answer == QMessageBox::Yes ? IDYES : IDNO;
    }
    return IDOK;
}

CWinApp::CWinApp(const char *appName) {
    if (appName != nullptr) {
        m_pszAppName = QString::fromUtf8(appName);
    }
    currentApp = this;
}

CWinApp::~CWinApp() {
    m_templates.clear();
    if (currentApp == this) {
        currentApp = nullptr;
    }
}

bool CWinApp::InitInstance() {
    return true;
}

int CWinApp::ExitInstance() {
    SaveStdProfileSettings();
    return m_nExitCode;
}

bool CWinApp::OnIdle(long) {
    if (auto *frame = dynamic_cast<CMDIFrameWnd *>(m_pMainWnd)) {
        frame->OnIdleUpdateCmdUI();
    }
    return false;
}

void CWinApp::StartIdleProcessing() {
    if (!m_pIdleFilter) {
        m_pIdleFilter = std::make_unique<IdleFilter>([this] { OnIdle(0); });
        qApp->installEventFilter(m_pIdleFilter.get());
    }
}

int CWinApp::Run() {
    StartIdleProcessing();
    m_nExitCode = QApplication::exec();
    return ExitInstance();
}

void CWinApp::SetRegistryKey(const char *lpszRegistryKey) {
    m_pszRegistryKey = QString::fromUtf8(lpszRegistryKey);
    if (m_pszAppName.isEmpty()) {
        m_pszAppName = AfxLoadString(AFX_IDS_APP_TITLE);
    }
}

std::unique_ptr<QSettings> CWinApp::OpenSettings() const {
    return std::make_unique<QSettings>(m_pszRegistryKey, m_pszAppName);
}

void CWinApp::LoadStdProfileSettings(UINT nMaxMRU) {
    if (m_pszAppName.isEmpty()) {
        m_pszAppName = AfxLoadString(AFX_IDS_APP_TITLE);
    }
    m_pRecentFileList.reset();
    if (nMaxMRU == 0) {
        return;
    }
    m_pRecentFileList = std::make_unique<CRecentFileList>(
        ID_FILE_MRU_FILE1, QStringLiteral("Recent File List"), QStringLiteral("File%1"),
        static_cast<int>(std::min<UINT>(nMaxMRU, ID_FILE_MRU_LAST - ID_FILE_MRU_FILE1 + 1)));
    auto settings = OpenSettings();
    m_pRecentFileList->ReadList(*settings);
    StartIdleProcessing();
}

void CWinApp::SaveStdProfileSettings() {
    if (m_pRecentFileList) {
        auto settings = OpenSettings();
        m_pRecentFileList->WriteList(*settings);
        settings->sync();
    }
}

void CWinApp::AddDocTemplate(CDocTemplate *pTemplate) {
    m_templates.emplace_back(pTemplate);
}

CDocument *CWinApp::OpenDocumentFile(const char *lpszFileName) {
    if (m_templates.empty() || lpszFileName == nullptr) {
        return nullptr;
    }
    const QString path = QFile::decodeName(lpszFileName);
    for (const auto &docTemplate : m_templates) {
        if (CDocument *open = docTemplate->FindOpenDocument(path)) {
            // Already open: its window comes to the front instead of a second copy.
            if (!open->GetViews().empty()) {
                if (CFrameWnd *frame = open->GetViews().front()->GetParentFrame()) {
                    frame->ActivateFrame();
                }
            }
            return open;
        }
    }
    return m_templates.front()->OpenDocumentFile(lpszFileName, true);
}

void CWinApp::AddToRecentFileList(const QString &path) {
    if (m_pRecentFileList) {
        m_pRecentFileList->Add(path);
    }
}

bool CWinApp::SaveAllModified() {
    for (const auto &docTemplate : m_templates) {
        if (!docTemplate->SaveAllModified()) {
            return false;
        }
    }
    return true;
}

void CWinApp::CloseAllDocuments(bool bEndSession) {
    for (const auto &docTemplate : m_templates) {
        docTemplate->CloseAllDocuments(bEndSession);
    }
}

void CWinApp::OnFileNew() {
    if (!m_templates.empty()) {
        m_templates.front()->OpenDocumentFile(nullptr, true);
    }
}

void CWinApp::OnAppExit() {
    if (m_pMainWnd != nullptr) {
        m_pMainWnd->GetWidget()->close();
    }
}

void CWinApp::OnOpenRecentFile(UINT nID) {
    if (!m_pRecentFileList) {
        return;
    }
    const int index = static_cast<int>(nID - ID_FILE_MRU_FILE1);
    if (index < 0 || index >= m_pRecentFileList->GetCount()) {
        return;
    }
    const QString path = (*m_pRecentFileList)[index];
    if (OpenDocumentFile(QFile::encodeName(path).constData()) == nullptr) {
        // The file failed to open: the entry goes, as it would only fail again.
        for (int i = 0; i < m_pRecentFileList->GetCount(); ++i) {
            if ((*m_pRecentFileList)[i] == path) {
                m_pRecentFileList->Remove(i);
                break;
            }
        }
    }
}

void CWinApp::OnUpdateRecentFileMenu(CCmdUI *pCmdUI) {
    // An entry is there only while the list holds that many files.
    pCmdUI->Enable(m_pRecentFileList != nullptr &&
                   pCmdUI->m_nID - ID_FILE_MRU_FILE1 <
                       static_cast<UINT>(m_pRecentFileList->GetCount()));
}

namespace {

// --help and --version answer without a display, as command-line programs do.
bool AsksForInformationOnly(int argc, char **argv) {
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "--") {
            return false;
        }
        if (argument == "--help" || argument == "-h" || argument == "--version") {
            return true;
        }
    }
    return false;
}

// A print request on the command line.
bool AsksToPrint(int argc, char **argv) {
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "--") {
            return false;
        }
        if (argument == "--print" || argument == "--print-to") {
            return true;
        }
    }
    return false;
}

// Whether the platform was chosen on the command line or in the environment.
bool PlatformChosen(int argc, char **argv) {
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        return true;
    }
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "--") {
            return false;
        }
        if (argument == "-platform" || argument == "--platform" ||
            argument.startsWith("-platform=") || argument.startsWith("--platform=")) {
            return true;
        }
    }
    return false;
}

} // namespace

int AfxWinMain(int argc, char **argv) {
    CWinApp *app = AfxGetApp();
    if (app == nullptr) {
        return 1;
    }
    if (AsksForInformationOnly(argc, argv)) {
        QCoreApplication core(argc, argv);
        app->m_arguments = QCoreApplication::arguments().mid(1);
        CCommandLineInfo info;
        app->ParseCommandLine(info);
        app->ProcessShellCommand(info);
        return app->m_nExitCode;
    }
    if (AsksToPrint(argc, argv) && !PlatformChosen(argc, argv) &&
        qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        // Printing needs no screen: without a display Qt would abort on connecting to one,
        // so the job runs on the offscreen platform instead.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    app->m_arguments = QCoreApplication::arguments().mid(1);
    if (!app->InitInstance()) {
        const int status = app->m_nExitCode;
        if (app->m_pMainWnd != nullptr) {
            delete app->m_pMainWnd->GetWidget();
        }
        app->ExitInstance();
        return status;
    }
    return app->Run();
}
