// Save As support for documents; see image_saving.h.
#include "image_saving.h"

#include <algorithm>
#include <filesystem>
#include <string>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

using imaging::ImageFileFormat;

// The writers' view of a path: bytes in the local file-name encoding.
std::string LocalPath(const QString &path) {
    return QFile::encodeName(path).toStdString();
}

// The text after the last '.' of a file name when it looks like an extension (one to
// five letters or digits); empty otherwise.
QString NameExtension(const QString &name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return {};
    const QString extension = name.mid(dot + 1);
    if (extension.isEmpty() || extension.size() > 5)
        return {};
    for (QChar c : extension)
        if (c.unicode() > 127 || !c.isLetterOrNumber())
            return {};
    return extension;
}

// The extension of the file name `path` ends in, as a person would read one: as
// NameExtension, with at least one letter ("2024" in "report.2024" is part of the name).
QString FileExtension(const QString &path) {
    const QString extension = NameExtension(QFileInfo(path).fileName());
    const bool hasLetter =
        std::any_of(extension.begin(), extension.end(), [](QChar c) { return c.isLetter(); });
    return hasLetter ? extension : QString();
}

bool IsUsableTarget(const std::string &path, QString &reason) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (!std::filesystem::exists(status) || std::filesystem::is_regular_file(status))
        return true;
    // The temporary file would be renamed over it: a folder would fail, a device or a
    // pipe would be replaced by a plain file.
    reason = std::filesystem::is_directory(status)
                 ? QStringLiteral("a folder of that name is in the way")
                 : QStringLiteral("it is not a regular file");
    return false;
}

} // namespace

const std::vector<SaveFormat> &SaveFormats() {
    static const std::vector<SaveFormat> formats = {
        {ImageFileFormat::Png, QStringLiteral("PNG image"), {QStringLiteral("png")}},
        {ImageFileFormat::Tiff,
         QStringLiteral("TIFF image"),
         {QStringLiteral("tif"), QStringLiteral("tiff")}},
        {ImageFileFormat::Bmp, QStringLiteral("Windows bitmap"), {QStringLiteral("bmp")}},
        {ImageFileFormat::Pnm,
         QStringLiteral("Portable anymap"),
         {QStringLiteral("pnm"), QStringLiteral("pbm"), QStringLiteral("pgm"),
          QStringLiteral("ppm")}},
        {ImageFileFormat::Jpeg,
         QStringLiteral("JPEG image"),
         {QStringLiteral("jpg"), QStringLiteral("jpeg")}},
    };
    return formats;
}

const SaveFormat &SaveFormatEntry(ImageFileFormat format) {
    for (const SaveFormat &entry : SaveFormats())
        if (entry.format == format)
            return entry;
    return SaveFormats().front();
}

QString SaveFilter(ImageFileFormat format) {
    const SaveFormat &entry = SaveFormatEntry(format);
    QStringList patterns;
    for (const QString &extension : entry.extensions)
        patterns << QStringLiteral("*.") + extension;
    return QStringLiteral("%1 (%2)").arg(entry.label, patterns.join(QLatin1Char(' ')));
}

QString SaveFilterList() {
    QStringList filters;
    for (const SaveFormat &entry : SaveFormats())
        filters << SaveFilter(entry.format);
    return filters.join(QStringLiteral(";;"));
}

std::optional<ImageFileFormat> FormatOfSaveFilter(const QString &filter) {
    for (const SaveFormat &entry : SaveFormats())
        if (SaveFilter(entry.format) == filter)
            return entry.format;
    return std::nullopt;
}

std::optional<ImageFileFormat> SaveFormatForPath(const QString &path) {
    return imaging::ImageFormatForPath(LocalPath(path));
}

QString PathWithSaveExtension(const QString &path, ImageFileFormat format) {
    if (SaveFormatForPath(path))
        return path;
    return path + QLatin1Char('.') + SaveFormatEntry(format).extensions.front();
}

QString UnwrittenExtension(const QString &path) {
    const QString extension = FileExtension(path);
    if (extension.isEmpty() || SaveFormatForPath(path))
        return {};
    return extension.toLower();
}

QString PathAsTiff(const QString &path) {
    const QString extension = FileExtension(path);
    QString base = path;
    if (!extension.isEmpty())
        base.chop(extension.size() + 1);
    return base + QLatin1Char('.') + SaveFormatEntry(ImageFileFormat::Tiff).extensions.front();
}

QString UnwrittenFormatQuestion(const QString &path, const QString &tiffPath, bool tiffExists) {
    QString text = QStringLiteral("The viewer cannot write .%1 files: it writes PNG, TIFF, BMP, "
                                  "PNM and JPEG.\n\nSave the image as TIFF instead, as \"%2\"?")
                       .arg(UnwrittenExtension(path), QFileInfo(tiffPath).fileName());
    if (tiffExists)
        text += QStringLiteral(" A file of that name exists and would be replaced.");
    return text;
}

ImageFileFormat SuggestedSaveFormat(const QString &title, const CxImage &image) {
    if (image.GetBpp() == 1)
        return ImageFileFormat::Tiff;
    if (!NameExtension(title).isEmpty())
        if (auto named = SaveFormatForPath(title))
            return *named;
    return ImageFileFormat::Png;
}

QString SuggestedSaveName(const QString &title, const CxImage &image) {
    QString base = title;
    base.replace(QLatin1Char('/'), QLatin1Char('_'));
    const QString extension = NameExtension(base);
    if (!extension.isEmpty())
        base.chop(extension.size() + 1);
    if (base.trimmed().isEmpty())
        base = QStringLiteral("image");
    return base + QLatin1Char('.') +
           SaveFormatEntry(SuggestedSaveFormat(title, image)).extensions.front();
}

bool SaveImageFile(const CxImage &image, const QString &path, QString &message) {
    const std::string target = LocalPath(path);
    QString reason;
    bool ok = false;
    if (!SaveFormatForPath(path)) {
        reason = QStringLiteral("the name does not end in .png, .tif, .bmp, .pnm or .jpg, so "
                                "the format is not known");
    } else if (IsUsableTarget(target, reason)) {
        std::string error;
        ok = imaging::SaveImage(image, target, error);
        if (!ok)
            reason = QString::fromLocal8Bit(error.c_str());
    }
    if (!ok)
        message =
            QStringLiteral("Cannot save %1:\n%2.").arg(QDir::toNativeSeparators(path), reason);
    return ok;
}
