// Command-line parsing for dorv-render. Options take their value as the next
// argument or after '=' (--block=256); "--" ends the options.
#include "options.h"

#include <charconv>
#include <string_view>

namespace render {
namespace {

// Accepts only plain decimal digits that fill the whole text. "256" gives 256; "256x" stops early
// at the x, "+256" and the empty text do not parse, a number past 32 bits sets ec, and 0 and
// 1048577 fall outside 1 to kMaxBlock (1048576). All of these return nothing, and the caller words
// the message.
std::optional<uint32_t> blockSize(std::string_view text) {
    uint32_t n = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || end != text.data() + text.size() || n == 0 || n > kMaxBlock)
        return std::nullopt;
    return n;
}

}  // namespace

// Makes one pass from left to right, so files and options may be mixed. A repeated --plugin,
// --preset, --state or --block overwrites the earlier value, while --set adds to the list. *error
// is written only just before a return of nothing.
std::optional<Options> parseOptions(int argc, const char* const* argv, std::string* error) {
    Options options;
    std::vector<std::string> files;
    bool optionsEnded = false;

    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // The length test comes before arg[0], so an empty argument is never indexed. It also
        // makes a lone "-" a file name. After "--", even "-x.wav" is a file.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            files.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // Returns at once, before the files are counted, so `input` and `output` can be empty: the
        // caller has to look at `help` and `version` first. Mistakes further along the line go
        // unreported.
        if (arg == "-h" || arg == "--help") {
            options.help = true;
            return options;
        }
        if (arg == "--version") {
            options.version = true;
            return options;
        }
        if (arg == "-v" || arg == "--verbose") {
            options.verbose = true;
            continue;
        }

        std::string_view name = arg;
        std::optional<std::string_view> value;
        // Splits at the first '=' only: "--set=amount=80" gives the name "--set" and the value
        // "amount=80". Short options are not split.
        if (size_t eq = arg.find('='); eq != std::string_view::npos && arg.starts_with("--")) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
        }
        // Checked before a value is fetched, so a mistyped option is reported as unknown and not
        // as lacking a value. The last else below relies on this list to mean --set: a new option
        // that takes a value needs an entry here and a branch there.
        if (name != "--plugin" && name != "--set" && name != "--preset" && name != "--state" &&
            name != "--block") {
            *error = "unknown option " + std::string(name) + " (see --help)";
            return std::nullopt;
        }
        // "--preset=" has a value, the empty one, and does not take the next argument.
        if (!value) {
            if (i + 1 >= argc) {
                *error = std::string(name) + " needs a value (see --help)";
                return std::nullopt;
            }
            // Takes the next argument whatever it looks like, even with a leading '-', and steps
            // over it so that the loop does not read it again.
            value = argv[++i];
        }

        if (name == "--plugin") {
            options.plugin = *value;
        } else if (name == "--preset") {
            options.preset = std::string(*value);
        } else if (name == "--state") {
            options.state = std::string(*value);
        } else if (name == "--block") {
            std::optional<uint32_t> n = blockSize(*value);
            if (!n) {
                *error = "bad block size \"" + std::string(*value) + "\" (1 to " +
                         std::to_string(kMaxBlock) + " frames)";
                return std::nullopt;
            }
            options.block = *n;
        } else {  // --set
            // "amount=80" becomes the pair "amount" and "80"; a further '=' stays in the value. An
            // empty key is refused here, an empty value is passed on.
            size_t eq = value->find('=');
            if (eq == std::string_view::npos || eq == 0) {
                *error = "--set takes KEY=VALUE, not \"" + std::string(*value) + "\"";
                return std::nullopt;
            }
            options.sets.emplace_back(value->substr(0, eq), value->substr(eq + 1));
        }
    }

    if (files.size() != 2) {
        *error = files.size() < 2 ? "needs an input and an output file (see --help)"
                                  : "too many files: give one input and one output";
        return std::nullopt;
    }
    options.input = files[0];
    options.output = files[1];
    return options;
}

// The names and limits from options.h are joined in at run time, but the default of 512 is typed
// into the text and has to follow Options::block.
std::string usage() {
    return "Usage: dorv-render [OPTIONS] INPUT OUTPUT\n"
           "\n"
           "Renders an audio file through a CLAP plug-in, offline, at the file's sample rate.\n"
           "INPUT may be a WAV, AIFF or FLAC file (anything libsndfile reads); OUTPUT is\n"
           "written in the same format and sample type, with as many frames as INPUT.\n"
           "The plug-in is stereo: a mono INPUT is fed to both of its channels and OUTPUT\n"
           "is written as stereo. OUTPUT may be INPUT: it is replaced only once the render\n"
           "has succeeded, and keeps its permissions; a symlink is followed and stays a\n"
           "symlink. A FIFO or a device is written to in place (a FIFO takes only formats\n"
           "written in one pass, such as FLAC; WAV and AIFF go back to their header).\n"
           "\n"
           "Options:\n"
           "  --plugin PATH      the .clap file to load (default: the first " +
           std::string(kDefaultPlugin) +
           " in the\n"
           "                     folders of CLAP_PATH, then ~/.clap, then /usr/lib/clap)\n"
           "  --state FILE       load FILE through the plug-in's state load first\n"
           "  --preset NAME      then load the plug-in's preset NAME (factory or user)\n"
           "  --set KEY=VALUE    then set a parameter; repeatable. KEY is the parameter's\n"
           "                     name in any case with spaces as underscores (amount,\n"
           "                     hits_only); VALUE is read by the plug-in as if typed into\n"
           "                     its editor (80, 2.5k, 900 Hz, up, on)\n"
           "  --block N          frames per process call (default 512, at most " +
           std::to_string(kMaxBlock) +
           ")\n"
           "  -v, --verbose      say which plug-in file was loaded\n"
           "  --version          show the version\n"
           "  -h, --help         show this text\n"
           "\n"
           "Examples:\n"
           "  dorv-render --preset \"Pew Pew\" drums.wav zapped.wav\n"
           "  dorv-render --set amount=80 --set frequency=2.5k --set hits_only=on in.flac "
           "out.flac\n"
           "\n"
           "A progress bar shows on stderr when it is a terminal. On any error, one line\n"
           "goes to stderr and the exit status is 1.\n";
}

}  // namespace render
