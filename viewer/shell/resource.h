// Numbers of the viewer's own resources and commands.
#ifndef TRIMORA_VIEWER_RESOURCE_H
#define TRIMORA_VIEWER_RESOURCE_H

#include "afx_types.h"

inline constexpr UINT IDD_ABOUT = 100;
inline constexpr UINT IDR_MAIN_FRAME = 128;
inline constexpr UINT IDR_IMAGE_DOC = 129;
inline constexpr UINT ID_DECREASE_COLOR_DEPTH = 32777;
inline constexpr UINT ID_REMOVE_BORDERS = 32778;
inline constexpr UINT ID_CLEAN_PAGE = 32779;
inline constexpr UINT ID_SHOW_REMOVED = 32780;

#endif
