// Failure tables whose one row can never match a line, which the check of a
// failure table must refuse at compile time: the CTest entry
// failure_table_refuses_unmatchable (tests/failuretable.cmake) compiles this
// file once per MORVANTIX_CASE and expects each case but 0 to fail on the
// static_assert below. Case 0 is the same row with a keyword that stands in
// its pattern, which compiles.
#include "engine/errorscan.h"

#include <iterator>

#ifndef MORVANTIX_CASE
#define MORVANTIX_CASE 0
#endif

namespace {

constexpr RecognisedFailure row(const char *keyword, const char *pattern)
{
    return RecognisedFailure(&ErrorState::cudaRuntimeError, FailureKind::Fatal, keyword, pattern);
}

// clang-format off
constexpr RecognisedFailure rows[] = {
#if MORVANTIX_CASE == 0
    row("CUDA", "RuntimeError:\\sCUDA\\serror"),
#elif MORVANTIX_CASE == 1
    // The keyword takes the letter of the escape "\s": "sCUDA" is on no line.
    row("sCUDA", "RuntimeError:\\sCUDA\\serror"),
#elif MORVANTIX_CASE == 2
    // The keyword runs over a character that the line may lack.
    row("CUDA error", "CUDA\\s?error"),
#elif MORVANTIX_CASE == 3
    // The keyword is inside a group that the line may lack.
    row("CUDA", "RuntimeError:(\\sCUDA)?\\serror"),
#elif MORVANTIX_CASE == 4
    // The keyword is the text of a class, one character of which is on the line.
    row("CUDA", "RuntimeError:\\s[CUDA]\\serror"),
#endif
};
// clang-format on

static_assert(failuretable::wellFormedTable(rows, int(std::size(rows))),
              "the check of the failure table refuses this row");

} // namespace
