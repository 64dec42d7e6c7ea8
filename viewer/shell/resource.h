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

// Zoom, pages and their status-bar panes.
inline constexpr UINT ID_VIEW_ZOOM_IN = 32800;
inline constexpr UINT ID_VIEW_ZOOM_OUT = 32801;
inline constexpr UINT ID_VIEW_ZOOM_ACTUAL = 32802;
inline constexpr UINT ID_VIEW_FIT_PAGE = 32803;
inline constexpr UINT ID_VIEW_FIT_WIDTH = 32804;
inline constexpr UINT ID_PAGE_NEXT = 32805;
inline constexpr UINT ID_PAGE_PREVIOUS = 32806;
inline constexpr UINT ID_INDICATOR_PAGE = 32807;
inline constexpr UINT ID_INDICATOR_ZOOM = 32808;

#endif
