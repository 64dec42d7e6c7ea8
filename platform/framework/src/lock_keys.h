// The lock keys' state (Caps Lock, Num Lock, Scroll Lock) for the status bar's indicator
// panes. Qt does not report it; on X11 the keyboard extension (XKB) does, by the names of
// the keyboard's indicators, and tells every change as it happens, whichever program had
// the keyboard then. Elsewhere (Wayland, offscreen) nothing is known: every key reads as
// off, and the panes stay grey.
#ifndef TRIMORA_FRAMEWORK_LOCK_KEYS_H
#define TRIMORA_FRAMEWORK_LOCK_KEYS_H

#include <functional>

#include "afx_types.h"

class QObject;

namespace lockkeys {

// Whether the state can be known here.
bool Available();
// Whether the lock key of the indicator pane `nID` (ID_INDICATOR_CAPS, ID_INDICATOR_NUM,
// ID_INDICATOR_SCRL) is on; false when unknown.
bool IsOn(UINT nID);
// Calls `changed` on the GUI thread after every change, for as long as `context` lives.
void Watch(QObject *context, std::function<void()> changed);

} // namespace lockkeys

#endif
