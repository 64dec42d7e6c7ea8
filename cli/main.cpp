// Entry point of the trimora command-line tool: dispatches to the subcommands.
#include <QGuiApplication>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <string>
#include <vector>

#include "commands.h"

namespace {

const char *kUsage =
    "Usage: trimora COMMAND [ARGUMENT]...\n"
    "Remove the dark borders that scanning leaves along the edges of pages.\n"
    "\n"
    "Commands:\n"
    "  clean INPUT...      remove the borders of every page of the inputs (image files,\n"
    "                      multi-page TIFFs, scanned PDFs, folders); writes 1-bit TIFF,\n"
    "                      PNG or PBM, or PDF: a scanned PDF gives the same document with\n"
    "                      each page's scan cleaned. --keep-color keeps each page's own\n"
    "                      colour or grey and turns only what was removed white\n"
    "  info FILE...        show what each file decodes to\n"
    "  convert IN OUT      decode IN and write it in the format of OUT's extension\n"
    "\n"
    "Examples:\n"
    "  trimora clean scan.tif              writes scan.clean.tif\n"
    "  trimora clean book.pdf              writes book.clean.pdf\n"
    "  trimora clean --keep-color scans/   colour kept, bands white, beside each input\n"
    "\n"
    "Run 'trimora COMMAND --help' for a command's options; 'man trimora' for the manual.\n";

// Metafiles may hold text, and drawing text needs Qt's font database, which exists only
// with a QGuiApplication. The tool never shows a window, so it always runs on the
// off-screen platform, whatever display the environment names.
void QuietQtMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

// Every page of a batch needs the same few page-sized blocks again and again. By default
// glibc gives blocks of this size back to the system when they are freed, so each page
// faulted all of their memory in anew, which cost as much as the border steps themselves.
// Keeping them costs no more memory than the largest page already needed.
void KeepPageSizedBlocks() {
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024); // the most glibc accepts
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
}

} // namespace

namespace cli {

int UsageError(const std::string &command, const std::string &message) {
    std::fprintf(stderr, "trimora %s: %s\nTry 'trimora %s --help'.\n", command.c_str(),
                 message.c_str(), command.c_str());
    return kExitUsage;
}

} // namespace cli

int main(int argc, char **argv) {
    KeepPageSizedBlocks();
    // Beyond a file size limit (`ulimit -f`) a write fails (EFBIG) instead of ending the
    // program: the file being written fails with that reason and its temporary file goes.
    std::signal(SIGXFSZ, SIG_IGN);
    if (argc < 2) {
        std::fputs(kUsage, stderr);
        return cli::kExitUsage;
    }
    std::string command = argv[1];
    std::vector<std::string> arguments(argv + 2, argv + argc);
    if (command == "-h" || command == "--help" || command == "help") {
        std::fputs(kUsage, stdout);
        return cli::kExitOk;
    }
    if (command == "--version") {
        std::puts("trimora 0.1.0");
        return cli::kExitOk;
    }

    qInstallMessageHandler(QuietQtMessages);
    int qtArgc = 3;
    char programName[] = "trimora";
    char platformFlag[] = "-platform";
    char platformName[] = "offscreen";
    char *qtArgv[] = {programName, platformFlag, platformName, nullptr};
    QGuiApplication application(qtArgc, qtArgv);

    if (command == "clean")
        return cli::RunCleanCommand(arguments);
    if (command == "info")
        return cli::RunInfoCommand(arguments);
    if (command == "convert")
        return cli::RunConvertCommand(arguments);
    std::fprintf(stderr, "trimora: unknown command '%s'\n%s", command.c_str(), kUsage);
    return cli::kExitUsage;
}
