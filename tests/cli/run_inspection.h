// Looking at what a run of the batch tool left behind: every file in a folder (hidden
// ones included) and the entries of its JSON report.
#ifndef TRIMORA_TESTS_CLI_RUN_INSPECTION_H
#define TRIMORA_TESTS_CLI_RUN_INSPECTION_H

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include "test_data.h"

namespace testsupport {

// Every file below `folder`, hidden ones included; safe while a run is changing it.
inline std::vector<std::filesystem::path> EverythingIn(const std::filesystem::path &folder) {
    std::vector<std::filesystem::path> found;
    std::error_code ec;
    std::filesystem::recursive_directory_iterator it(folder, ec);
    for (; !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (!it->is_directory(ec))
            found.push_back(it->path());
    return found;
}

// The whole report, checked to be valid JSON.
inline QJsonObject ReportObject(const std::filesystem::path &report) {
    std::vector<uint8_t> bytes = ReadBytes(report);
    QJsonParseError error;
    QJsonDocument document =
        QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char *>(bytes.data()),
                                           static_cast<qsizetype>(bytes.size())),
                                &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    return document.object();
}

// The report's entry for each input, by input path.
inline std::map<std::string, QJsonObject> ReportEntries(const std::filesystem::path &report) {
    std::map<std::string, QJsonObject> entries;
    for (const auto &file : ReportObject(report)["files"].toArray())
        entries[file.toObject()["input"].toString().toStdString()] = file.toObject();
    return entries;
}

inline std::string Text(const QJsonValue &value) {
    return value.toString().toStdString();
}

} // namespace testsupport

#endif
