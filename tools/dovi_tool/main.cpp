// dovi_tool stand-in: extracts the Dolby Vision RPU units of an HEVC stream.
//
//   dovi_tool extract-rpu - -o PATH     (also: -i -, --input -, --rpu-out PATH)
//
// Reads an HEVC Annex B stream from standard input and writes every Dolby
// Vision RPU NAL unit (NAL unit type 62, UNSPEC62, whose payload starts with
// the RPU prefix 0x19; also when carried inside a type-63 enhancement-layer
// unit) to PATH, each preceded by the start code 00 00 00 01, the layout of
// the real tool's RPU file. The units are copied as they are (header and
// payload with its emulation-prevention bytes); their contents are not
// parsed or converted. PATH appears only when the whole input has been read
// and at least one RPU was found; with none the tool fails with a message.
// Any other command line is refused.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kRpuNalType = 62;
constexpr int kEnhancementLayerNalType = 63;
constexpr unsigned char kRpuPrefix = 0x19;

int nalType(unsigned char firstHeaderByte) { return (firstHeaderByte >> 1) & 0x3F; }

// Splits an Annex B byte stream into NAL units as it arrives and hands each
// RPU unit, with its start code, to the sink.
class RpuCollector
{
public:
    using Sink = std::function<bool(const unsigned char *, size_t)>;
    explicit RpuCollector(Sink sink)
        : m_sink(std::move(sink))
    { }

    void feed(const unsigned char *data, size_t size)
    {
        for (size_t i = 0; i < size; ++i) {
            const unsigned char b = data[i];
            if (b == 0x01 && m_zeros >= 2) {
                finishUnit();
                m_inUnit = true;
                m_zeros = 0;
                continue;
            }
            m_zeros = b == 0 ? m_zeros + 1 : 0;
            if (!m_inUnit)
                continue;
            if (m_unit.size() < 3 || m_keep)
                m_unit.push_back(b);
            if (m_unit.size() == 3 && !m_keep)
                m_keep = wanted();
        }
    }

    void finish() { finishUnit(); }
    bool failed() const { return m_failed; }
    size_t count() const { return m_count; }
    size_t skipped() const { return m_skipped; }

private:
    // Decided once the first three bytes of a unit are known.
    bool wanted()
    {
        const int type = nalType(m_unit[0]);
        if (type == kRpuNalType)
            return true;
        return type == kEnhancementLayerNalType && nalType(m_unit[2]) == kRpuNalType;
    }

    void finishUnit()
    {
        if (m_inUnit && m_keep) {
            // Trailing zero bytes belong to the next start code.
            while (!m_unit.empty() && m_unit.back() == 0)
                m_unit.pop_back();
            size_t start = 0;
            if (nalType(m_unit[0]) == kEnhancementLayerNalType)
                start = 2; // the RPU unit inside the enhancement-layer wrapper
            if (m_unit.size() >= start + 3 && m_unit[start + 2] == kRpuPrefix) {
                static const unsigned char startCode[] = {0, 0, 0, 1};
                if (!m_failed)
                    m_failed = !m_sink(startCode, sizeof startCode)
                               || !m_sink(m_unit.data() + start, m_unit.size() - start);
                ++m_count;
            } else {
                ++m_skipped;
            }
        }
        m_unit.clear();
        m_keep = false;
        m_inUnit = false;
    }

    Sink m_sink;
    std::vector<unsigned char> m_unit;
    size_t m_zeros = 0;
    size_t m_count = 0;
    size_t m_skipped = 0;
    bool m_inUnit = false;
    bool m_keep = false;
    bool m_failed = false;
};

void usage(FILE *to)
{
    std::fprintf(to,
                 "Usage: dovi_tool extract-rpu - -o <rpu file>\n"
                 "Reads an HEVC Annex B stream from standard input and writes its Dolby Vision RPU NAL units.\n"
                 "This is the Morvantix stand-in of dovi_tool; it supports only this command.\n");
}

int refuse(const std::string &message)
{
    std::fprintf(stderr, "dovi_tool: %s\n", message.c_str());
    usage(stderr);
    return 2;
}

// The RPU file, written beside its final name and renamed once complete, so
// that the file is whole whenever it exists. Opened with the first RPU.
class RpuFile
{
public:
    explicit RpuFile(std::string path)
        : m_path(std::move(path))
        , m_temp(m_path + ".part")
    { }
    ~RpuFile()
    {
        if (m_file) {
            std::fclose(m_file);
            std::remove(m_temp.c_str());
        }
    }

    bool write(const unsigned char *data, size_t size)
    {
        if (!m_file && !(m_file = std::fopen(m_temp.c_str(), "wb"))) {
            m_error = std::strerror(errno);
            return false;
        }
        if (std::fwrite(data, 1, size, m_file) != size) {
            m_error = std::strerror(errno);
            return false;
        }
        return true;
    }

    bool commit()
    {
        FILE *f = m_file;
        m_file = nullptr;
        if (std::fclose(f) != 0 || std::rename(m_temp.c_str(), m_path.c_str()) != 0) {
            m_error = std::strerror(errno);
            std::remove(m_temp.c_str());
            return false;
        }
        return true;
    }

    const std::string &error() const { return m_error; }

private:
    std::string m_path;
    std::string m_temp;
    std::string m_error;
    FILE *m_file = nullptr;
};

} // namespace

int main(int argc, char **argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && (args[0] == "-h" || args[0] == "--help")) {
        usage(stdout);
        return 0;
    }
    // clang-format off
    if (args.empty() || args[0] != "extract-rpu")
        return refuse(args.empty() ? "no command given" : "the command \"" + args[0]
                                                          + "\" is not supported by this stand-in");
    // clang-format on
    std::string input, output;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string &a = args[i];
        if (a == "-o" || a == "--rpu-out" || a == "-i" || a == "--input") {
            if (i + 1 >= args.size())
                return refuse("the option " + a + " needs a value");
            std::string &slot = (a == "-o" || a == "--rpu-out") ? output : input;
            if (!slot.empty())
                return refuse("the option " + a + " is given twice");
            slot = args[++i];
        } else if (a == "-" && input.empty()) {
            input = a;
        } else {
            return refuse("the argument \"" + a + "\" is not supported by this stand-in");
        }
    }
    if (input != "-")
        return refuse("the input must be \"-\" (an HEVC stream on standard input)");
    if (output.empty())
        return refuse("the RPU file must be given with -o");

    RpuFile file(output);
    RpuCollector collector([&file](const unsigned char *data, size_t size) { return file.write(data, size); });
    unsigned char buffer[1 << 16];
    for (;;) {
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            std::fprintf(stderr, "dovi_tool: reading standard input failed: %s\n", std::strerror(errno));
            return 1;
        }
        if (n == 0)
            break;
        collector.feed(buffer, static_cast<size_t>(n));
    }
    collector.finish();
    if (collector.skipped() > 0)
        std::fprintf(stderr, "dovi_tool: skipped %zu type-62 NAL unit(s) without the RPU prefix 0x19\n",
                     collector.skipped());
    if (collector.count() == 0) {
        std::fprintf(stderr, "dovi_tool: no Dolby Vision RPU (NAL unit type 62) found in the input; "
                             "%s was not written\n",
                     output.c_str());
        return 1;
    }
    if (collector.failed() || !file.commit()) {
        std::fprintf(stderr, "dovi_tool: cannot write %s: %s\n", output.c_str(), file.error().c_str());
        return 1;
    }
    std::fprintf(stderr, "dovi_tool: wrote %zu RPU unit(s) to %s\n", collector.count(), output.c_str());
    return 0;
}
