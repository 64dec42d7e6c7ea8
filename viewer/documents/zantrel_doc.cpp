// The image document's life: loading by extension, result documents, the commands.
#include "zantrel_doc.h"

#include <QFile>

#include "image_type_table.h"
#include "mono_image.h"
#include "open_image_dialog.h"
#include "page_cleaning_job.h"
#include "remove_borders_command.h"
#include "resource.h"
#include "ximage.h"
#include "zantrel_app.h"

IMPLEMENT_DYNCREATE(CZantrelDoc)

BEGIN_MESSAGE_MAP(CZantrelDoc, CDocument)
ON_COMMAND(ID_FILE_OPEN, &CZantrelDoc::OnFileOpen)
ON_UPDATE_COMMAND_UI(ID_FILE_OPEN, &CZantrelDoc::OnUpdateFileOpen)
ON_COMMAND(ID_DECREASE_COLOR_DEPTH, &CZantrelDoc::OnDecreaseColorDepth)
ON_UPDATE_COMMAND_UI(ID_DECREASE_COLOR_DEPTH, &CZantrelDoc::OnUpdateDecreaseColorDepth)
ON_COMMAND(ID_REMOVE_BORDERS, &CZantrelDoc::OnRemoveBorders)
ON_UPDATE_COMMAND_UI(ID_REMOVE_BORDERS, &CZantrelDoc::OnUpdateRemoveBorders)
ON_COMMAND(ID_CLEAN_PAGE, &CZantrelDoc::OnCleanPage)
ON_UPDATE_COMMAND_UI(ID_CLEAN_PAGE, &CZantrelDoc::OnUpdateCleanPage)
ON_COMMAND(ID_SHOW_REMOVED, &CZantrelDoc::OnShowRemoved)
ON_UPDATE_COMMAND_UI(ID_SHOW_REMOVED, &CZantrelDoc::OnUpdateCleanPage)
END_MESSAGE_MAP()

CZantrelDoc::CZantrelDoc() = default;

CZantrelDoc::~CZantrelDoc() {
    delete m_pImage;
}

void CZantrelDoc::Serialize(CArchive &) {}

bool CZantrelDoc::OnNewDocument() {
    return CDocument::OnNewDocument();
}

std::string CZantrelDoc::GetFileExtension(const char *path) {
    return imaging::GetFileExtension(path);
}

uint32_t CZantrelDoc::FindImageType(const std::string &extension) {
    return imaging::FindImageType(extension);
}

bool CZantrelDoc::OnOpenDocument(const char *lpszPathName) {
    if (!CDocument::OnOpenDocument(lpszPathName)) {
        return false;
    }
    CWaitCursor wait;
    const std::string extension = imaging::LowerCaseAscii(GetFileExtension(lpszPathName));
    if (extension.empty()) {
        return false;
    }
    m_pImage = new CxImage(lpszPathName, FindImageType(extension));
    if (m_pImage->IsValid()) {
        UpdateAllViews(nullptr, HINT_NEW_IMAGE);
        UpdateAllViews(nullptr, 0);
        return true;
    }
    QString text = QString::fromUtf8(m_pImage->GetLastError());
    if (text.isEmpty()) {
        // Some failures leave no text; the box is never empty.
        text =
            QStringLiteral("Cannot read \"%1\" as an image.").arg(QFile::decodeName(lpszPathName));
    }
    AfxMessageBox(text, MB_OK);
    delete m_pImage;
    m_pImage = nullptr;
    return false;
}

CZantrelDoc *CZantrelDoc::OpenResultDocument(std::unique_ptr<CxImage> image, const QString &title) {
    auto *app = dynamic_cast<CZantrelApp *>(AfxGetApp());
    CDocument *opened = app != nullptr && app->m_pImageDocTemplate != nullptr
                            ? app->m_pImageDocTemplate->OpenDocumentFile(nullptr, true)
                            : nullptr;
    auto *doc = dynamic_cast<CZantrelDoc *>(opened);
    if (doc == nullptr) {
        return nullptr; // the image goes with `image`
    }
    doc->m_pImage = image.release();
    doc->SetTitle(title);
    doc->UpdateAllViews(nullptr, HINT_NEW_IMAGE);
    return doc;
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

void CZantrelDoc::OnUpdateDecreaseColorDepth(CCmdUI *pCmdUI) {
    pCmdUI->Enable(m_pImage != nullptr && m_pImage->GetBpp() != 1);
}

void CZantrelDoc::OnDecreaseColorDepth() {
    CWaitCursor wait;
    OpenResultDocument(MakeMonoImage(*m_pImage), QString::fromUtf8(kMonoImageTitle));
}

void CZantrelDoc::OnUpdateRemoveBorders(CCmdUI *pCmdUI) {
    pCmdUI->Enable(m_pImage != nullptr && m_pImage->GetBpp() == 1);
}

void CZantrelDoc::OnRemoveBorders() {
    RemoveBordersOutcome outcome = RemoveBorders(*m_pImage);
    if (outcome.image->GetHeight() == 0) {
        // Nothing was produced: no window, and the user learns why.
        const std::string text = RemoveBordersFailureText(outcome.failure);
        if (!text.empty()) {
            AfxMessageBox(QString::fromStdString(text), MB_OK);
        }
        return;
    }
    OpenResultDocument(std::move(outcome.image), QString::fromUtf8(kRemoveBordersTitle));
}

void CZantrelDoc::OnUpdateCleanPage(CCmdUI *pCmdUI) {
    pCmdUI->Enable(m_pImage != nullptr && m_pImage->IsValid());
}

void CZantrelDoc::OnCleanPage() {
    StartPageCleaning(*m_pImage, PageCleaningView::CleanedPage);
}

void CZantrelDoc::OnShowRemoved() {
    StartPageCleaning(*m_pImage, PageCleaningView::Removed);
}
