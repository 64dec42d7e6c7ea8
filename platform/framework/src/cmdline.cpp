// Parsing the command line into a shell command.
#include "afx_cmdline.h"

void CCommandLineInfo::ParseArguments(const QStringList &arguments) {
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        const qsizetype left = arguments.size() - i - 1;
        if (!optionsEnded && argument == QStringLiteral("--")) {
            optionsEnded = true;
        } else if (!optionsEnded &&
                   (argument == QStringLiteral("--help") || argument == QStringLiteral("-h"))) {
            m_nShellCommand = AppHelp;
            return;
        } else if (!optionsEnded && argument == QStringLiteral("--version")) {
            m_nShellCommand = AppVersion;
            return;
        } else if (!optionsEnded && argument == QStringLiteral("--print")) {
            if (left < 1) {
                m_nShellCommand = AppBadUsage;
                m_strError = QStringLiteral("--print needs a FILE");
                return;
            }
            m_nShellCommand = FilePrint;
            m_strFileName = arguments[++i];
        } else if (!optionsEnded && argument == QStringLiteral("--print-to")) {
            if (left < 2) {
                m_nShellCommand = AppBadUsage;
                m_strError = QStringLiteral("--print-to needs a PRINTER and a FILE");
                return;
            }
            m_nShellCommand = FilePrintTo;
            m_strPrinterName = arguments[++i];
            m_strFileName = arguments[++i];
        } else if (!optionsEnded && argument.startsWith('-') && argument.size() > 1) {
            m_nShellCommand = AppBadUsage;
            m_strError = QStringLiteral("unknown option '%1'").arg(argument);
            return;
        } else if (m_strFileName.isEmpty()) {
            if (m_nShellCommand != FilePrint && m_nShellCommand != FilePrintTo) {
                m_nShellCommand = FileOpen;
            }
            m_strFileName = argument;
        } else {
            m_nShellCommand = AppBadUsage;
            m_strError = QStringLiteral("only one FILE can be given");
            return;
        }
    }
}

QString CCommandLineInfo::UsageText(const QString &programName) {
    return QStringLiteral("Usage: %1 [FILE]\n"
                          "       %1 --print FILE\n"
                          "       %1 --print-to PRINTER FILE\n"
                          "\n"
                          "Shows image files and takes the dark borders off scanned pages.\n"
                          "\n"
                          "  FILE                     open this image file\n"
                          "  --print FILE             print FILE on the default printer and end\n"
                          "  --print-to PRINTER FILE  print FILE on PRINTER and end; a PRINTER\n"
                          "                           ending in .pdf is a PDF file written there\n"
                          "  -h, --help               show this help and end\n"
                          "  --version                show the version and end\n"
                          "\n"
                          "Qt's own options (-platform, -display, -style, ...) work as usual.\n")
        .arg(programName);
}
