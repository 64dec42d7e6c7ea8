// The object an update handler gets: it stands for one command's user-interface items
// (its menu item and toolbar button share one QAction) and records what the handler set.
#ifndef TRIMORA_AFX_CMDUI_H
#define TRIMORA_AFX_CMDUI_H

#include "afx_types.h"

class QAction;
class CCmdTarget;

class CCmdUI {
  public:
    explicit CCmdUI(UINT nID, QAction *action = nullptr) : m_nID(nID), m_pAction(action) {}

    void Enable(bool bOn = true);
    void SetCheck(int nCheck = 1);
    void SetText(const char *text);

    // Runs the update handler along the route that starts at `pTarget`; when nobody has
    // one, enables the command exactly when somebody on the route handles it.
    void DoUpdate(CCmdTarget *pTarget, bool bDisableIfNoHandler = true);

    bool IsEnabled() const { return m_bEnabled; }
    bool IsChecked() const { return m_nCheck != 0; }

    UINT m_nID;
    bool m_bEnableChanged = false;

  private:
    QAction *m_pAction;
    bool m_bEnabled = true;
    int m_nCheck = 0;
};

#endif
