#include "view/ListLayout.h"

#include <algorithm>

ServerRef serverAt(const ListLayout& layout, int y) {
  // Bands are stacked without gaps, so the first one that ends below y is
  // the one under it, if it starts at or above y.
  const auto band =
      std::upper_bound(layout.begin(), layout.end(), y,
                       [](int value, const ListBand& b) { return value < b.top + b.height; });
  if (band == layout.end() || band->top > y) return nullptr;
  return band->server.get();
}
