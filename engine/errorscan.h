#pragma once
// Recognition of known tool failures in the error output of a job's tools
// (the encoder, its frame-server feeder and the ffmpeg side of the RPU
// extraction). Hits are sticky for a job and published in ErrorState. And,
// for a failure for want of room, which of the job's disks are full.
#include <QList>
#include <QString>
#include <QStringList>

// One flag per recognised failure since the current job started, the flag
// that makes the job fail, and the GPU thread range of a thread-count failure.
struct ErrorState
{
    bool invalidPipeData = false;
    bool dolbyVisionRpuError = false;
    bool cudaRuntimeError = false;
    bool nvencDriversMissing = false;
    bool quickSyncDriversMissing = false;
    bool amfDriversMissing = false;
    bool gpuThreadsOutOfRange = false;
    bool vulkanAllocFailed = false;
    bool vulkanQueueSubmitFailed = false;
    bool frameRateEstimateFailed = false;
    bool nvencBitDepthUnsupported = false;
    bool pagingFileTooSmall = false;
    bool ncnnLoadFailed = false;
    bool fatalErrorFound = false;
    bool planeAllocFailed = false;
    bool gpuInstanceFailed = false;
    bool indexCreationFailed = false;
    bool cudaDeviceOrdinalInvalid = false;
    bool gpuIdInvalid = false;
    bool cudaOutOfMemory = false;
    bool noSpaceLeft = false;
    // A write of a tool failed without naming why (the statistics of a first
    // pass, a muxer's packet or trailer, the frame server's pipe): for want
    // of room only when one of the job's disks is found full
    // (takeWriteFailureAsNoSpace). Not fatal by itself.
    bool writeFailed = false;
    // The live preview's frames could not be written: ffmpeg's tee muxer
    // goes on without them. No failure of the run.
    bool previewOutputDropped = false;
    int gpuThreadsMin = 0;
    int gpuThreadsMax = 0;
};

// A flag of the record.
using ErrorFlag = bool ErrorState::*;

// What a line that matches a recognised failure's pattern does to the record.
enum class FailureKind {
    // Fails the job: sets fatalErrorFound and publishes every fatal failure
    // of the job so far (this line's too) with the GPU thread range.
    Fatal,
    // A write that failed without naming why: sets writeFailed, which counts
    // as a failure for want of room only once a disk of the job is found
    // full (takeWriteFailureAsNoSpace).
    Write,
    // Sets its flag alone; whoever reads the flag decides what follows.
    Own,
    // As Own, but only on a line that matches no fatal failure.
    OwnUnlessFatal,
};

// One recognised failure: the flag it sets and how, a plain word of its
// pattern (a line without the word is not matched against the pattern) and
// the pattern of its line. Every field must be given.
struct RecognisedFailure
{
    constexpr RecognisedFailure(ErrorFlag flag, FailureKind kind, const char *keyword,
                                const char *pattern)
        : flag(flag)
        , kind(kind)
        , keyword(keyword)
        , pattern(pattern)
    {
    }
    ErrorFlag flag;
    FailureKind kind;
    const char *keyword;
    const char *pattern;
};

// Every recognised failure, in the order of the table in errorscan.cpp.
QList<RecognisedFailure> recognisedFailures();

// ---- the rules of a failure table, checked at compile time ----
//
// errorscan.cpp holds its table to them with a static_assert; the CTest entry
// failure_table_refuses_unmatchable compiles tables that break them
// (tests/failuretable/), which must not compile.

namespace failuretable {

constexpr bool holdsWord(const char *text, int length, const char *word)
{
    for (int start = 0; start < length; ++start) {
        int i = 0;
        while (word[i] && start + i < length && text[start + i] == word[i])
            ++i;
        if (!word[i])
            return true;
    }
    return false;
}

constexpr bool oneOf(char c, const char *set)
{
    for (; *set; ++set) {
        if (*set == c)
            return true;
    }
    return false;
}

constexpr bool alphanumeric(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// One piece of a pattern, as the keyword check reads it: a character of
// literal text, a quantifier, a group's bracket, an alternative, anything
// else that matches no text of its own (".", "^", "$", a class, "\s"), or
// a piece that promises no text at all; `last` is its last character.
struct PatternPiece
{
    enum Kind { Literal,
                Quantifier,
                GroupOpen,
                GroupClose,
                Alternative,
                NoText,
                Unreadable };
    Kind kind;
    char value; // the character of a Literal
    const char *last;
};

// The escape at `p`: an escaped sign ("\.") is literal text, "\s" and its
// kin match a character of a class, and an escape with operands ("\x41",
// "\p{L}", "\Q", a back reference) promises no text.
constexpr PatternPiece escapePiece(const char *p)
{
    const char next = p[1];
    if (!next)
        return {PatternPiece::Unreadable, 0, p};
    if (!alphanumeric(next))
        return {PatternPiece::Literal, next, p + 1};
    if (oneOf(next, "sSwWdDbB"))
        return {PatternPiece::NoText, 0, p + 1};
    return {PatternPiece::Unreadable, 0, p + 1};
}

// The class at `p`: one character of a set, to its closing bracket.
constexpr PatternPiece classPiece(const char *p)
{
    ++p;
    if (*p == '^')
        ++p;
    if (*p == ']')
        ++p;
    for (; *p && *p != ']'; ++p) {
        if (*p == '\\' && p[1])
            ++p;
    }
    return {*p ? PatternPiece::NoText : PatternPiece::Unreadable, 0, p};
}

// The counted repetition at `p` ("{2}", "{1,3}"), to its closing brace.
constexpr PatternPiece countPiece(const char *p)
{
    while (*p && *p != '}')
        ++p;
    return {*p ? PatternPiece::Quantifier : PatternPiece::Unreadable, 0, p};
}

// The piece of the pattern that begins at `p`.
constexpr PatternPiece readPiece(const char *p)
{
    switch (*p) {
    case '\\':
        return escapePiece(p);
    case '[':
        return classPiece(p);
    case '{':
        return countPiece(p);
    case '*':
    case '+':
    case '?':
        return {PatternPiece::Quantifier, 0, p};
    case '(':
        return {PatternPiece::GroupOpen, 0, p};
    case ')':
        return {PatternPiece::GroupClose, 0, p};
    case '|':
        return {PatternPiece::Alternative, 0, p};
    case '.':
    case '^':
    case '$':
        return {PatternPiece::NoText, 0, p};
    default:
        return {PatternPiece::Literal, *p, p};
    }
}

// The runs of literal text of a pattern, one at a time, and whether the
// keyword stood in one that has ended.
struct LiteralRuns
{
    static constexpr int capacity = 512;
    const char *keyword;
    char run[capacity] = {};
    int length = 0;
    bool found = false;

    // False when the run is longer than the check can hold.
    constexpr bool add(char c)
    {
        if (length == capacity)
            return false;
        run[length++] = c;
        return true;
    }
    // A quantifier: the last character may be missing or repeated.
    constexpr void dropLast()
    {
        if (length > 0)
            --length;
    }
    constexpr void end()
    {
        found = found || holdsWord(run, length, keyword);
        length = 0;
    }
};

// Whether `keyword` is plain text of `pattern` that every line the pattern
// matches holds as it is written: inside one run of the pattern's literal
// characters (a plain character, or an escaped sign such as "\."), outside
// every group and class, with no quantifier on any of its characters. An
// escape such as "\s" is no text ("sCUDA" of "\sCUDA" is on no line); a
// pattern with an alternative of its own ("|") or an escape with operands
// ("\x41", "\p{L}", "\Q", a back reference) promises no text at all.
constexpr bool keywordStandsInPattern(const char *pattern, const char *keyword)
{
    LiteralRuns runs{keyword};
    int depth = 0;
    for (const char *p = pattern; *p; ++p) {
        const PatternPiece piece = readPiece(p);
        p = piece.last;
        switch (piece.kind) {
        case PatternPiece::Unreadable:
            return false;
        case PatternPiece::Literal:
            if (depth > 0)
                break;
            if (!runs.add(piece.value))
                return false;
            continue;
        case PatternPiece::Quantifier:
            runs.dropLast();
            break;
        case PatternPiece::GroupOpen:
            ++depth;
            break;
        case PatternPiece::GroupClose:
            --depth;
            break;
        case PatternPiece::Alternative:
            if (depth == 0)
                return false;
            break;
        case PatternPiece::NoText:
            break;
        }
        runs.end();
    }
    runs.end();
    return runs.found;
}

// Whether a row is whole and says one thing: it names a flag, a keyword
// that stands in its pattern as plain text (keywordStandsInPattern) and a
// pattern; writeFailed is the flag of the write failures and of them alone;
// the flags the scan sets itself are no row's; and the rows of one flag in
// `rows` are of one kind.
constexpr bool wellFormedRow(const RecognisedFailure &row, const RecognisedFailure *rows, int count)
{
    if (!row.flag || !row.keyword || !row.pattern || !*row.keyword
        || !keywordStandsInPattern(row.pattern, row.keyword))
        return false;
    if ((row.kind == FailureKind::Write) != (row.flag == &ErrorState::writeFailed))
        return false;
    if (row.flag == &ErrorState::fatalErrorFound || row.flag == &ErrorState::previewOutputDropped)
        return false;
    for (int i = 0; i < count; ++i) {
        if (rows[i].flag == row.flag && rows[i].kind != row.kind)
            return false;
    }
    return true;
}

// Every row of the table of `count` rows well formed.
constexpr bool wellFormedTable(const RecognisedFailure *rows, int count)
{
    for (int i = 0; i < count; ++i) {
        if (!wellFormedRow(rows[i], rows, count))
            return false;
    }
    return true;
}

} // namespace failuretable

// Matches one line of error output against every known pattern. A line of
// ffmpeg's tee muxer about an output that it goes on without (the live
// preview's frames) is not a failure of the run and matches none: it sets
// previewOutputDropped.
void scanErrors(const QString &line);
// Forgets the hits of the last job (start of a job).
void clearErrorHits();
// Every flag false, both thread limits 0 (start of a job).
void resetErrorFlags();
// Before a Dolby Vision RPU extraction.
void clearDolbyVisionRpuError();

// A copy of the whole record (for diagnostics and tests).
ErrorState errorStateSnapshot();

bool invalidPipeData();
void setInvalidPipeData(bool value);
bool dolbyVisionRpuError();
void setDolbyVisionRpuError(bool value);
bool cudaRuntimeError();
void setCudaRuntimeError(bool value);
bool nvencDriversMissing();
void setNvencDriversMissing(bool value);
bool quickSyncDriversMissing();
void setQuickSyncDriversMissing(bool value);
bool amfDriversMissing();
void setAmfDriversMissing(bool value);
bool gpuThreadsOutOfRange();
void setGpuThreadsOutOfRange(bool value);
bool vulkanAllocFailed();
void setVulkanAllocFailed(bool value);
bool vulkanQueueSubmitFailed();
void setVulkanQueueSubmitFailed(bool value);
void setFrameRateEstimateFailed(bool value);
bool nvencBitDepthUnsupported();
void setNvencBitDepthUnsupported(bool value);
bool pagingFileTooSmall();
void setPagingFileTooSmall(bool value);
bool ncnnLoadFailed();
void setNcnnLoadFailed(bool value);
bool fatalErrorFound();
void setFatalErrorFound(bool value);
bool planeAllocFailed();
void setPlaneAllocFailed(bool value);
bool gpuInstanceFailed();
void setGpuInstanceFailed(bool value);
bool indexCreationFailed();
void setIndexCreationFailed(bool value);
bool cudaDeviceOrdinalInvalid();
void setCudaDeviceOrdinalInvalid(bool value);
bool gpuIdInvalid();
void setGpuIdInvalid(bool value);
bool cudaOutOfMemory();
void setCudaOutOfMemory(bool value);
bool noSpaceLeft();
void setNoSpaceLeft(bool value);
bool writeFailed();
void setWriteFailed(bool value);
bool previewOutputDropped();
void setPreviewOutputDropped(bool value);
int gpuThreadsMin();
void setGpuThreadsMin(int value);
int gpuThreadsMax();
void setGpuThreadsMax(int value);

// A place where a job's tools write: its name in a message ("the output
// file") and its path.
struct JobPlace
{
    QString name;
    QString path;
};
// A disk that has no room left, by its root ("D:\", "/media/store"), and
// the places of the job on it, in the order given.
struct FullDisk
{
    QString root;
    QStringList places;
};
// The disks of `places` that are full now (after a recognised no-space
// failure or a write failure, before anything of the run is removed); a
// place whose file is not there is on the disk of its nearest folder that is.
QList<FullDisk> fullDisksOf(const QList<JobPlace> &places);
// A write failure (writeFailed) while one of the job's disks is full failed
// for want of room: it is published as noSpaceLeft, a fatal failure.
void takeWriteFailureAsNoSpace();
