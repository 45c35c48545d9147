#pragma once

#include <string>

namespace encoder {

// Text that arrives in pieces (a child's output), handed on a whole line at a
// time. A line ends at any of `ends`; what follows the last end waits in
// `pending` for the next piece.
template <typename OnLine>
void TakeWholeLines(std::string& pending, const std::string& chunk, OnLine&& onLine,
                    const char* ends = "\n") {
    pending += chunk;
    std::size_t start = 0;
    for (auto end = pending.find_first_of(ends); end != std::string::npos;
         end = pending.find_first_of(ends, start)) {
        onLine(pending.substr(start, end - start));
        start = end + 1;
    }
    pending.erase(0, start);
}

} // namespace encoder
