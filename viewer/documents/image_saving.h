// Saving a document's image: the Save As dialog's filter list of the formats the imaging
// layer writes, the file name it suggests for a document, and the save itself, which
// writes through the imaging layer's temporary-file-and-rename path and gives one clear
// message on failure, leaving every existing file as it was.
#ifndef TRIMORA_VIEWER_IMAGE_SAVING_H
#define TRIMORA_VIEWER_IMAGE_SAVING_H

#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "image_writer.h"
#include "ximage.h"

// One entry of the Save As filter list.
struct SaveFormat {
    imaging::ImageFileFormat format;
    QString label;          // "PNG image"
    QStringList extensions; // without dots, the one to suggest first: {"tif", "tiff"}
};

// The formats offered, in the order of the filter list.
const std::vector<SaveFormat> &SaveFormats();
// The entry of one format.
const SaveFormat &SaveFormatEntry(imaging::ImageFileFormat format);
// "Label (*.ext *.ext)" for one format, as the dialog shows it.
QString SaveFilter(imaging::ImageFileFormat format);
// Every format's filter, separated by ";;" as QFileDialog takes them.
QString SaveFilterList();
// The format whose filter text is `filter`; nothing for a text that is none of them.
std::optional<imaging::ImageFileFormat> FormatOfSaveFilter(const QString &filter);

// The format a path's extension names (case-insensitive), as the writers understand it.
std::optional<imaging::ImageFileFormat> SaveFormatForPath(const QString &path);
// `path` when its extension names a format; otherwise `path` with the first extension of
// `format` appended, so that "scan" saved under the TIFF filter becomes "scan.tif".
QString PathWithSaveExtension(const QString &path, imaging::ImageFileFormat format);

// The extension of a name that ends in one (a dot, then one to five ASCII letters and
// digits, a letter among them) that no writer writes, lower-cased: "gif" for "page.GIF";
// empty for a name without an extension or with one we write.
QString UnwrittenExtension(const QString &path);
// `path` with its extension replaced by TIFF's, the format offered in place of one the
// viewer does not write: "page.gif" becomes "page.tif".
QString PathAsTiff(const QString &path);
// What the user is asked when the name's extension names a format the viewer does not
// write: it says so and offers TIFF under `tiffPath`, mentioning that a file of that name
// would be replaced when `tiffExists`.
QString UnwrittenFormatQuestion(const QString &path, const QString &tiffPath, bool tiffExists);

// The format to suggest for a document: TIFF for a 1-bit image (Group 4 keeps a scan
// small and exact); otherwise the format the title's extension names when it is one we
// write, else PNG, which loses nothing.
imaging::ImageFileFormat SuggestedSaveFormat(const QString &title, const CxImage &image);
// The file name to suggest: the title without its extension (a result document's fixed
// title is used whole), with the suggested format's extension.
QString SuggestedSaveName(const QString &title, const CxImage &image);

// Writes `image` to `path` in the format its extension names. On failure gives false
// and `message`, one sentence naming the file and the system's reason; the file at
// `path`, if any, is then as it was.
bool SaveImageFile(const CxImage &image, const QString &path, QString &message);

#endif
