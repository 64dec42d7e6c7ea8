// The recent-file list: the most recently opened paths, newest first, kept in the
// per-user settings and shown in the File menu as "&1 name" entries.
#ifndef TRIMORA_AFX_RECENTFILES_H
#define TRIMORA_AFX_RECENTFILES_H

#include <QString>
#include <QStringList>

#include "afx_types.h"

class QSettings;

class CRecentFileList {
  public:
    CRecentFileList(UINT nStart, const QString &section, const QString &entryFormat, int nSize);

    int GetSize() const { return m_nSize; }
    int GetCount() const { return static_cast<int>(m_paths.size()); }
    const QString &operator[](int index) const { return m_paths[index]; }
    // Puts the path first, removing an older entry for the same file; the oldest entry
    // falls off the end.
    void Add(const QString &path);
    void Remove(int index);
    void ReadList(QSettings &settings);
    void WriteList(QSettings &settings) const;
    // The menu label of entry `index`: "&1 page.png", with a long name shortened in the
    // middle and '&' doubled.
    QString GetDisplayName(int index) const;
    UINT GetStartID() const { return m_nStart; }

  private:
    UINT m_nStart;
    QString m_strSection;
    QString m_strEntryFormat;
    int m_nSize;
    QStringList m_paths;
};

#endif
