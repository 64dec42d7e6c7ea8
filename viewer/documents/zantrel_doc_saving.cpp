// Saving an image document: Save As in the format its extension names, through the
// imaging layer's atomic writers; Save never rewrites the file a document came from.
#include <QFileDialog>
#include <QFileInfo>

#include "image_saving.h"
#include "ximage.h"
#include "zantrel_doc.h"

namespace {

SaveImageDialogRunner saveRunner;

} // namespace

void SetSaveImageDialogRunner(SaveImageDialogRunner runner) {
    saveRunner = std::move(runner);
}

bool CZantrelDoc::DoFileSave() {
    if (!GetPathName().isEmpty()) {
        // The image is never changed, so the file it was opened from holds it already;
        // writing it again could only lose what our writers do not keep.
        return true;
    }
    return DoSave(QString());
}

bool CZantrelDoc::OnSaveDocument(const char *lpszPathName) {
    const QString path = QFile::decodeName(lpszPathName);
    if (m_pImage == nullptr || !m_pImage->IsValid()) {
        AfxMessageBox(QStringLiteral("\"%1\" holds no image to save.").arg(GetTitle()), MB_OK);
        return false;
    }
    QString message;
    if (!SaveImageFile(*m_pImage, path, message)) {
        AfxMessageBox(message, MB_OK);
        return false;
    }
    return true;
}

QString CZantrelDoc::GetSaveAsSuggestion() const {
    if (m_pImage == nullptr) {
        return GetTitle();
    }
    return SuggestedSaveName(GetTitle(), *m_pImage);
}

QStringList CZantrelDoc::GetSaveAsFilters() const {
    return SaveFilterList().split(QStringLiteral(";;"));
}

QString CZantrelDoc::RunSaveAsDialog() {
    QFileDialog dialog(nullptr, QStringLiteral("Save As"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilters(GetSaveAsFilters());
    const QString suggestion = GetSaveAsSuggestion();
    if (const auto format = SaveFormatForPath(suggestion)) {
        dialog.selectNameFilter(SaveFilter(*format));
    }
    if (!GetPathName().isEmpty()) {
        dialog.setDirectory(QFileInfo(GetPathName()).absolutePath());
    }
    dialog.selectFile(suggestion);
    QString path;
    if (saveRunner) {
        path = saveRunner(dialog);
    } else if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        path = dialog.selectedFiles().constFirst();
    }
    if (path.isEmpty()) {
        return {};
    }
    // A name that asks for a format we do not write is not quietly given another
    // extension on top: the user is told, and offered TIFF, which keeps every image.
    if (!UnwrittenExtension(path).isEmpty()) {
        const QString tiff = PathAsTiff(path);
        const QString question = UnwrittenFormatQuestion(path, tiff, QFileInfo::exists(tiff));
        return AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) == IDYES ? tiff : QString();
    }
    // A name without an extension takes the one of the chosen file type.
    const auto chosen = FormatOfSaveFilter(dialog.selectedNameFilter());
    return chosen ? PathWithSaveExtension(path, *chosen) : path;
}
