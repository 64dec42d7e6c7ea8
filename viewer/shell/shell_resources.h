// The viewer's resource table: menus 128 and 129, toolbar 128, accelerators 128, the
// string table, the About dialog template 100 and the icons.
#ifndef TRIMORA_VIEWER_SHELL_RESOURCES_H
#define TRIMORA_VIEWER_SHELL_RESOURCES_H

#include "afx_resources.h"

const ResourceTable &ShellResources();

#endif
