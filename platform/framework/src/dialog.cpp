// Dialogs built from dialog-template resources, laid out in dialog units.
#include "afx_dialog.h"

#include <QDialog>
#include <QFontMetrics>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

#include "afx_app.h"
#include "afx_frame.h"
#include "afx_resources.h"
#include "afxres.h"

CDialog::CDialog(UINT nIDTemplate, CWnd *pParentWnd)
    : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}

CDialog::~CDialog() = default;

QWidget *CDialog::GetWidget() const {
    return m_pDialog.get();
}

QDialog *CDialog::CreateDialogWidget() {
    if (m_pDialog) {
        return m_pDialog.get();
    }
    CWnd *owner = m_pParentWnd != nullptr ? m_pParentWnd : AfxGetMainWnd();
    m_pDialog = std::make_unique<QDialog>(owner != nullptr ? owner->GetWidget() : nullptr);
    const auto &dialogs = AfxGetResourceTable().dialogs;
    auto resource = dialogs.find(m_nIDTemplate);
    if (resource == dialogs.end()) {
        return m_pDialog.get();
    }
    const DialogResource &dialog = resource->second;
    QDialog *widget = m_pDialog.get();
    widget->setWindowTitle(QString::fromUtf8(dialog.caption));
    // Dialog units follow the system font: the template's font may not be installed.
    const QFontMetrics metrics(widget->font());
    const double unitX = metrics.averageCharWidth() / 4.0;
    const double unitY = metrics.height() / 8.0;
    auto toPixels = [&](int x, int y, int cx, int cy) {
        return QRect(qRound(x * unitX), qRound(y * unitY), qRound(cx * unitX), qRound(cy * unitY));
    };
    widget->setFixedSize(toPixels(0, 0, dialog.cx, dialog.cy).size());
    for (const DialogControlResource &control : dialog.controls) {
        const QRect place = toPixels(control.x, control.y, control.cx, control.cy);
        QWidget *made = nullptr;
        switch (control.kind) {
        case DialogControlResource::Icon: {
            auto *label = new QLabel(widget);
            const QIcon icon = AfxLoadIcon(QString::fromUtf8(control.text).toUInt());
            if (!icon.isNull()) {
                label->setPixmap(icon.pixmap(place.size()));
            }
            made = label;
            break;
        }
        case DialogControlResource::Static: {
            auto *label = new QLabel(QString::fromUtf8(control.text), widget);
            label->setTextFormat(Qt::PlainText);
            made = label;
            break;
        }
        case DialogControlResource::DefPushButton: {
            auto *button = new QPushButton(QString::fromUtf8(control.text), widget);
            button->setDefault(true);
            const int id = control.id;
            QObject::connect(button, &QPushButton::clicked, widget,
                             [widget, id] { widget->done(id); });
            made = button;
            break;
        }
        }
        made->setObjectName(QStringLiteral("control-%1").arg(control.id));
        made->setGeometry(place);
    }
    return widget;
}

int CDialog::DoModal() {
    QDialog *dialog = CreateDialogWidget();
    const int result = dialog->exec();
    return result == QDialog::Rejected ? IDCANCEL : result;
}
