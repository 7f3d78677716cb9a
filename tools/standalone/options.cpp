/*
 * Turns the command line into an Options value and holds the help text. parseOptions() walks the
 * arguments once from left to right, taking a following argument where an option needs a value,
 * and readCount() checks the numeric ones. The first mistake ends the parse with one line in
 * *error and no options. Whether files, devices or parameters exist is not checked here; that
 * shows when run() uses them.
 */
#include "options.h"

#include <charconv>
#include <string_view>

namespace standalone {
namespace {

// Accepts a whole decimal number from min to max, both included. "48k" fails because the parser
// stops before the end, "-5" and an empty text because no digits are found, and a number too big
// for 32 bits through the error code. *out changes only on success.
bool readCount(std::string_view text, uint32_t min, uint32_t max, uint32_t* out) {
    uint32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < min || value > max)
        return false;
    *out = value;
    return true;
}

}  // namespace

// An option given twice keeps its last value, except --set, which adds up in the order given.
// --help does not end the parse, so a mistake after it is still reported.
std::optional<Options> parseOptions(int argc, const char* const* argv, std::string* error) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        // Moves i past the value it takes, so the loop does not read it as an option. The next
        // argument is taken whatever it looks like: "--input --verbose" asks for a device called
        // "--verbose".
        auto value = [&](std::string* out) {
            if (i + 1 >= argc) {
                *error = std::string(a) + " needs a value";
                return false;
            }
            *out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--list-devices") {
            o.listDevices = true;
        } else if (a == "--no-connect") {
            o.noConnect = true;
        } else if (a == "--verbose") {
            o.verbose = true;
        } else if (a == "--plugin") {
            if (!value(&o.plugin)) return std::nullopt;
        } else if (a == "--api") {
            if (!value(&o.api)) return std::nullopt;
            // The same three names as kApiOrder in audio_stream.cpp; a new API has to be added in
            // both places.
            if (o.api != "jack" && o.api != "pulse" && o.api != "alsa") {
                *error = "unknown audio API \"" + o.api + "\" (jack, pulse or alsa)";
                return std::nullopt;
            }
        } else if (a == "--input") {
            if (!value(&o.input)) return std::nullopt;
        } else if (a == "--output") {
            if (!value(&o.output)) return std::nullopt;
        } else if (a == "--rate") {
            if (!value(&v)) return std::nullopt;
            // The lower limit also keeps a given rate from being 0, which run() and AudioStream
            // read as no rate asked for.
            if (!readCount(v, 8000, 768000, &o.rate)) {
                *error = "bad sample rate \"" + v + "\" (8000 to 768000)";
                return std::nullopt;
            }
        } else if (a == "--block") {
            if (!value(&v)) return std::nullopt;
            if (!readCount(v, 16, 8192, &o.block)) {
                *error = "bad block size \"" + v + "\" (16 to 8192 frames)";
                return std::nullopt;
            }
        } else if (a == "--play") {
            if (!value(&o.play)) return std::nullopt;
        } else if (a == "--state") {
            if (!value(&o.state)) return std::nullopt;
        } else if (a == "--preset") {
            if (!value(&v)) return std::nullopt;
            o.preset = v;
        } else if (a == "--set") {
            if (!value(&v)) return std::nullopt;
            // Splits at the first "=", so a value may contain more of them: "name=a=b" gives the
            // key "name" and the value "a=b". "name=" passes with an empty value, while "=3" is
            // refused for want of a key.
            const size_t eq = v.find('=');
            if (eq == std::string::npos || eq == 0) {
                *error = "--set wants KEY=VALUE, not \"" + v + "\"";
                return std::nullopt;
            }
            o.sets.emplace_back(v.substr(0, eq), v.substr(eq + 1));
        } else {
            *error = "unknown option \"" + std::string(a) + "\" (see --help)";
            return std::nullopt;
        }
    }
    return o;
}

// Written by hand and not derived from parseOptions(), so a new option or a changed default needs
// its line here as well.
std::string usage() {
    return "usage: dorv-standalone [OPTIONS]\n"
           "       dorv-standalone --version\n"
           "Runs a CLAP plug-in on live audio with its editor in a window of its own.\n"
           "  --plugin PATH      the plug-in (default: the first dorv.clap in CLAP_PATH,\n"
           "                     ~/.clap or /usr/lib/clap)\n"
           "  --verbose          says which plug-in file it loaded\n"
           "  --api API          jack, pulse or alsa (default: JACK when a server runs,\n"
           "                     else PulseAudio, else ALSA)\n"
           "  --input DEVICE     input device, by number or name (see --list-devices)\n"
           "  --output DEVICE    output device, by number or name\n"
           "  --rate HZ          sample rate (default: the output device's own)\n"
           "  --block FRAMES     frames per audio callback (default 256; JACK uses its own)\n"
           "  --list-devices     lists the devices of each audio API and exits\n"
           "  --no-connect       with JACK, leaves the ports unconnected\n"
           "  --play FILE        loops a WAV, AIFF or FLAC file into the plug-in instead of\n"
           "                     the input; it must be at the device's rate\n"
           "  --state FILE       the state file read at start and written at exit (default\n"
           "                     $XDG_CONFIG_HOME/Tolvo/dorv-standalone.state)\n"
           "  --preset NAME      loads a preset after the state file\n"
           "  --set KEY=VALUE    sets a parameter after that (key: the name in lower case,\n"
           "                     underscores for spaces; value: as typed in the editor)\n"
           "Close the window or press Ctrl+C to quit; the setting is saved then.\n";
}

}  // namespace standalone
