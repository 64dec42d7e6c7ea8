// The document: the data behind one or more views. It knows its title, its path, its
// views and its template, tells its views about changes, routes commands to its template,
// and carries the framework's open, save and close steps.
#ifndef TRIMORA_AFX_DOCUMENT_H
#define TRIMORA_AFX_DOCUMENT_H

#include <vector>

#include <QString>

#include "afx_cmdtarget.h"

class QIODevice;
class CView;
class CDocTemplate;
class CFrameWnd;

// The stream a document serialises through; it reads or writes the file being opened
// or saved.
class CArchive {
  public:
    enum Mode { load = 1, store = 0 };
    CArchive(QIODevice *device, Mode mode) : m_pDevice(device), m_mode(mode) {}
    bool IsStoring() const { return m_mode == store; }
    bool IsLoading() const { return m_mode == load; }
    QIODevice *GetFile() const { return m_pDevice; }

  private:
    QIODevice *m_pDevice;
    Mode m_mode;
};

class CDocument : public CCmdTarget {
  public:
    CDocument();
    ~CDocument() override;

    const QString &GetTitle() const { return m_strTitle; }
    virtual void SetTitle(const QString &title);
    const QString &GetPathName() const { return m_strPathName; }
    // Records the path (canonical where the file exists), takes the title from the file
    // name and, when asked, adds the path to the recent-file list.
    virtual void SetPathName(const QString &path, bool bAddToMRU = true);
    CDocTemplate *GetDocTemplate() const { return m_pDocTemplate; }
    bool IsModified() const { return m_bModified; }
    void SetModifiedFlag(bool bModified = true) { m_bModified = bModified; }

    const std::vector<CView *> &GetViews() const { return m_viewList; }
    void AddView(CView *pView);
    void RemoveView(CView *pView);
    // Tells every view except `pSender` (OnUpdate with the hint).
    void UpdateAllViews(CView *pSender, long lHint = 0, CObject *pHint = nullptr);
    void UpdateFrameCounts();

    virtual void Serialize(CArchive &ar);
    virtual void DeleteContents() {}
    virtual bool OnNewDocument();
    // The framework's open step: opens the file for reading (a message naming the path
    // when it cannot), serialises, closes it.
    virtual bool OnOpenDocument(const char *lpszPathName);
    // Writes the document to the path atomically through Serialize.
    virtual bool OnSaveDocument(const char *lpszPathName);
    // Closes every window of the document, then deletes it.
    virtual void OnCloseDocument();
    // Whether the frame may close: asks to save when it is the document's last window.
    virtual bool CanCloseFrame(CFrameWnd *pFrame);
    virtual bool SaveModified();
    // Save (as Save As when there is no path) and Save As: false when cancelled or failed.
    virtual bool DoFileSave();
    virtual bool DoSave(const QString &pathName, bool bReplace = true);
    // The name Save As suggests and the file types it offers (Qt filter texts).
    virtual QString GetSaveAsSuggestion() const;
    virtual QStringList GetSaveAsFilters() const;
    // Asks for the path Save As writes to; empty when cancelled.
    virtual QString RunSaveAsDialog();

    void OnFileClose();
    void OnFileSave();
    void OnFileSaveAs();

    CDocTemplate *m_pDocTemplate = nullptr;

    bool OnCmdMsg(UINT nID, CommandCode code, CCmdUI *pCmdUI,
                  AFX_CMDHANDLERINFO *pHandlerInfo) override;

  protected:
    DECLARE_MESSAGE_MAP()

  private:
    QString m_strTitle;
    QString m_strPathName;
    bool m_bModified = false;
    bool m_bClosing = false;
    std::vector<CView *> m_viewList;
};

#endif
