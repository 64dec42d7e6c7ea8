// The application object: start-up and shut-down around Qt's event loop, the document
// templates (the document manager's part), the per-user settings with the recent-file
// list, the idle-time update of commands, and the shell commands of the command line.
#ifndef TRIMORA_AFX_APP_H
#define TRIMORA_AFX_APP_H

#include <functional>
#include <memory>
#include <vector>

#include <QString>
#include <QStringList>

#include "afx_cmdtarget.h"

class CDocTemplate;
class CDocument;
class CFrameWnd;
class CMDIFrameWnd;
class CRecentFileList;
class CCommandLineInfo;
class QObject;
class QPrinter;
class QSettings;

class CWinApp : public CCmdTarget {
  public:
    // `appName` null: the name is the string AFX_IDS_APP_TITLE.
    explicit CWinApp(const char *appName = nullptr);
    ~CWinApp() override;
    CWinApp(const CWinApp &) = delete;
    CWinApp &operator=(const CWinApp &) = delete;

    // Start-up; false ends the program.
    virtual bool InitInstance();
    // Shut-down: writes the settings back. Gives the exit status.
    virtual int ExitInstance();
    // The event loop until the main window closes, then ExitInstance.
    virtual int Run();
    // One idle pass: the commands' update handlers run.
    virtual bool OnIdle(long lCount);

    // ----- settings -----
    void SetRegistryKey(const char *lpszRegistryKey);
    void LoadStdProfileSettings(UINT nMaxMRU = 4);
    void SaveStdProfileSettings();
    // The per-user settings: organisation = registry key, application = the app's name.
    std::unique_ptr<QSettings> OpenSettings() const;
    void Enable3dControls() {}

    // ----- documents -----
    void AddDocTemplate(CDocTemplate *pTemplate);
    const std::vector<std::unique_ptr<CDocTemplate>> &GetDocTemplates() const {
        return m_templates;
    }
    // Opens the file as a document, or activates its window when it is open already, and
    // adds it to the recent-file list. Null when it fails.
    virtual CDocument *OpenDocumentFile(const char *lpszFileName);
    void AddToRecentFileList(const QString &path);
    CRecentFileList *GetRecentFileList() const { return m_pRecentFileList.get(); }
    bool SaveAllModified();
    void CloseAllDocuments(bool bEndSession);

    // ----- command line -----
    // The arguments after the program's name, Qt's own options taken out.
    QStringList m_arguments;
    void ParseCommandLine(CCommandLineInfo &rCmdInfo);
    bool ProcessShellCommand(CCommandLineInfo &rCmdInfo);

    // ----- printing -----
    // The printer that print-to requests named ("" for the default; a name ending in
    // .pdf is a PDF file).
    QString m_strPrinterName;
    // Set by the print loop when a job could not be printed.
    bool m_bPrintFailed = false;
    // True while a print shell command of the command line runs: messages then go to
    // standard error, and a box shows only where someone can answer it.
    bool m_bCommandLinePrinting = false;
    // Messages reported while printing from the command line.
    int m_nCommandLineMessages = 0;

    // ----- handlers -----
    void OnFileNew();
    void OnAppExit();
    void OnOpenRecentFile(UINT nID);
    void OnUpdateRecentFileMenu(CCmdUI *pCmdUI);

    QString m_pszAppName;
    // What --version shows.
    QString m_strVersion;
    QString m_pszRegistryKey;
    CFrameWnd *m_pMainWnd = nullptr;
    int m_nCmdShow = 1;
    // The exit status when InitInstance fails or a shell command ends the program.
    int m_nExitCode = 1;

  protected:
    DECLARE_MESSAGE_MAP()

  private:
    void StartIdleProcessing();

    std::vector<std::unique_ptr<CDocTemplate>> m_templates;
    std::unique_ptr<CRecentFileList> m_pRecentFileList;
    std::unique_ptr<QObject> m_pIdleFilter;
};

CWinApp *AfxGetApp();
CFrameWnd *AfxGetMainWnd();
// Runs the application object: Qt's application, InitInstance, the event loop. The
// program's main() hands over to it.
int AfxWinMain(int argc, char **argv);
void AfxEnableControlContainer();
// A message box with the application's title: OK alone, or Yes and No for MB_YESNO
// (giving IDYES or IDNO).
int AfxMessageBox(const QString &text, UINT nType = 0);
// Whether a person can see and answer a box: false on the offscreen and minimal platforms,
// where a modal box would wait for ever.
bool AfxCanAskUser();
// Tests replace the message box to see what the user would have been told.
using AfxMessageBoxHook = std::function<int(const QString &text, UINT nType)>;
void AfxSetMessageBoxHook(AfxMessageBoxHook hook);

#endif
