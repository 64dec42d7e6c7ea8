// The application's part of the command line: parsing it and carrying out its shell
// command at start-up.
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

#include "afx_app.h"
#include "afx_cmdline.h"
#include "afx_frame.h"
#include "afxres.h"

void CWinApp::ParseCommandLine(CCommandLineInfo &rCmdInfo) {
    rCmdInfo.ParseArguments(m_arguments);
}

bool CWinApp::ProcessShellCommand(CCommandLineInfo &rCmdInfo) {
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    switch (rCmdInfo.m_nShellCommand) {
    case CCommandLineInfo::FileNothing:
        return true;
    case CCommandLineInfo::FileNew:
        OnFileNew();
        return m_pMainWnd != nullptr;
    case CCommandLineInfo::FileOpen:
        return OpenDocumentFile(QFile::encodeName(rCmdInfo.m_strFileName).constData()) != nullptr;
    case CCommandLineInfo::FilePrint:
    case CCommandLineInfo::FilePrintTo: {
        // The main window stays hidden; the program ends after printing.
        m_nCmdShow = SW_HIDE;
        m_strPrinterName = rCmdInfo.m_strPrinterName;
        m_bPrintFailed = false;
        m_bCommandLinePrinting = true;
        m_nCommandLineMessages = 0;
        const bool opened =
            OpenDocumentFile(QFile::encodeName(rCmdInfo.m_strFileName).constData()) != nullptr;
        if (opened && m_pMainWnd != nullptr) {
            m_pMainWnd->OnCmdMsg(ID_FILE_PRINT_DIRECT, CommandCode::Command, nullptr, nullptr);
        } else if (!opened && m_nCommandLineMessages == 0) {
            // Some files fail to open without a word (a name without an extension); the
            // command line still learns why nothing was printed.
            AfxMessageBox(QStringLiteral("Cannot print \"%1\": it could not be opened as an image.")
                              .arg(rCmdInfo.m_strFileName));
        }
        m_bCommandLinePrinting = false;
        m_nExitCode = opened && !m_bPrintFailed ? 0 : 1;
        return false;
    }
    case CCommandLineInfo::AppHelp:
        std::fputs(qPrintable(CCommandLineInfo::UsageText(program)), stdout);
        m_nExitCode = 0;
        return false;
    case CCommandLineInfo::AppVersion:
        std::fprintf(stdout, "%s %s\n", qPrintable(program), qPrintable(m_strVersion));
        m_nExitCode = 0;
        return false;
    case CCommandLineInfo::AppBadUsage:
        std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", qPrintable(program),
                     qPrintable(rCmdInfo.m_strError), qPrintable(program));
        m_nExitCode = 2;
        return false;
    }
    return false;
}
