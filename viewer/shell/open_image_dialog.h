// The "Open image file" dialog shared by the main frame's and the document's Open
// commands: eleven file types, starting on "All Files (*.*)", one existing file, no owner.
#ifndef TRIMORA_VIEWER_OPEN_IMAGE_DIALOG_H
#define TRIMORA_VIEWER_OPEN_IMAGE_DIALOG_H

#include <functional>
#include <memory>

#include <QString>
#include <QStringList>

class QFileDialog;

// The dialog, ready to run.
std::unique_ptr<QFileDialog> CreateOpenImageDialog();
// The file-type list as the user reads it, in order.
QStringList OpenImageFilterDescriptions();
// Runs the dialog; the chosen path, or an empty text when cancelled.
QString RunOpenImageDialog();
// Tests run the dialog object themselves instead of showing it.
using OpenImageDialogRunner = std::function<QString(QFileDialog &)>;
void SetOpenImageDialogRunner(OpenImageDialogRunner runner);

#endif
