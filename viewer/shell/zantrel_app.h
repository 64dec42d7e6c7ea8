// The viewer's application object: start-up, the one document template, the About box.
#ifndef TRIMORA_VIEWER_ZANTREL_APP_H
#define TRIMORA_VIEWER_ZANTREL_APP_H

#include "afxwin.h"

class CZantrelApp : public CWinApp {
  public:
    CZantrelApp();

    bool InitInstance() override;
    void OnAppAbout();

    // Borrowed: the application's template list owns it.
    CMultiDocTemplate *m_pImageDocTemplate = nullptr;

    DECLARE_MESSAGE_MAP()
};

#endif
