// The open-file dialog of the viewer.
#include "open_image_dialog.h"

#include <QFileDialog>

namespace {

struct FileType {
    const char *description;
    const char *patterns; // ';' between patterns, as the user reads them
};

const FileType kFileTypes[] = {
    // Qt matches "*.*" literally, which would hide files without a dot; "*" shows every
    // file, as the original platform's "*.*" does.
    {"All Files (*.*)", "*"},
    {"Windows Bitmap (*.bmp)", "*.bmp"},
    {"JPEG - JFIF Compliant (*.jpg)", "*.jpg"},
    {"Tagged Image Format TIFF (*.tif;*.tiff)", "*.tif;*.tiff"},
    {"Portable Network Graphics PNG (*.png)", "*.png"},
    {"Truevision TARGA TGA (*.tga)", "*.tga"},
    {"ZSoft Paintbrush (*.pcx)", "*.pcx"},
    {"Kodak Photo CD (*.pcd)", "*.pcd"},
    {"Portable Bitmap (*.pbm)", "*.pbm"},
    {"Portable Graymap (*.pgm)", "*.pgm"},
    {"Portable PixelMap (*.ppm)", "*.ppm"},
    // after the image types: scanned PDFs open too, page by page
    {"Scanned PDF (*.pdf)", "*.pdf"},
};

OpenImageDialogRunner runner;

// Qt reads the patterns from the last parentheses, separated by spaces and matched with
// case on Linux; the dialog shows only the description before them.
QString QtFilter(const FileType &type) {
    QStringList patterns;
    for (const QString &pattern : QString::fromUtf8(type.patterns).split(';')) {
        patterns << pattern;
        if (pattern.toUpper() != pattern) {
            patterns << pattern.toUpper();
        }
    }
    return QStringLiteral("%1 (%2)").arg(QString::fromUtf8(type.description), patterns.join(' '));
}

} // namespace

QStringList OpenImageFilterDescriptions() {
    QStringList descriptions;
    for (const FileType &type : kFileTypes) {
        descriptions << QString::fromUtf8(type.description);
    }
    return descriptions;
}

std::unique_ptr<QFileDialog> CreateOpenImageDialog() {
    auto dialog = std::make_unique<QFileDialog>(nullptr, QStringLiteral("Open image file"));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails);
    QStringList filters;
    for (const FileType &type : kFileTypes) {
        filters << QtFilter(type);
    }
    dialog->setNameFilters(filters);
    dialog->selectNameFilter(filters.constFirst());
    return dialog;
}

QString RunOpenImageDialog() {
    std::unique_ptr<QFileDialog> dialog = CreateOpenImageDialog();
    if (runner) {
        return runner(*dialog);
    }
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) {
        return {};
    }
    return dialog->selectedFiles().constFirst();
}

void SetOpenImageDialogRunner(OpenImageDialogRunner newRunner) {
    runner = std::move(newRunner);
}
