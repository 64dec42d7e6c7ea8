// Dialogs made from a dialog template resource: caption, size and controls in dialog
// units, scaled to the dialog font as the platform does (a horizontal unit is a quarter
// of the average character width, a vertical one an eighth of the character height).
#ifndef TRIMORA_AFX_DIALOG_H
#define TRIMORA_AFX_DIALOG_H

#include <memory>

#include "afx_wnd.h"

class QDialog;

class CDialog : public CWnd {
  public:
    // No parent: the main window owns the dialog.
    explicit CDialog(UINT nIDTemplate, CWnd *pParentWnd = nullptr);
    ~CDialog() override;

    // Shows the dialog until a button closes it; gives that button's id.
    virtual int DoModal();
    // Builds the dialog without showing it (DoModal shows it).
    QDialog *CreateDialogWidget();
    QWidget *GetWidget() const override;

  private:
    UINT m_nIDTemplate;
    CWnd *m_pParentWnd;
    std::unique_ptr<QDialog> m_pDialog;
};

#endif
