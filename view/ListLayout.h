#pragma once
// Where the drawing put each server: the bands of the list picture, top to
// bottom, and the hit test that maps a point of the picture back to one.
#include <vector>

#include "servers/Records.h"

struct ListBand {
  int top = 0;
  int height = 0;
  ServerRef server;  // the very record drawn there
};

// The bands of one drawing, in picture order; empty for the help page.
using ListLayout = std::vector<ListBand>;

// The record drawn at height `y` of the picture, or nothing. Only the
// vertical position counts: a band spans the picture's whole width.
ServerRef serverAt(const ListLayout& layout, int y);
