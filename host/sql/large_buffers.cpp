#include "sql/large_buffers.hpp"

#include <malloc.h>

namespace tillora::sql {

// Setting the threshold also fixes it for the run, which is the point.
void return_large_buffers_when_freed() {
  mallopt(M_MMAP_THRESHOLD, static_cast<int>(kLargeBuffer));
}

}  // namespace tillora::sql
