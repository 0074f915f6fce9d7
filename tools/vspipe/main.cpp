// vspipe stand-in: renders a Morvantix job script the way VapourSynth's
// frame server does, as far as that can be done faithfully with ffmpeg.
//
//   vspipe -c y4m SCRIPT OUTFILE      (OUTFILE "-" is standard output)
//
// The script's source clip is indexed (the index file that the script names
// is written, with "Creating lwi index file N%" progress lines on standard
// error) and rendered by the real ffmpeg as a YUV4MPEG2 stream, through the
// resize/format/colour conversions and AssumeFPS lines of the script. AI
// filters (RIFE, SVPFlow, Waifu2x, RealSR, anti-aliasing) and anything else
// the stand-in cannot carry out are refused with a message and exit code 1;
// a Vulkan-based filter first lists the machine's Vulkan devices, as the
// real filter does when it starts.
//
// Test controls (environment):
//   MORVANTIX_VSPIPE_STDERR_LINE=TEXT     print TEXT as one line on standard
//                                         error before the script runs
//   MORVANTIX_VSPIPE_STOP_AFTER_FRAMES=N  end the output after N frames
//   MORVANTIX_VSPIPE_FAIL=CODE            after the output, report a failure
//                                         and exit with CODE (1 when CODE is
//                                         not a number from 1 to 255)
//   MORVANTIX_VSPIPE_REALTIME=1           render no faster than the clip's
//                                         own frame rate
#include "evaluator.h"
#include "pyscript.h"
#include "source.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

void usage(FILE *to)
{
    std::fprintf(to,
                 "Usage: vspipe -c y4m <script> <outfile>\n"
                 "Renders the script's output clip as a YUV4MPEG2 stream; <outfile> \"-\" is standard output.\n"
                 "This is the Morvantix stand-in of VapourSynth's vspipe: it renders the source clip and its\n"
                 "resize, format, colour and frame-rate lines with ffmpeg and refuses every other filter.\n");
}

int refuse(const std::string &message)
{
    std::fprintf(stderr, "vspipe: %s\n", message.c_str());
    usage(stderr);
    return 1;
}

bool readFile(const std::string &path, std::string *text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream s;
    s << in.rdbuf();
    *text = s.str();
    return true;
}

bool parseCount(const char *text, long long *value)
{
    char *end = nullptr;
    const long long v = std::strtoll(text, &end, 10);
    if (!*text || *end || v < 0)
        return false;
    *value = v;
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<std::string> positional;
    bool y4m = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "-c" || a == "--container") {
            if (i + 1 >= argc)
                return refuse("the option " + a + " needs a value");
            const std::string container = argv[++i];
            if (container != "y4m")
                return refuse("the container \"" + container + "\" is not supported by this stand-in (only y4m)");
            y4m = true;
        } else if (a == "-y" || a == "--y4m") {
            y4m = true;
        } else if (a == "-h" || a == "--help") {
            usage(stdout);
            return 0;
        } else if (a.size() > 1 && a[0] == '-' && a != "-") {
            return refuse("the option " + a + " is not supported by this stand-in");
        } else {
            positional.push_back(a);
        }
    }
    if (positional.size() != 2)
        return refuse("expected a script and an output file");
    if (!y4m)
        return refuse("only YUV4MPEG2 output (-c y4m) is supported by this stand-in");

    long long stopAfter = -1;
    if (const char *stop = std::getenv("MORVANTIX_VSPIPE_STOP_AFTER_FRAMES")) {
        if (!parseCount(stop, &stopAfter))
            return refuse(std::string("MORVANTIX_VSPIPE_STOP_AFTER_FRAMES must be a frame count, not \"")
                          + stop + "\"");
    }
    if (const char *line = std::getenv("MORVANTIX_VSPIPE_STDERR_LINE"))
        std::fprintf(stderr, "%s\n", line);

    // The worker passes the Vulkan check's script as a Windows-style relative
    // path ("vs\dummy.vpy"); such a path is read with "/" when it does not
    // name a file as it stands.
    std::string scriptPath = positional[0];
    std::string text;
    if (!readFile(scriptPath, &text)) {
        std::string slashed = scriptPath;
        for (char &c : slashed)
            if (c == '\\')
                c = '/';
        if (slashed == scriptPath || !readFile(slashed, &text)) {
            std::fprintf(stderr, "Script evaluation failed:\nFailed to read the script file %s: %s\n",
                         scriptPath.c_str(), std::strerror(errno));
            return 1;
        }
        scriptPath = slashed;
    }

    vsscript::Clip output;
    try {
        output = vsscript::runScript(vsscript::parseScript(text));
    } catch (const vsscript::ScriptError &e) {
        std::fprintf(stderr, "Script evaluation failed:\nPython exception: %s\n", e.what());
        if (e.line() > 0)
            std::fprintf(stderr, "  File \"%s\", line %d\n", scriptPath.c_str(), e.line());
        return 1;
    }
    if (output.format->family == vsscript::ColorFamily::Rgb) {
        std::fprintf(stderr, "Error: Can only apply y4m headers to YUV and Gray format clips\n");
        return 1;
    }
    if (!output.format->y4m) {
        std::fprintf(stderr, "Error: the format %s cannot be written as YUV4MPEG2 by this stand-in\n",
                     output.format->name);
        return 1;
    }

    const int rendered = standin::renderClip(output, positional[1], stopAfter);
    if (rendered != 0) {
        std::fprintf(stderr, "Error: rendering the output failed (ffmpeg exit status %d)\n", rendered);
        return 1;
    }
    const char *fail = std::getenv("MORVANTIX_VSPIPE_FAIL");
    if (fail && *fail) {
        long long code = 0;
        if (!parseCount(fail, &code) || code < 1 || code > 255)
            code = 1;
        std::fprintf(stderr, "vspipe: failing as asked by MORVANTIX_VSPIPE_FAIL (exit code %lld)\n", code);
        return static_cast<int>(code);
    }
    return 0;
}
