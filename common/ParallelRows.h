#pragma once
// Work on the rows of a large grid or image shared out among the processor's cores: each
// band of rows goes to its own thread, and the call returns when every band is done. The
// work for a band must touch only its own rows of the output.
#include <functional>

// Calls work(first, last) for bands [first, last) covering [0, rows). Grids of fewer than
// minRowsPerBand * 2 rows, and machines of one core, run in the calling thread alone.
void ForEachRowBand(int rows, int minRowsPerBand, const std::function<void(int first, int last)>& work);
