// The image document's life and its commands.
#include "zantrel_doc.h"

#include <QFile>

#include "open_image_dialog.h"
#include "ximage.h"

IMPLEMENT_DYNCREATE(CZantrelDoc)

BEGIN_MESSAGE_MAP(CZantrelDoc, CDocument)
ON_COMMAND(ID_FILE_OPEN, &CZantrelDoc::OnFileOpen)
ON_UPDATE_COMMAND_UI(ID_FILE_OPEN, &CZantrelDoc::OnUpdateFileOpen)
END_MESSAGE_MAP()

CZantrelDoc::CZantrelDoc() = default;

CZantrelDoc::~CZantrelDoc() {
    delete m_pImage;
}

void CZantrelDoc::Serialize(CArchive &) {}

bool CZantrelDoc::OnNewDocument() {
    return CDocument::OnNewDocument();
}

void CZantrelDoc::OnFileOpen() {
    const QString path = RunOpenImageDialog();
    if (!path.isEmpty()) {
        AfxGetApp()->OpenDocumentFile(QFile::encodeName(path).constData());
    }
}

void CZantrelDoc::OnUpdateFileOpen(CCmdUI *pCmdUI) {
    pCmdUI->Enable(true);
}
