// The document: title and path, views and their hints, and the framework's open, save
// and close steps.
#include "afx_document.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>

#include "afx_app.h"
#include "afx_doctemplate.h"
#include "afx_frame.h"
#include "afx_mdi.h"
#include "afx_view.h"
#include "afxres.h"

BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
ON_COMMAND(ID_FILE_CLOSE, &CDocument::OnFileClose)
ON_COMMAND(ID_FILE_SAVE, &CDocument::OnFileSave)
ON_COMMAND(ID_FILE_SAVE_AS, &CDocument::OnFileSaveAs)
END_MESSAGE_MAP()

CDocument::CDocument() = default;

CDocument::~CDocument() {
    for (CView *view : m_viewList) {
        view->m_pDocument = nullptr;
    }
    if (m_pDocTemplate != nullptr) {
        m_pDocTemplate->RemoveDocument(this);
    }
}

void CDocument::SetTitle(const QString &title) {
    m_strTitle = title;
    UpdateFrameCounts();
}

void CDocument::SetPathName(const QString &path, bool bAddToMRU) {
    const QFileInfo info(path);
    m_strPathName = info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
    SetTitle(info.fileName());
    if (bAddToMRU) {
        if (CWinApp *app = AfxGetApp()) {
            app->AddToRecentFileList(m_strPathName);
        }
    }
}

void CDocument::AddView(CView *pView) {
    m_viewList.push_back(pView);
    pView->m_pDocument = this;
}

void CDocument::RemoveView(CView *pView) {
    std::erase(m_viewList, pView);
    pView->m_pDocument = nullptr;
}

void CDocument::UpdateAllViews(CView *pSender, long lHint, CObject *pHint) {
    const std::vector<CView *> views = m_viewList; // a view may go away while told
    for (CView *view : views) {
        if (view != pSender) {
            view->OnUpdate(pSender, lHint, pHint);
        }
    }
}

void CDocument::UpdateFrameCounts() {
    for (CView *view : m_viewList) {
        if (CFrameWnd *frame = view->GetParentFrame()) {
            frame->OnUpdateFrameTitle(true);
        }
    }
}

void CDocument::Serialize(CArchive &) {}

bool CDocument::OnNewDocument() {
    DeleteContents();
    m_strPathName.clear();
    SetModifiedFlag(false);
    return true;
}

bool CDocument::OnOpenDocument(const char *lpszPathName) {
    const QString path = QFile::decodeName(lpszPathName);
    QFile file(path);
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly)) {
        const QString reason =
            QFileInfo(path).isDir() ? QStringLiteral("it is a folder") : file.errorString();
        AfxMessageBox(QStringLiteral("Cannot open \"%1\": %2.").arg(path, reason),
                      MB_ICONEXCLAMATION);
        return false;
    }
    DeleteContents();
    CArchive archive(&file, CArchive::load);
    Serialize(archive);
    file.close();
    SetModifiedFlag(false);
    return true;
}

bool CDocument::OnSaveDocument(const char *lpszPathName) {
    const QString path = QFile::decodeName(lpszPathName);
    QSaveFile file(path);
    bool written = file.open(QIODevice::WriteOnly);
    if (written) {
        CArchive archive(&file, CArchive::store);
        Serialize(archive);
        written = file.commit();
    }
    if (!written) {
        AfxMessageBox(QStringLiteral("Cannot save \"%1\": %2.").arg(path, file.errorString()),
                      MB_ICONEXCLAMATION);
        return false;
    }
    SetModifiedFlag(false);
    return true;
}

void CDocument::OnCloseDocument() {
    if (m_bClosing) {
        return;
    }
    m_bClosing = true;
    const std::vector<CView *> views = m_viewList;
    for (CView *view : views) {
        if (auto *frame = dynamic_cast<CMDIChildWnd *>(view->GetParentFrame())) {
            frame->MDIDestroy();
        } else {
            RemoveView(view);
        }
    }
    delete this;
}

bool CDocument::CanCloseFrame(CFrameWnd *pFrame) {
    for (CView *view : m_viewList) {
        if (view->GetParentFrame() != pFrame) {
            return true; // another window stays open on the document
        }
    }
    return SaveModified();
}

bool CDocument::SaveModified() {
    // Nothing the program shows is ever changed in place, so there is nothing to ask.
    return !IsModified() || DoFileSave();
}

bool CDocument::DoFileSave() {
    return DoSave(m_strPathName, true);
}

QString CDocument::GetSaveAsSuggestion() const {
    return m_strTitle;
}

QStringList CDocument::GetSaveAsFilters() const {
    return {QStringLiteral("All Files (*)")};
}

QString CDocument::RunSaveAsDialog() {
    QFileDialog dialog(nullptr, QString(), GetSaveAsSuggestion());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(GetSaveAsFilters());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().constFirst();
}

bool CDocument::DoSave(const QString &pathName, bool bReplace) {
    const QString path = pathName.isEmpty() ? RunSaveAsDialog() : pathName;
    if (path.isEmpty()) {
        return false;
    }
    if (!OnSaveDocument(QFile::encodeName(path).constData())) {
        return false;
    }
    if (bReplace) {
        SetPathName(path);
    }
    return true;
}

void CDocument::OnFileClose() {
    if (SaveModified()) {
        OnCloseDocument();
    }
}

void CDocument::OnFileSave() {
    DoFileSave();
}

void CDocument::OnFileSaveAs() {
    DoSave(QString());
}

bool CDocument::OnCmdMsg(UINT nID, CommandCode code, CCmdUI *pCmdUI,
                         AFX_CMDHANDLERINFO *pHandlerInfo) {
    if (CCmdTarget::OnCmdMsg(nID, code, pCmdUI, pHandlerInfo)) {
        return true;
    }
    return m_pDocTemplate != nullptr && m_pDocTemplate->OnCmdMsg(nID, code, pCmdUI, pHandlerInfo);
}
