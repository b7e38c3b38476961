#pragma once
// The band's grid, shared by its drawing and by finding the player line at a
// point: the player columns start at ColumnLeft, one row per player.

constexpr int ColumnLeft = 300;
constexpr int ColumnWidth = 140;
constexpr int RowHeight = 14;

// How wide the list must be for a band's four team columns, the last one's
// names included.
constexpr int FourTeamsWidth = ColumnLeft + 4 * ColumnWidth;
