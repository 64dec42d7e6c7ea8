// The image document: owns at most one image, which never changes once placed. It loads
// files by their extension, opens result documents for the processing commands, and
// saves its image through the imaging layer's writers. A document opened from a
// multi-page TIFF or a scanned PDF holds one page at a time: the page shown, which the
// commands act on.
#ifndef TRIMORA_VIEWER_ZANTREL_DOC_H
#define TRIMORA_VIEWER_ZANTREL_DOC_H

#include <functional>
#include <memory>
#include <string>

#include "afxwin.h"

class CxImage;
class PageSource;
struct DocumentPage;
class QFileDialog;

// The hint a document sends its views right after it receives its image.
inline constexpr long HINT_NEW_IMAGE = 1025;
// The hint a document sends its views when it shows another of its pages: the image is
// new, the window keeps its size.
inline constexpr long HINT_NEW_PAGE = 1026;

class CZantrelDoc : public CDocument {
    DECLARE_DYNCREATE(CZantrelDoc)

  public:
    CZantrelDoc();
    ~CZantrelDoc() override;

    void Serialize(CArchive &ar) override;
    bool OnNewDocument() override;
    bool OnOpenDocument(const char *lpszPathName) override;

    // The text after the path's last '.', scanning the whole path.
    static std::string GetFileExtension(const char *path);
    // The image type code of a lower-case extension; 0 for none.
    static uint32_t FindImageType(const std::string &extension);

    // A new untitled document through the application's template holding `image` under
    // `title`; null (and the image freed) when none could be made.
    static CZantrelDoc *OpenResultDocument(std::unique_ptr<CxImage> image, const QString &title);

    // ----- saving -----
    // Save: a document opened from a file already holds exactly that file's image, so
    // nothing is written; one without a path (a result) is saved as Save As does.
    bool DoFileSave() override;
    bool OnSaveDocument(const char *lpszPathName) override;
    QString GetSaveAsSuggestion() const override;
    QStringList GetSaveAsFilters() const override;
    QString RunSaveAsDialog() override;

    // ----- commands -----
    void OnFileOpen();
    void OnUpdateFileOpen(CCmdUI *pCmdUI);
    void OnDecreaseColorDepth();
    void OnUpdateDecreaseColorDepth(CCmdUI *pCmdUI);
    void OnRemoveBorders();
    void OnUpdateRemoveBorders(CCmdUI *pCmdUI);
    // The batch tool's page steps, off the GUI thread; any depth, greyed only while the
    // document holds no image.
    void OnCleanPage();
    void OnShowRemoved();
    void OnUpdateCleanPage(CCmdUI *pCmdUI);

    // ----- pages -----
    // Pages of the file: several for a multi-page TIFF, every page of a PDF, 1 for any
    // other image, 0 while there is none.
    uint32_t GetPageCount() const;
    // The page shown, from 0.
    uint32_t GetPage() const { return m_nPage; }
    // Shows page `page`; false, after saying why, when it cannot be read.
    bool ShowPage(uint32_t page);
    // The image the commands act on: a PDF page's scan as the batch tool finds it, else
    // the image shown; null while there is none or the page's scan is damaged.
    const CxImage *GetWorkImage() const;
    void OnPageNext();
    void OnPagePrevious();
    void OnUpdatePageNext(CCmdUI *pCmdUI);
    void OnUpdatePagePrevious(CCmdUI *pCmdUI);
    void OnUpdateIndicatorPage(CCmdUI *pCmdUI);

    // Owned; null until an image is placed. For a document of pages, the page shown.
    CxImage *m_pImage = nullptr;

    DECLARE_MESSAGE_MAP()

  private:
    bool OpenPdf(const char *path);
    void PlacePage(uint32_t page, DocumentPage &content);
    // A page's problem as the batch tool words it: "page N: " before it in a document of
    // several pages.
    QString PageMessage(uint32_t page, const std::string &text) const;

    std::unique_ptr<PageSource> m_pages; // null for a single image and a result
    uint32_t m_nPage = 0;
    std::unique_ptr<CxImage> m_pScan; // a PDF page's scan; null: the commands use m_pImage
    bool m_bWorkable = true;
};

// Tests run the Save As dialog object themselves instead of showing it.
using SaveImageDialogRunner = std::function<QString(QFileDialog &)>;
void SetSaveImageDialogRunner(SaveImageDialogRunner runner);

#endif
