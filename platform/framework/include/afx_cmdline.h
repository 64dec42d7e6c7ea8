// The parsed command line: which shell command start-up carries out, on which file, and
// for which printer. The options follow Linux conventions; Qt's own options are taken
// out by Qt before the program sees its arguments.
#ifndef TRIMORA_AFX_CMDLINE_H
#define TRIMORA_AFX_CMDLINE_H

#include <QString>
#include <QStringList>

class CCommandLineInfo {
  public:
    enum {
        FileNew,
        FileOpen,
        FilePrint,
        FilePrintTo,
        AppHelp,
        AppVersion,
        AppBadUsage,
        FileNothing = -1
    } m_nShellCommand = FileNew;

    // Fills the record from `arguments` (without the program name): a file name opens
    // it, --print FILE and --print-to PRINTER FILE print it, --help and --version answer.
    void ParseArguments(const QStringList &arguments);
    // What --help prints.
    static QString UsageText(const QString &programName);

    QString m_strFileName;
    QString m_strPrinterName;
    // Why the arguments were refused, for AppBadUsage.
    QString m_strError;
};

#endif
