// Command-line parsing for dorv-view. Each option takes its value as the next
// argument; a value is taken only whole and within its range.
#include "options.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace viewer {
namespace {

// `text` as a Number when all of it reads as one.
template <typename Number>
std::optional<Number> numberIn(std::string_view text) {
    // Stays 0 when from_chars fails, but that 0 never gets out because the test below returns
    // nothing first.
    Number n{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    // Both tests are needed: ec catches empty text, text with no number at its start and a value
    // too large for Number, while the end pointer catches leftovers, as in "30x", where from_chars
    // stops after 30 without an error. A leading space or plus sign is refused too.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return n;
}

// Splits at the first 'x', so "800x600" gives 800 and 600, while "800x600x2" leaves "600x2" for
// the height, which numberIn refuses. Both numbers are checked before either is stored, so a false
// return leaves the options as they were.
bool readSize(std::string_view text, Options* options) {
    const size_t x = text.find('x');
    if (x == std::string_view::npos) return false;
    const std::optional<uint32_t> width = numberIn<uint32_t>(text.substr(0, x));
    const std::optional<uint32_t> height = numberIn<uint32_t>(text.substr(x + 1));
    // 0 is refused because a width or height of 0 in Options stands for the editor's own size.
    if (!width || !height || *width < 1 || *width > kMaxSize || *height < 1 || *height > kMaxSize)
        return false;
    options->width = *width;
    options->height = *height;
    return true;
}

bool readSeconds(std::string_view text, Options* options) {
    const std::optional<double> seconds = numberIn<double>(text);
    // from_chars reads "inf" and "nan" as doubles, hence the isfinite test. 0 is refused since
    // Options uses it for no time limit.
    if (!seconds || !std::isfinite(*seconds) || *seconds <= 0) return false;
    options->seconds = *seconds;
    return true;
}

bool readFrames(std::string_view text, Options* options) {
    const std::optional<int> frames = numberIn<int>(text);
    if (!frames || *frames < 1 || *frames > kMaxFrames) return false;
    options->frames = *frames;
    return true;
}

std::string quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

}  // namespace

// Works through the arguments from left to right and stops at the first mistake. An option given
// twice keeps its last value, and *error is written only when nothing is returned.
std::optional<Options> parseOptions(int argc, const char* const* argv, std::string* error) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view name = argv[i];
        // Returns at once, so mistakes further along the line go unreported, while one before this
        // point has already ended the parsing.
        if (name == "-h" || name == "--help") {
            options.help = true;
            return options;
        }
        if (name == "--version") {
            options.version = true;
            return options;
        }
        if (name == "-v" || name == "--verbose") {
            options.verbose = true;
            continue;
        }
        // An empty argument ends here as well; a lone "-" passes and is reported below as an
        // unknown option.
        if (!name.starts_with("-")) {
            *error = "unexpected argument " + quoted(name) + " (see --help)";
            return std::nullopt;
        }
        // The name is checked before its value is looked for, so an unknown option at the end of
        // the line is called unknown, not short of a value. The chain of branches below relies on
        // this list: its last branch takes whatever name is left to be --frames, so a new option
        // needs an entry here and a branch there.
        if (name != "--plugin" && name != "--id" && name != "--preset" && name != "--play" &&
            name != "--size" && name != "--shot" && name != "--frames" && name != "--seconds") {
            *error = "unknown option " + std::string(name) + " (see --help)";
            return std::nullopt;
        }
        if (i + 1 >= argc) {
            *error = std::string(name) + " needs a value (see --help)";
            return std::nullopt;
        }
        // The next argument is the value whatever it looks like: "--seconds -5" reaches
        // readSeconds and is reported as a bad time, not as an unknown option.
        const std::string_view value = argv[++i];

        if (name == "--plugin") {
            options.plugin = value;
        } else if (name == "--id") {
            options.id = value;
        } else if (name == "--preset") {
            options.preset = value;
        } else if (name == "--play") {
            options.play = value;
        } else if (name == "--shot") {
            // An empty value is stored like an absent option, and the main program then takes no
            // shot.
            options.shot = value;
        } else if (name == "--size") {
            if (!readSize(value, &options)) {
                *error = "bad size " + quoted(value) + ": give WIDTHxHEIGHT, each 1 to " +
                         std::to_string(kMaxSize) + " pixels";
                return std::nullopt;
            }
        } else if (name == "--seconds") {
            if (!readSeconds(value, &options)) {
                *error = "bad time " + quoted(value) + ": give a number of seconds above 0";
                return std::nullopt;
            }
        } else if (!readFrames(value, &options)) {  // --frames
            *error = "bad frame count " + quoted(value) + ": give a whole number from 1 to " +
                     std::to_string(kMaxFrames);
            return std::nullopt;
        }
    }
    // Options are not checked against each other: --frames without --shot is accepted and has no
    // effect.
    return options;
}

// The two limits come from the constants that the parser checks, but the default id and the
// default of 30 frames are written out here and have to be kept in step with Options.
std::string usage() {
    return "Usage: dorv-view [OPTIONS]\n"
           "\n"
           "Opens a CLAP plug-in's editor in an X11 window of its own, ticks its timers\n"
           "every 16 ms and runs the plug-in on silence, or on a sound file in a loop.\n"
           "\n"
           "Options:\n"
           "  --plugin PATH      the .clap file to load (default: the first dorv.clap in the\n"
           "                     folders of CLAP_PATH, then ~/.clap, then /usr/lib/clap)\n"
           "  --id ID            the plug-in in that file (default io.tvq.dorv)\n"
           "  --preset NAME      load the plug-in's preset NAME first\n"
           "  --play FILE        play FILE (WAV, AIFF or FLAC, mono or stereo) in a loop\n"
           "  --size WxH         ask for an editor size, each 1 to " +
           std::to_string(kMaxSize) +
           " pixels (the editor\n"
           "                     raises a size below its smallest)\n"
           "  --seconds S        close the window after S seconds (above 0)\n"
           "  --shot FILE.png    draw N frames, the audio advancing 1/60 s a frame, keep the\n"
           "                     last one as FILE.png and exit\n"
           "  --frames N         the frames --shot draws (default 30, at most " +
           std::to_string(kMaxFrames) +
           ")\n"
           "  -v, --verbose      say which plug-in file was loaded\n"
           "  --version          show the version\n"
           "  -h, --help         show this text\n"
           "\n"
           "The frames of --shot go to a folder under TMPDIR (default /tmp), removed\n"
           "however the program ends. A mistake in the options prints one line and exits\n"
           "with status 2; any other error prints one line and exits with status 1.\n";
}

}  // namespace viewer
