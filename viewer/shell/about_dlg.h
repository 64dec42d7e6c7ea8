// The About box: dialog template 100, closed by its OK button.
#ifndef TRIMORA_VIEWER_ABOUT_DLG_H
#define TRIMORA_VIEWER_ABOUT_DLG_H

#include "afxwin.h"
#include "resource.h"

class CAboutDlg : public CDialog {
  public:
    CAboutDlg() : CDialog(IDD_ABOUT) {}
};

#endif
