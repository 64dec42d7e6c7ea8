// Start-up of the viewer in its fixed order, and the application's own commands.
#include "zantrel_app.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include "about_dlg.h"
#include "child_frame.h"
#include "main_frame.h"
#include "resource.h"
#include "shell_resources.h"
#include "zantrel_doc.h"
#include "zantrel_view.h"

BEGIN_MESSAGE_MAP(CZantrelApp, CWinApp)
ON_COMMAND(ID_APP_ABOUT, &CZantrelApp::OnAppAbout)
ON_COMMAND(ID_FILE_NEW, &CWinApp::OnFileNew)
END_MESSAGE_MAP()

CZantrelApp::CZantrelApp() {
    AfxSetResourceTable(&ShellResources());
    m_strVersion = QStringLiteral("1.0.0.1");
}

bool CZantrelApp::InitInstance() {
    QCoreApplication::setApplicationVersion(m_strVersion);
    QGuiApplication::setDesktopFileName(QStringLiteral("trimorademo"));

    AfxEnableControlContainer();
    Enable3dControls();
    SetRegistryKey("Local AppWizard-Generated Applications");
    LoadStdProfileSettings(4);

    m_pImageDocTemplate =
        new CMultiDocTemplate(IDR_IMAGE_DOC, RUNTIME_CLASS(CZantrelDoc), RUNTIME_CLASS(CChildFrame),
                              RUNTIME_CLASS(CZantrelView));
    AddDocTemplate(m_pImageDocTemplate);

    auto *pMainFrame = new CMainFrame;
    if (!pMainFrame->LoadFrame(IDR_MAIN_FRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr,
                               nullptr)) {
        delete pMainFrame;
        return false;
    }
    m_pMainWnd = pMainFrame;

    CCommandLineInfo cmdInfo;
    // Without arguments no document opens, not even an empty one.
    if (m_arguments.isEmpty()) {
        cmdInfo.m_nShellCommand = CCommandLineInfo::FileNothing;
    }
    ParseCommandLine(cmdInfo);
    if (!ProcessShellCommand(cmdInfo)) {
        return false;
    }

    pMainFrame->ShowWindow(m_nCmdShow);
    pMainFrame->UpdateWindow();
    return true;
}

void CZantrelApp::OnAppAbout() {
    CAboutDlg aboutDlg;
    aboutDlg.DoModal();
}
