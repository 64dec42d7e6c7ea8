// The image document: owns at most one image, which never changes once placed.
#ifndef TRIMORA_VIEWER_ZANTREL_DOC_H
#define TRIMORA_VIEWER_ZANTREL_DOC_H

#include "afxwin.h"

class CxImage;

// The hint a document sends its views right after it receives its image.
inline constexpr long HINT_NEW_IMAGE = 1025;

class CZantrelDoc : public CDocument {
    DECLARE_DYNCREATE(CZantrelDoc)

  public:
    CZantrelDoc();
    ~CZantrelDoc() override;

    void Serialize(CArchive &ar) override;
    bool OnNewDocument() override;

    void OnFileOpen();
    void OnUpdateFileOpen(CCmdUI *pCmdUI);

    // Owned; null until an image is placed.
    CxImage *m_pImage = nullptr;

    DECLARE_MESSAGE_MAP()
};

#endif
