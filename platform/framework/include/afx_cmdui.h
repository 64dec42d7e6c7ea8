// The object an update handler gets: it stands for one command's user-interface items
// (its menu item and toolbar button share one QAction, or a status-bar pane) and records
// what the handler set.
#ifndef TRIMORA_AFX_CMDUI_H
#define TRIMORA_AFX_CMDUI_H

#include "afx_types.h"

class QAction;
class CCmdTarget;

class CCmdUI {
  public:
    explicit CCmdUI(UINT nID, QAction *action = nullptr) : m_nID(nID), m_pAction(action) {}
    virtual ~CCmdUI() = default;

    // Items other than actions (a status-bar pane) show these their own way.
    virtual void Enable(bool bOn = true);
    virtual void SetCheck(int nCheck = 1);
    virtual void SetText(const char *text);

    // Runs the update handler along the route that starts at `pTarget`; when nobody has
    // one, enables the command exactly when somebody on the route handles it.
    void DoUpdate(CCmdTarget *pTarget, bool bDisableIfNoHandler = true);

    bool IsEnabled() const { return m_bEnabled; }
    bool IsChecked() const { return m_nCheck != 0; }

    UINT m_nID;
    bool m_bEnableChanged = false;

  protected:
    bool m_bEnabled = true;

  private:
    QAction *m_pAction;
    int m_nCheck = 0;
};

#endif
