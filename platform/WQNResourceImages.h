#pragma once
// PNG bytes of the window layer's own images by resource number: 30980 and 30981 (the two
// program cursors), 30996 (the drag-mark strip), 31009 to 31011 (the scroll anchors: both
// bars, vertical only, horizontal only). Empty for any other number.

#include <cstddef>
#include <span>

std::span<const unsigned char> FindResourceImage(unsigned id);
