// Document templates: document, child frame and view made in that order, already-open
// files found by their canonical path, untitled documents numbered.
#include "afx_doctemplate.h"

#include <QFile>
#include <QFileInfo>

#include "afx_app.h"
#include "afx_document.h"
#include "afx_frame.h"
#include "afx_mdi.h"
#include "afx_resources.h"
#include "afx_view.h"
#include "afxres.h"

CDocTemplate::CDocTemplate(UINT nIDResource, const CRuntimeClass *pDocClass,
                           const CRuntimeClass *pFrameClass, const CRuntimeClass *pViewClass)
    : m_nIDResource(nIDResource), m_pDocClass(pDocClass), m_pFrameClass(pFrameClass),
      m_pViewClass(pViewClass) {}

CDocTemplate::~CDocTemplate() {
    // Documents still open at the end go with their template.
    const std::vector<CDocument *> documents = m_docList;
    for (CDocument *doc : documents) {
        doc->m_pDocTemplate = nullptr;
        delete doc;
    }
}

bool CDocTemplate::GetDocString(QString &rString, DocStringIndex index) const {
    const QStringList fields = AfxLoadString(m_nIDResource).split('\n');
    rString = index < fields.size() ? fields[index] : QString();
    return !rString.isEmpty();
}

CDocument *CDocTemplate::CreateNewDocument() {
    CObject *object = m_pDocClass->CreateObject();
    auto *doc = dynamic_cast<CDocument *>(object);
    if (doc == nullptr) {
        delete object;
        return nullptr;
    }
    AddDocument(doc);
    return doc;
}

CFrameWnd *CDocTemplate::CreateNewFrame(CDocument *pDoc, CFrameWnd *pOther) {
    CCreateContext context;
    context.m_pCurrentFrame = pOther;
    context.m_pCurrentDoc = pDoc;
    context.m_pNewViewClass = m_pViewClass;
    context.m_pNewDocTemplate = this;

    CObject *object = m_pFrameClass->CreateObject();
    auto *frame = dynamic_cast<CFrameWnd *>(object);
    if (frame == nullptr) {
        delete object;
        return nullptr;
    }
    // A frame that fails to load has already arranged its own deletion.
    if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, AfxGetMainWnd(),
                          &context)) {
        return nullptr;
    }
    return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd *pFrame, CDocument *pDoc, bool bMakeVisible) {
    pFrame->InitialUpdateFrame(pDoc, bMakeVisible);
}

CDocument *CDocTemplate::FindOpenDocument(const QString &path) const {
    const QFileInfo info(path);
    const QString wanted = info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
    for (CDocument *doc : m_docList) {
        if (!doc->GetPathName().isEmpty() && doc->GetPathName() == wanted) {
            return doc;
        }
    }
    return nullptr;
}

void CDocTemplate::AddDocument(CDocument *pDoc) {
    m_docList.push_back(pDoc);
    pDoc->m_pDocTemplate = this;
}

void CDocTemplate::RemoveDocument(CDocument *pDoc) {
    std::erase(m_docList, pDoc);
    pDoc->m_pDocTemplate = nullptr;
}

void CDocTemplate::CloseAllDocuments(bool) {
    const std::vector<CDocument *> documents = m_docList;
    for (CDocument *doc : documents) {
        doc->OnCloseDocument();
    }
}

bool CDocTemplate::SaveAllModified() {
    for (CDocument *doc : m_docList) {
        if (!doc->SaveModified()) {
            return false;
        }
    }
    return true;
}

namespace {

// Removes a frame that will not be shown, with its view, leaving the document alone.
void DiscardFrame(CFrameWnd *frame) {
    if (auto *child = dynamic_cast<CMDIChildWnd *>(frame)) {
        child->MDIDestroy();
    }
}

} // namespace

CDocument *CMultiDocTemplate::OpenDocumentFile(const char *lpszPathName, bool bMakeVisible) {
    CDocument *doc = CreateNewDocument();
    if (doc == nullptr) {
        return nullptr;
    }
    CFrameWnd *frame = CreateNewFrame(doc, nullptr);
    if (frame == nullptr) {
        delete doc;
        return nullptr;
    }
    if (lpszPathName == nullptr) {
        SetDefaultTitle(doc);
        if (!doc->OnNewDocument()) {
            DiscardFrame(frame);
            delete doc;
            return nullptr;
        }
        ++m_nUntitledCount;
    } else {
        CWaitCursor wait;
        if (!doc->OnOpenDocument(lpszPathName)) {
            DiscardFrame(frame);
            delete doc;
            return nullptr;
        }
        doc->SetPathName(QFile::decodeName(lpszPathName));
    }
    InitialUpdateFrame(frame, doc, bMakeVisible);
    return doc;
}

void CMultiDocTemplate::SetDefaultTitle(CDocument *pDocument) {
    QString name;
    GetDocString(name, docName);
    pDocument->SetTitle(name + QString::number(m_nUntitledCount + 1));
}
