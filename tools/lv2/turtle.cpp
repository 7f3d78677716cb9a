/*
 * Builds the three Turtle documents as strings; nothing here touches the disk. Each one starts
 * with the same prefixes and then appends statements taken from the PluginModel. The documents
 * refer to each other by URI, so the plug-in, UI and preset URIs come from the same helpers or
 * fields wherever they appear. Port numbers come from the model's PortLayout, and the port helpers
 * leave their list open for the latency port to close.
 */
#include "turtle.h"

#include "lv2_port_layout.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace lv2ttl {
namespace {

// A prefix used in any of the three documents has to be declared here, or that document no longer
// parses.
constexpr const char* kPrefixes =
    "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
    "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
    "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix opts: <http://lv2plug.in/ns/ext/options#> .\n"
    "@prefix pprops: <http://lv2plug.in/ns/ext/port-props#> .\n"
    "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
    "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
    "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
    "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
    "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n"
    "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
    "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n\n";

// Nothing is escaped, so the text must already be a valid IRI. A bare file name becomes a relative
// one, resolved against the document that holds it.
std::string iri(const std::string& uri) {
    return "<" + uri + ">";
}

// Makes a one-line Turtle string, which may not hold a bare quote, backslash or line break. A name
// such as 5" Tape becomes "5\" Tape"; UTF-8 bytes pass through unchanged.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out + "\"";
}

// A Turtle decimal (or double) that reads back as the same double.
std::string number(double v) {
    char text[40];
    // Seventeen significant digits are enough to restore any finite double, at the price of longer
    // text: 0.1 is written as 0.10000000000000001.
    std::snprintf(text, sizeof text, "%.17g", v);
    std::string s = text;
    // A whole number such as 120 prints without a point and would be read as an integer, so it
    // becomes 120.0. 1e+20 already counts as a double and stays as it is.
    if (s.find_first_of(".e") == std::string::npos) s += ".0";
    return s;
}

// The LV2 class of the first CLAP feature in this table the plug-in has.
std::string pluginClasses(const PluginModel& m) {
    struct Class {
        const char* feature;
        const char* lv2;
    };
    static const Class kClasses[] = {
        {"filter", "lv2:FilterPlugin"},         {"equalizer", "lv2:EQPlugin"},
        {"delay", "lv2:DelayPlugin"},           {"reverb", "lv2:ReverbPlugin"},
        {"distortion", "lv2:DistortionPlugin"}, {"compressor", "lv2:CompressorPlugin"},
    };
    // The table is the outer loop, so its order decides and not the plug-in's: features "delay",
    // "filter" give lv2:FilterPlugin.
    for (const Class& c : kClasses)
        for (const std::string& f : m.features)
            if (f == c.feature) return c.lv2;
    return "lv2:Plugin";
}

// Two channels become "l" and "r"; any other count is numbered from 1, so a mono port gets "1".
std::string channelSuffix(uint32_t channel, uint32_t channels) {
    if (channels == 2) return channel == 0 ? "l" : "r";
    return std::to_string(channel + 1);
}

// Appends one port per channel, numbered upwards from first. A stereo input named "Main" with
// first 0 gives in_l at index 0, shown as "Main L", and in_r at index 1, shown as "Main R". Each
// block ends in a comma, so another port has to follow.
void audioPorts(std::string& out, uint32_t first, uint32_t channels, bool input,
                const std::string& name) {
    for (uint32_t c = 0; c < channels; ++c) {
        const std::string suffix = channelSuffix(c, channels);
        std::string label = suffix;
        for (char& ch : label) ch = char(std::toupper(static_cast<unsigned char>(ch)));
        out += "    [\n        a lv2:AudioPort, ";
        out += input ? "lv2:InputPort" : "lv2:OutputPort";
        out += " ;\n        lv2:index " + std::to_string(first + c) + " ;\n";
        out +=
            "        lv2:symbol " + quoted(std::string(input ? "in_" : "out_") + suffix) + " ;\n";
        out += "        lv2:name " + quoted(name + " " + label) + "\n    ] ,\n";
    }
}

void controlPort(std::string& out, uint32_t index, const Control& c) {
    out += "    [\n        a lv2:ControlPort, lv2:InputPort ;\n";
    out += "        lv2:index " + std::to_string(index) + " ;\n";
    out += "        lv2:symbol " + quoted(c.symbol) + " ;\n";
    out += "        lv2:name " + quoted(c.name) + " ;\n";
    out += "        lv2:default " + number(c.defaultValue) + " ;\n";
    out += "        lv2:minimum " + number(c.min) + " ;\n";
    // No semicolon here: each optional statement below brings its own in front, so the block stays
    // well formed whichever of them are present.
    out += "        lv2:maximum " + number(c.max);
    std::string properties;
    // Collects the properties into one comma-separated list, since they share a single
    // lv2:portProperty statement. An automatable plain number has none, and the statement is then
    // left out.
    const auto property = [&](const char* p) {
        properties += properties.empty() ? "" : ", ";
        properties += p;
    };
    if (c.kind == ControlKind::Toggle) property("lv2:toggled");
    if (c.kind == ControlKind::Enumeration) {
        property("lv2:integer");
        property("lv2:enumeration");
    }
    if (c.logarithmic) property("pprops:logarithmic");
    if (!c.automatable) property("pprops:notAutomatic");
    if (!properties.empty()) out += " ;\n        lv2:portProperty " + properties;
    if (c.unit) out += std::string(" ;\n        units:unit units:") + c.unit;
    // The first point opens the statement and the others join it with commas. Labels are quoted
    // because they are the plug-in's own text.
    for (size_t i = 0; i < c.scalePoints.size(); ++i) {
        out += i == 0 ? " ;\n        lv2:scalePoint " : " , ";
        out += "[ rdfs:label " + quoted(c.scalePoints[i].label) + " ; rdf:value " +
               number(c.scalePoints[i].value) + " ]";
    }
    out += "\n    ] ,\n";
}

// Used by both the manifest and the plug-in document; if the two differed, the UI found in the
// manifest would have no description.
std::string uiUri(const PluginModel& m) {
    return m.uri + kit::lv2::kUiSuffix;
}

// A preset's URI: the plug-in's, then "#preset-" and the name in lower case
// with a dash for every run of other characters.
std::string presetUri(const PluginModel& m, const std::string& name) {
    // "Pew Pew" gives "pew-pew" and "A/B  Test!" gives "a-b-test". Leading separators are never
    // added and a trailing dash is removed. Names need to differ in more than case and punctuation
    // to get URIs of their own.
    std::string slug;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u))
            slug += char(std::tolower(u));
        else if (!slug.empty() && slug.back() != '-')
            slug += '-';
    }
    while (!slug.empty() && slug.back() == '-') slug.pop_back();
    return m.uri + "#preset-" + slug;
}

}  // namespace

// Writes the index a host reads first: just enough to discover the plug-in, its UI and each
// preset, with rdfs:seeAlso naming the document that holds the rest.
std::string manifestTtl(const PluginModel& m, const std::string& name) {
    const std::string binary = iri(name + ".so"), seeAlso = iri(name + ".ttl");
    std::string out = kPrefixes;
    out += iri(m.uri) + "\n    a lv2:Plugin ;\n    lv2:binary " + binary + " ;\n    rdfs:seeAlso " +
           seeAlso + " .\n\n";
    out += iri(uiUri(m)) + "\n    a ui:X11UI ;\n    ui:binary " + binary + " ;\n    rdfs:seeAlso " +
           seeAlso + " .\n";
    // A host learns of presets from these entries, so each needs the same URI that presetsTtl
    // writes.
    for (const Preset& p : m.presets) {
        out += "\n";
        out += iri(presetUri(m, p.name)) + "\n    a pset:Preset ;\n    lv2:appliesTo " +
               iri(m.uri) + " ;\n    rdfs:seeAlso <presets.ttl> .\n";
    }
    return out;
}

std::string pluginTtl(const PluginModel& m, const std::string& name) {
    const kit::lv2::PortLayout& layout = m.layout;
    std::string out = kPrefixes;
    out += iri(m.uri) + "\n    a " + pluginClasses(m) + ", doap:Project ;\n";
    out += "    doap:name " + quoted(m.name) + " ;\n";
    out += "    doap:maintainer [ foaf:name " + quoted(m.vendor) + " ] ;\n";
    out += "    rdfs:comment " + quoted(m.description) + " ;\n";
    // A host that does not offer a required feature must not load the plug-in; the optional ones
    // below carry no such condition.
    out += "    lv2:requiredFeature urid:map ;\n";
    out += "    lv2:optionalFeature lv2:hardRTCapable, opts:options ;\n";
    out += "    lv2:extensionData state:interface ;\n";
    out += "    ui:ui " + iri(uiUri(m)) + " ;\n";
    out += "    lv2:port\n";
    // Ports are written in index order: inputs from 0, outputs, one control per parameter, then
    // latency. The indices come from the layout and not from counting here, so a change of order
    // belongs in PortLayout.
    audioPorts(out, 0, layout.inputs, true, m.inputName);
    audioPorts(out, layout.firstOutput(), layout.outputs, false, m.outputName);
    for (uint32_t i = 0; i < layout.params; ++i)
        controlPort(out, layout.firstControl() + i, m.controls[i]);
    // Written whatever the plug-in's channels and parameters are. It ends the port list with a
    // full stop, which the trailing commas of the ports before it depend on.
    out += "    [\n        a lv2:ControlPort, lv2:OutputPort ;\n";
    out += "        lv2:index " + std::to_string(layout.latency()) + " ;\n";
    out += "        lv2:symbol \"latency\" ;\n        lv2:name \"Latency\" ;\n";
    out += "        lv2:designation lv2:latency ;\n";
    out += "        lv2:portProperty lv2:integer, pprops:notOnGUI ;\n";
    out += "        units:unit units:frame ;\n";
    out += "        lv2:minimum 0 ;\n        lv2:maximum 192000\n    ] .\n\n";

    out += iri(uiUri(m)) + "\n    a ui:X11UI ;\n    ui:binary " + iri(name + ".so") + " ;\n";
    // instance-access is spelled out in full because kPrefixes declares no prefix for it.
    out +=
        "    lv2:optionalFeature ui:parent, ui:resize, ui:touch, ui:idleInterface, "
        "<http://lv2plug.in/ns/ext/instance-access> ;\n";
    out += "    lv2:extensionData ui:idleInterface, ui:resize .\n";
    return out;
}

std::string presetsTtl(const PluginModel& m) {
    std::string out = kPrefixes;
    for (const Preset& p : m.presets) {
        out += iri(presetUri(m, p.name)) + "\n    a pset:Preset ;\n    lv2:appliesTo " +
               iri(m.uri) + " ;\n    rdfs:label " + quoted(p.name) + " ;\n    lv2:port ";
        // Values pair with controls by index, so a preset may not hold more values than the model
        // has controls. The symbols must match those in pluginTtl, as a host finds the port to set
        // by symbol.
        for (size_t i = 0; i < p.values.size(); ++i) {
            out += i == 0 ? "" : " , ";
            out += "[\n        lv2:symbol " + quoted(m.controls[i].symbol) +
                   " ;\n        pset:value " + number(p.values[i]) + "\n    ]";
        }
        out += " .\n\n";
    }
    return out;
}

}  // namespace lv2ttl
