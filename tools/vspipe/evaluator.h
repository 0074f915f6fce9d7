#pragma once
// Runs a parsed job script: imports, plug-in loading, the source filter and
// the conversions that the stand-in can carry out with ffmpeg; every other
// filter is refused with a ScriptError naming it.
#include "clip.h"
#include "pyscript.h"

#include <string>
#include <vector>

namespace vsscript {

// The temporary folder that tempfile.gettempdir() gives on this platform:
// the home folder plus "/AppData/Local/Temp" (where %TEMP% points on
// Windows, and where the program looks for the index caches); created when
// it is missing.
std::string tempFolder();

// Runs the statements in order. Returns the clip given to set_output() with
// index 0. Throws ScriptError on the first statement that fails or that the
// stand-in cannot carry out; sources are indexed as their lines run.
Clip runScript(const std::vector<Stmt> &script);

// A Python str as a file name, as os.fsencode does on Linux (UTF-8, with
// the surrogate escapes U+DC80..U+DCFF standing for undecodable bytes).
// Throws ScriptError for a NUL or another lone surrogate.
std::string fsEncode(const std::u32string &text, int line);

} // namespace vsscript
