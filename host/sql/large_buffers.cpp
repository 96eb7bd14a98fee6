#include "sql/large_buffers.hpp"

#include <malloc.h>

namespace tillora::sql {
namespace {

// Well above a row or a prepared statement, well below a result of a few thousand rows. Setting
// it also fixes the threshold for the run, which is the point.
constexpr int kLargeBuffer = 256 * 1024;

}  // namespace

void return_large_buffers_when_freed() { mallopt(M_MMAP_THRESHOLD, kLargeBuffer); }

}  // namespace tillora::sql
