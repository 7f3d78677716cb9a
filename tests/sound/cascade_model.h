// An independent evaluation of Dorv's filter chain, straight from its design
// formulas, in plain double precision and direct form: what the effect must
// sound like with Hits Only off, Mix 100 and Delta off.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace dorvtest {

struct Section {
    double a1, a2;
};

inline std::vector<Section> modelCascade(double amount, double frequency, double pinchPercent,
                                         bool up, double rate) {
    const double p = std::clamp(pinchPercent / 100.0, 0.0, 1.0);
    static const double kNodes[2][5] = {{0.215, 0.505, 0.97, 1.69, 2.76},
                                        {0.77, 1.0, 1.4, 2.04, 3.02}};
    const double* node = kNodes[up ? 1 : 0];
    const int k = std::min(3, int(4.0 * p));
    const double periods = node[k] + (node[k + 1] - node[k]) * (4.0 * p - k);
    const long n = std::min(std::lround(std::clamp(amount, 0.0, 100.0) / 100.0 * 64.0),
                            long(std::trunc(frequency / periods)));

    const double span = 4.0 * std::pow(0.125, p);
    const double q = 2.0 * std::pow(4.0, p);
    const double offset = 0.35 * std::pow(4.0, -p);
    const double sign = up ? -1.0 : 1.0;
    const double top = 0.45 * rate;
    const double anchor = std::max(std::min(frequency, top), 10.0);
    const double t = (sign - 3.0 / span) * std::log(2.0);
    std::vector<Section> sections;
    for (long i = 0; i < n; ++i) {
        // Positions spaced so that e^(t x) grows in equal steps.
        const double x =
            std::abs(t) < 1e-9
                ? span * double(i) / double(n)
                : std::log(1.0 + (std::exp(t * span) - 1.0) * double(i) / double(n)) / t;
        const double centre =
            std::max(std::min(anchor * std::pow(2.0, (x - offset) * sign), top), 10.0);
        const double w = 2.0 * M_PI * centre / rate;
        const double alpha = std::sin(w) / (2.0 * q);
        sections.push_back({-2.0 * std::cos(w) / (1.0 + alpha), (1.0 - alpha) / (1.0 + alpha)});
    }
    return sections;
}

// y[n] = a2 x[n] + a1 x[n-1] + x[n-2] - a1 y[n-1] - a2 y[n-2], section by section.
inline std::vector<double> runCascade(const std::vector<Section>& sections,
                                      const std::vector<float>& input) {
    std::vector<double> signal(input.begin(), input.end());
    for (const Section& s : sections) {
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (double& v : signal) {
            const double y = s.a2 * v + s.a1 * x1 + x2 - s.a1 * y1 - s.a2 * y2;
            x2 = x1;
            x1 = v;
            y2 = y1;
            y1 = y;
            v = y;
        }
    }
    return signal;
}

}  // namespace dorvtest
