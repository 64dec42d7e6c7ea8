// The image document's life: loading by extension, result documents, the commands.
#include "zantrel_doc.h"

#include <QFile>

#include "image_type_table.h"
#include "mono_image.h"
#include "open_image_dialog.h"
#include "page_cleaning_job.h"
#include "page_source.h"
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
// pages
ON_COMMAND(ID_PAGE_NEXT, &CZantrelDoc::OnPageNext)
ON_UPDATE_COMMAND_UI(ID_PAGE_NEXT, &CZantrelDoc::OnUpdatePageNext)
ON_COMMAND(ID_PAGE_PREVIOUS, &CZantrelDoc::OnPagePrevious)
ON_UPDATE_COMMAND_UI(ID_PAGE_PREVIOUS, &CZantrelDoc::OnUpdatePagePrevious)
ON_UPDATE_COMMAND_UI(ID_INDICATOR_PAGE, &CZantrelDoc::OnUpdateIndicatorPage)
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
    const uint32_t type = FindImageType(extension);
    // A PDF is known by its name, or by its content where the name names no image format.
    if (extension == "pdf" || (type == CXIMAGE_FORMAT_UNKNOWN && IsPdfFile(lpszPathName))) {
        return OpenPdf(lpszPathName);
    }
    m_pImage = new CxImage(lpszPathName, type);
    if (m_pImage->IsValid()) {
        // A multi-page TIFF is a document of pages; the frames of an animated GIF and the
        // sizes of an icon are not, as the batch tool also holds.
        const uint32_t pages = m_pImage->GetNumFrames();
        if (m_pImage->GetType() == CXIMAGE_FORMAT_TIF && pages > 1) {
            m_pages = OpenTiffPages(lpszPathName, type, pages);
        }
        UpdateAllViews(nullptr, HINT_NEW_IMAGE);
        UpdateAllViews(nullptr, 0);
        if (m_pImage->GetType() == CXIMAGE_FORMAT_TIF && m_pImage->FrameListIsCut()) {
            AfxMessageBox(QStringLiteral("Only %1 page(s) could be read: the list of pages breaks "
                                         "off after page %1 (is the file cut short?).")
                              .arg(pages),
                          MB_OK);
        }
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

bool CZantrelDoc::OpenPdf(const char *path) {
    std::string error;
    std::unique_ptr<PageSource> pages = OpenPdfPages(path, error);
    DocumentPage first;
    if (pages && !pages->ReadPage(0, first, error)) {
        error = pages->PageCount() > 1 ? "page 1: " + error : error;
        pages.reset();
    }
    if (!pages) {
        AfxMessageBox(QString::fromStdString(error), MB_OK);
        return false;
    }
    m_pages = std::move(pages);
    PlacePage(0, first);
    UpdateAllViews(nullptr, HINT_NEW_IMAGE);
    UpdateAllViews(nullptr, 0);
    if (!first.problem.empty()) {
        AfxMessageBox(PageMessage(0, first.problem), MB_OK);
    }
    return true;
}

void CZantrelDoc::PlacePage(uint32_t page, DocumentPage &content) {
    delete m_pImage;
    m_pImage = content.shown.release();
    m_pScan = std::move(content.scan);
    m_bWorkable = content.workable;
    m_nPage = page;
}

QString CZantrelDoc::PageMessage(uint32_t page, const std::string &text) const {
    const QString message = QString::fromStdString(text);
    return GetPageCount() > 1 ? QStringLiteral("page %1: %2").arg(page + 1).arg(message) : message;
}

uint32_t CZantrelDoc::GetPageCount() const {
    if (m_pages) {
        return m_pages->PageCount();
    }
    return m_pImage != nullptr ? 1 : 0;
}

bool CZantrelDoc::ShowPage(uint32_t page) {
    if (!m_pages || page >= m_pages->PageCount()) {
        return false;
    }
    DocumentPage content;
    std::string error;
    {
        CWaitCursor wait;
        if (!m_pages->ReadPage(page, content, error)) {
            AfxMessageBox(PageMessage(page, error), MB_OK);
            return false;
        }
    }
    PlacePage(page, content);
    UpdateAllViews(nullptr, HINT_NEW_PAGE);
    if (!content.problem.empty()) {
        AfxMessageBox(PageMessage(page, content.problem), MB_OK);
    }
    return true;
}

const CxImage *CZantrelDoc::GetWorkImage() const {
    if (!m_bWorkable) {
        return nullptr;
    }
    return m_pScan ? m_pScan.get() : m_pImage;
}

void CZantrelDoc::OnPageNext() {
    ShowPage(m_nPage + 1);
}

void CZantrelDoc::OnPagePrevious() {
    if (m_nPage > 0) {
        ShowPage(m_nPage - 1);
    }
}

void CZantrelDoc::OnUpdatePageNext(CCmdUI *pCmdUI) {
    pCmdUI->Enable(m_nPage + 1 < GetPageCount());
}

void CZantrelDoc::OnUpdatePagePrevious(CCmdUI *pCmdUI) {
    pCmdUI->Enable(m_nPage > 0 && GetPageCount() > 0);
}

void CZantrelDoc::OnUpdateIndicatorPage(CCmdUI *pCmdUI) {
    // A single image has no pages to tell apart; a PDF names its page even when it has one.
    const bool paged = m_pages && (m_pages->PageCount() > 1 || m_pages->IsPdf());
    const QString text =
        paged ? QStringLiteral("Page %1 of %2").arg(m_nPage + 1).arg(m_pages->PageCount())
              : QString();
    pCmdUI->Enable(true);
    pCmdUI->SetText(text.toUtf8().constData());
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
    const CxImage *image = GetWorkImage();
    pCmdUI->Enable(image != nullptr && image->GetBpp() != 1);
}

void CZantrelDoc::OnDecreaseColorDepth() {
    const CxImage *image = GetWorkImage();
    if (image == nullptr) {
        return; // greyed; a page whose scan is damaged has nothing to work on
    }
    CWaitCursor wait;
    OpenResultDocument(MakeMonoImage(*image), QString::fromUtf8(kMonoImageTitle));
}

void CZantrelDoc::OnUpdateRemoveBorders(CCmdUI *pCmdUI) {
    const CxImage *image = GetWorkImage();
    pCmdUI->Enable(image != nullptr && image->GetBpp() == 1);
}

void CZantrelDoc::OnRemoveBorders() {
    const CxImage *image = GetWorkImage();
    if (image == nullptr) {
        return;
    }
    RemoveBordersOutcome outcome = RemoveBorders(*image);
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
    const CxImage *image = GetWorkImage();
    pCmdUI->Enable(image != nullptr && image->IsValid());
}

void CZantrelDoc::OnCleanPage() {
    if (const CxImage *image = GetWorkImage()) {
        StartPageCleaning(*image, PageCleaningView::CleanedPage);
    }
}

void CZantrelDoc::OnShowRemoved() {
    if (const CxImage *image = GetWorkImage()) {
        StartPageCleaning(*image, PageCleaningView::Removed);
    }
}
