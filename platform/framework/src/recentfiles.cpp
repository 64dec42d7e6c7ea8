// The recent-file list and its place in the per-user settings.
#include "afx_recentfiles.h"

#include <QFileInfo>
#include <QSettings>

namespace {

// Longer file names are shortened in the middle so the File menu stays narrow.
constexpr qsizetype kMaxDisplayLength = 40;

QString CanonicalOrAbsolute(const QString &path) {
    const QFileInfo info(path);
    return info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
}

} // namespace

CRecentFileList::CRecentFileList(UINT nStart, const QString &section, const QString &entryFormat,
                                 int nSize)
    : m_nStart(nStart), m_strSection(section), m_strEntryFormat(entryFormat), m_nSize(nSize) {}

void CRecentFileList::Add(const QString &path) {
    const QString canonical = CanonicalOrAbsolute(path);
    m_paths.removeAll(canonical);
    m_paths.prepend(canonical);
    while (m_paths.size() > m_nSize) {
        m_paths.removeLast();
    }
}

void CRecentFileList::Remove(int index) {
    if (index >= 0 && index < m_paths.size()) {
        m_paths.removeAt(index);
    }
}

void CRecentFileList::ReadList(QSettings &settings) {
    m_paths.clear();
    settings.beginGroup(m_strSection);
    for (int i = 1; i <= m_nSize; ++i) {
        const QString path = settings.value(m_strEntryFormat.arg(i)).toString();
        if (!path.isEmpty() && !m_paths.contains(path)) {
            m_paths.append(path);
        }
    }
    settings.endGroup();
}

void CRecentFileList::WriteList(QSettings &settings) const {
    settings.beginGroup(m_strSection);
    settings.remove(QString()); // entries beyond the list's end go too
    for (int i = 0; i < m_paths.size(); ++i) {
        settings.setValue(m_strEntryFormat.arg(i + 1), m_paths[i]);
    }
    settings.endGroup();
}

QString CRecentFileList::GetDisplayName(int index) const {
    QString name = QFileInfo(m_paths.value(index)).fileName();
    if (name.size() > kMaxDisplayLength) {
        const qsizetype keep = (kMaxDisplayLength - 3) / 2;
        name = name.left(keep) + QStringLiteral("...") + name.right(keep);
    }
    name.replace('&', QStringLiteral("&&"));
    return QStringLiteral("&%1 %2").arg(index + 1).arg(name);
}
