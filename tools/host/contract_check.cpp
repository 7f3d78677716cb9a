/*
 * Compares what a plug-in says about its parameters with what the host has been told. The
 * constructor fills seen_ from the plug-in, observe() and hostSet() keep it up to date, and each
 * rescan either replaces it or is checked against it. Gestures are followed in observe() alone.
 * lock_ guards all of these records, as events may arrive on the audio thread while the main
 * thread rescans or reads results.
 */
#include "host/contract_check.h"

#include <clap/events.h>
#include <clap/ext/params.h>

#include <cmath>
#include <limits>
#include <string>

namespace kithost {
namespace {

// Formats a value with the plug-in's text when it has one: 0.5 may read 0.500000 ("50 %").
std::string describeValue(const Instance& instance, clap_id id, double value) {
    const auto text = instance.valueToText(id, value);
    return std::to_string(value) + (text ? " (\"" + *text + "\")" : "");
}

}  // namespace

ContractCheck::ContractCheck(Instance& instance) : instance_(instance) {
    for (uint32_t i = 0; i < instance_.paramCount(); ++i) {
        const auto info = instance_.paramInfo(i);
        if (!info) continue;
        if (const auto v = instance_.paramValue(info->id)) seen_[info->id] = *v;
    }
    // Installed once seen_ is filled. The callback holds a bare this pointer, so the destructor
    // has to take it out again.
    instance_.host().setRescanObserver([this](uint32_t flags) { onRescan(flags); });
}

ContractCheck::~ContractCheck() {
    instance_.host().setRescanObserver({});
}

void ContractCheck::observe(const OutputEventList& events) {
    std::lock_guard guard(lock_);
    for (uint32_t i = 0; i < events.size(); ++i) {
        const clap_event_header* e = events.get(i);
        // Type numbers have a meaning only within their own event space.
        if (e->space_id != CLAP_CORE_EVENT_SPACE_ID) continue;
        if (e->type == CLAP_EVENT_PARAM_VALUE) {
            const auto* p = reinterpret_cast<const clap_event_param_value*>(e);
            seen_[p->param_id] = p->value;
            // Values outside a gesture update seen_ but are not counted.
            if (gestures_.count(p->param_id)) ++carried_[p->param_id];
        } else if (e->type == CLAP_EVENT_PARAM_GESTURE_BEGIN) {
            const auto* g = reinterpret_cast<const clap_event_param_gesture*>(e);
            // A second begin is noted as a breach and also restarts the count at 0.
            if (!gestures_.insert(g->param_id).second)
                breaches_.push_back("gesture begun twice on parameter " +
                                    std::to_string(g->param_id));
            carried_[g->param_id] = 0;
        } else if (e->type == CLAP_EVENT_PARAM_GESTURE_END) {
            const auto* g = reinterpret_cast<const clap_event_param_gesture*>(e);
            if (gestures_.erase(g->param_id) == 0)
                breaches_.push_back("gesture ended without a beginning on parameter " +
                                    std::to_string(g->param_id));
            else
                completed_[g->param_id].push_back(carried_[g->param_id]);
        }
    }
}

void ContractCheck::hostSet(clap_id id, double value) {
    std::lock_guard guard(lock_);
    seen_[id] = value;
}

void ContractCheck::onRescan(uint32_t flags) {
    std::vector<std::string> found;
    if ((flags & CLAP_PARAM_RESCAN_ALL) && instance_.isActive())
        found.push_back("rescan(CLAP_PARAM_RESCAN_ALL) while active");
    // Read before the lock is taken, so observe() need not wait for these calls into the plug-in.
    std::map<clap_id, double> now;
    for (uint32_t i = 0; i < instance_.paramCount(); ++i) {
        const auto info = instance_.paramInfo(i);
        if (!info) continue;
        if (const auto v = instance_.paramValue(info->id)) now[info->id] = *v;
    }
    std::lock_guard guard(lock_);
    if (flags & (CLAP_PARAM_RESCAN_VALUES | CLAP_PARAM_RESCAN_ALL)) {
        // The whole map is replaced, so parameters that no longer exist are dropped.
        seen_ = now;
    } else {
        for (const auto& [id, value] : now) {
            const auto it = seen_.find(id);
            // NaN equals nothing, so a parameter the host has never seen is reported as well.
            const double known =
                it == seen_.end() ? std::numeric_limits<double>::quiet_NaN() : it->second;
            if (known == value) continue;
            // seen_ is left as it was, so the same difference is reported again on the next such
            // rescan.
            found.push_back("rescan(" + std::to_string(flags) +
                            ") without CLAP_PARAM_RESCAN_VALUES while parameter " +
                            std::to_string(id) + " is " + describeValue(instance_, id, value) +
                            " and the host has seen " + describeValue(instance_, id, known));
        }
    }
    breaches_.insert(breaches_.end(), found.begin(), found.end());
}

std::vector<std::string> ContractCheck::breaches() const {
    std::vector<std::string> all;
    {
        std::lock_guard guard(lock_);
        all = breaches_;
    }
    const HostCalls& calls = instance_.host().calls();
    all.insert(all.end(), calls.threadViolations.begin(), calls.threadViolations.end());
    return all;
}

std::vector<clap_id> ContractCheck::openGestures() const {
    std::lock_guard guard(lock_);
    return {gestures_.begin(), gestures_.end()};
}

std::vector<int> ContractCheck::gestures(clap_id id) const {
    std::lock_guard guard(lock_);
    const auto it = completed_.find(id);
    return it == completed_.end() ? std::vector<int>{} : it->second;
}

double ContractCheck::seen(clap_id id) const {
    std::lock_guard guard(lock_);
    const auto it = seen_.find(id);
    return it == seen_.end() ? std::numeric_limits<double>::quiet_NaN() : it->second;
}

}  // namespace kithost
