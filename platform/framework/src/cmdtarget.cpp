// Command lookup along a class's chained command tables, and the wait cursor.
#include "afx_cmdtarget.h"

#include <QApplication>
#include <QCursor>

#include "afx_cmdui.h"

namespace {

const AFX_MSGMAP_ENTRY *FindEntry(const AFX_MSGMAP *map, UINT nID, CommandCode code) {
    for (; map != nullptr; map = map->pBaseMap) {
        for (const AFX_MSGMAP_ENTRY *entry = map->lpEntries; entry->nLastID != 0; ++entry) {
            if (entry->code == code && nID >= entry->nFirstID && nID <= entry->nLastID) {
                return entry;
            }
        }
    }
    return nullptr;
}

} // namespace

const AFX_MSGMAP *CCmdTarget::GetThisMessageMap() {
    static const AFX_MSGMAP_ENTRY entries[] = {AFX_MSGMAP_ENTRY{}};
    static const AFX_MSGMAP messageMap{nullptr, entries};
    return &messageMap;
}

const AFX_MSGMAP *CCmdTarget::GetMessageMap() const {
    return GetThisMessageMap();
}

bool CCmdTarget::OnCmdMsg(UINT nID, CommandCode code, CCmdUI *pCmdUI,
                          AFX_CMDHANDLERINFO *pHandlerInfo) {
    const AFX_MSGMAP_ENTRY *entry = FindEntry(GetMessageMap(), nID, code);
    if (entry == nullptr) {
        return false;
    }
    if (pHandlerInfo != nullptr) {
        pHandlerInfo->pTarget = this;
        return true;
    }
    entry->handler(this, nID, pCmdUI);
    return true;
}

void CCmdTarget::BeginWaitCursor() {
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void CCmdTarget::EndWaitCursor() {
    QApplication::restoreOverrideCursor();
}
