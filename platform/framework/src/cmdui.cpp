// Update of one command's user-interface items along the command route.
#include "afx_cmdui.h"

#include <QAction>

#include "afx_cmdtarget.h"

void CCmdUI::Enable(bool bOn) {
    m_bEnabled = bOn;
    m_bEnableChanged = true;
    if (m_pAction != nullptr) {
        m_pAction->setEnabled(bOn);
    }
}

void CCmdUI::SetCheck(int nCheck) {
    m_nCheck = nCheck;
    if (m_pAction != nullptr) {
        m_pAction->setCheckable(true);
        m_pAction->setChecked(nCheck != 0);
    }
}

void CCmdUI::SetText(const char *text) {
    if (m_pAction != nullptr) {
        m_pAction->setText(QString::fromUtf8(text));
    }
}

void CCmdUI::DoUpdate(CCmdTarget *pTarget, bool bDisableIfNoHandler) {
    m_bEnableChanged = false;
    if (pTarget->OnCmdMsg(m_nID, CommandCode::Update, this, nullptr)) {
        if (m_bEnableChanged || !bDisableIfNoHandler) {
            return;
        }
    }
    // No update handler decided: a command is enabled exactly when somebody handles it.
    if (bDisableIfNoHandler && !m_bEnableChanged) {
        AFX_CMDHANDLERINFO info;
        Enable(pTarget->OnCmdMsg(m_nID, CommandCode::Command, this, &info));
    }
}
