// The image document: owns at most one image, which never changes once placed. It loads
// files by their extension, opens result documents for the processing commands, and
// saves its image through the imaging layer's writers.
#ifndef TRIMORA_VIEWER_ZANTREL_DOC_H
#define TRIMORA_VIEWER_ZANTREL_DOC_H

#include <functional>
#include <memory>
#include <string>

#include "afxwin.h"

class CxImage;
class QFileDialog;

// The hint a document sends its views right after it receives its image.
inline constexpr long HINT_NEW_IMAGE = 1025;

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

    // Owned; null until an image is placed.
    CxImage *m_pImage = nullptr;

    DECLARE_MESSAGE_MAP()
};

// Tests run the Save As dialog object themselves instead of showing it.
using SaveImageDialogRunner = std::function<QString(QFileDialog &)>;
void SetSaveImageDialogRunner(SaveImageDialogRunner runner);

#endif
