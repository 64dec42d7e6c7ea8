// The whole framework in one include, as the program's own classes use it.
#ifndef TRIMORA_AFXWIN_H
#define TRIMORA_AFXWIN_H

#include "afx_app.h"
#include "afx_cmdline.h"
#include "afx_cmdtarget.h"
#include "afx_cmdui.h"
#include "afx_controlbars.h"
#include "afx_dc.h"
#include "afx_dialog.h"
#include "afx_doctemplate.h"
#include "afx_document.h"
#include "afx_frame.h"
#include "afx_gdi.h"
#include "afx_mdi.h"
#include "afx_object.h"
#include "afx_recentfiles.h"
#include "afx_resources.h"
#include "afx_scrollview.h"
#include "afx_types.h"
#include "afx_view.h"
#include "afx_wnd.h"
#include "afxres.h"

#endif
