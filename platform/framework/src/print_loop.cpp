// The print loop of a view: the printer is set up (the print dialog, or for a direct job
// the application's printer: the default one, a named one, or a PDF file), then every
// page is prepared and drawn through OnDraw on a printing DC. A PDF file is written
// whole or not at all (pdf_print_file.h).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <QFile>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include "afx_app.h"
#include "afx_dc.h"
#include "afx_view.h"
#include "pdf_print_file.h"

CPrintInfo::CPrintInfo() = default;
CPrintInfo::~CPrintInfo() = default;

namespace {

// Sets up a printer without asking: gives an error text when it cannot be used.
QString SetUpDirectPrinter(QPrinter &printer, const QString &name) {
    if (name.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) {
        // A PDF file has no unprintable edge: the printable area is the whole page, in
        // device pixels of 600 dpi as a good laser printer has.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(name);
        printer.setResolution(600);
        printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        return {};
    }
    if (name.isEmpty()) {
        if (QPrinterInfo::defaultPrinter().isNull()) {
            return QStringLiteral("There is no default printer to print to.");
        }
        return {};
    }
    if (!QPrinterInfo::availablePrinterNames().contains(name)) {
        return QStringLiteral("There is no printer named \"%1\".").arg(name);
    }
    printer.setPrinterName(name);
    return {};
}

// Why a job could not start on `printer`: for a file, the system's reason it cannot be
// written, found by opening it for writing as the PDF writer would (a file made only for
// the question is removed again); for a printer, that it refused the job.
QString WhyPrintingFailed(const QPrinter &printer) {
    if (printer.outputFileName().isEmpty()) {
        return QStringLiteral("the printer did not accept the job");
    }
    const QByteArray path = QFile::encodeName(printer.outputFileName());
    struct stat existing {};
    const bool existed = ::stat(path.constData(), &existing) == 0;
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        return QString::fromLocal8Bit(std::strerror(errno));
    }
    ::close(fd);
    if (!existed) {
        ::unlink(path.constData());
    }
    return QStringLiteral("the PDF writer could not start");
}

// Tells why the job failed, and the command line that asked for it.
void ReportPrintFailure(const QString &target, const QString &reason) {
    AfxMessageBox(QStringLiteral("Cannot print to \"%1\": %2.").arg(target, reason));
    if (CWinApp *app = AfxGetApp()) {
        app->m_bPrintFailed = true;
    }
}

} // namespace

void CView::OnFilePrint() {
    RunPrintJob(false);
}

void CView::OnFilePrintDirect() {
    RunPrintJob(true);
}

bool CView::OnPreparePrinting(CPrintInfo *pInfo) {
    return DoPreparePrinting(pInfo);
}

bool CView::DoPreparePrinting(CPrintInfo *pInfo) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (pInfo->m_bDirect) {
        CWinApp *app = AfxGetApp();
        const QString error = SetUpDirectPrinter(*printer, app ? app->m_strPrinterName : QString());
        if (!error.isEmpty()) {
            AfxMessageBox(error);
            if (app != nullptr) {
                app->m_bPrintFailed = true;
            }
            return false;
        }
    } else {
        QPrintDialog dialog(printer.get(), this);
        if (dialog.exec() != QDialog::Accepted) {
            return false;
        }
    }
    pInfo->m_pPrinter = std::move(printer);
    return true;
}

void CView::OnBeginPrinting(CDC *, CPrintInfo *) {}

void CView::OnPrint(CDC *pDC, CPrintInfo *) {
    OnDraw(pDC);
}

void CView::OnEndPrinting(CDC *, CPrintInfo *) {}

void CView::RunPrintJob(bool bDirect) {
    CPrintInfo info;
    info.m_bDirect = bDirect;
    if (!OnPreparePrinting(&info) || !info.m_pPrinter) {
        return;
    }
    QPrinter &printer = *info.m_pPrinter;
    const QString target =
        printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
    // A PDF file is painted through a writer of our own on a temporary file, since the
    // printer's own file output would neither notice a failed write nor spare the file
    // that was there before.
    std::unique_ptr<PdfPrintFile> pdfFile;
    QPagedPaintDevice *device = &printer;
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        pdfFile = std::make_unique<PdfPrintFile>(printer.outputFileName());
        QString reason;
        if (!pdfFile->Open(printer, reason)) {
            ReportPrintFailure(target, reason);
            return;
        }
        device = pdfFile->Writer();
    }
    CDC dc;
    if (!dc.Attach(device, QRect(), true)) {
        ReportPrintFailure(target, pdfFile ? QStringLiteral("the PDF writer could not start")
                                           : WhyPrintingFailed(printer));
        return;
    }
    OnBeginPrinting(&dc, &info);
    // Without a page count only the first page is printed.
    const UINT last = info.GetMaxPage() == 0xFFFF ? info.GetMinPage() : info.GetMaxPage();
    for (UINT page = info.GetMinPage(); page <= last && info.m_bContinuePrinting; ++page) {
        if (page != info.GetMinPage()) {
            device->newPage();
        }
        info.m_nCurPage = page;
        info.m_rectDraw = CRect(0, 0, device->width(), device->height());
        OnPrepareDC(&dc, &info);
        OnPrint(&dc, &info);
    }
    OnEndPrinting(&dc, &info);
    dc.Detach();
    QString reason;
    if (pdfFile && !pdfFile->Commit(reason)) {
        ReportPrintFailure(target, reason);
    }
}
