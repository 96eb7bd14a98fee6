#pragma once

#include <cstddef>

namespace tillora::sql {

// From this size on an allocation is pages mapped for it alone, which take no memory until
// written. Well above a row or a prepared statement, well below a result of a few thousand rows.
inline constexpr std::size_t kLargeBuffer = std::size_t{256} * 1024;

// Gives every large allocation of the process a mapping of its own, returned to the system as
// soon as it is freed. A whole catalogue's answer text, a catalogue replacement's command text
// and SQLite's sort buffers each run to megabytes. Left to itself, glibc raises its threshold to
// the size of the first such buffer freed and serves the later ones from its arenas (one per
// worker thread), which keep the freed megabytes for the rest of the run: 40 to 70 MB of the
// host's memory after a few reads of a 50,000-product catalogue, none of it after this.
void return_large_buffers_when_freed();

}  // namespace tillora::sql
