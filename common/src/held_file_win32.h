#pragma once
// Antivirus scanners, the search indexer, cloud sync and editors open a file
// for a moment without letting others delete or rename it. A write of ours
// that meets such a hold waits it out for about two seconds before it fails.
#include <windows.h>

#include <array>
#include <functional>

namespace common::durable {

// The waits between tries, in milliseconds: short first (most holds are a
// scan of a few milliseconds), 2 s in all.
inline constexpr std::array<DWORD, 9> HELD_FILE_WAITS_MS = {10,  20,  40,  80, 150,
                                                            250, 400, 500, 550};

// The errors that another program's open handle gives a delete, a rename or
// an exclusive creation.
bool is_held_file_error(DWORD code);

// Runs `attempt` (returns ERROR_SUCCESS or the error of its failure) until
// it succeeds, fails for another reason than a hold, or the waits are spent;
// `wait` sleeps for the given milliseconds. Returns the last result.
DWORD retry_while_held(const std::function<DWORD()>& attempt,
                       const std::function<void(DWORD)>& wait);

}  // namespace common::durable
