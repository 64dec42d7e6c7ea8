// One number or flag per edge of a page, the way the border steps report them.
#ifndef TRIMORA_CLEANING_EDGES_H
#define TRIMORA_CLEANING_EDGES_H

#include <array>
#include <cstdint>

namespace cleaning {

enum Edge { kTop, kBottom, kLeft, kRight };
inline constexpr std::array<Edge, 4> kEdges = {kTop, kBottom, kLeft, kRight};
inline constexpr std::array<const char *, 4> kEdgeNames = {"top", "bottom", "left", "right"};

template <typename T> using PerEdge = std::array<T, 4>;

} // namespace cleaning

#endif
