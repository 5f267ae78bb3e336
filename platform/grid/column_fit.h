// Two ways a view's columns can follow its size, which some windows ask for: the shown columns
// sharing the rows' width, and captions wrapping so that the header grows instead of cutting them.
#pragma once

namespace grid {

class GridView;

// The shown columns share the rows' width between them in the proportions they have, also after
// the window or a scroll bar changes that width; a column the user widens takes its room from the
// column after it (the last one from the one before). No column is made narrower than its least
// (GridHeader::minimumSizeOf); the horizontal scroll bar shows only when their least is more than
// the width.
void fitColumnsToWidth(GridView& view);

// Captions wrap within their columns instead of being cut, and the header is as tall as the
// tallest caption, also after a column is resized.
void wrapHeaderCaptions(GridView& view);

} // namespace grid
