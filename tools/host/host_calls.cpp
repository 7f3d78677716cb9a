/*
 * Empties a call record in place, counters first and then lists, without locking; Host::clearCalls
 * holds the lock around it.
 */
#include "host/host_calls.h"

namespace kithost {

void HostCalls::reset() {
    // The atomics make HostCalls non-assignable, so each field is reset by name and a new one must
    // be added here.
    for (auto* counter : {&requestRestart, &requestProcess, &requestCallback, &requestFlush,
                          &latencyChanged, &resizeHintsChanged, &requestShow, &requestHide,
                          &markDirty, &menuCanPopup, &tailChanged}) {
        counter->store(0);
    }
    extensionQueries.clear();
    rescanFlags.clear();
    clears.clear();
    timers.clear();
    unregisteredTimers.clear();
    resizeRequests.clear();
    closed.clear();
    logs.clear();
    menuPopulates.clear();
    menuItemsAdded.clear();
    menuPerforms.clear();
    menuPopups.clear();
    presetLoads.clear();
    threadViolations.clear();
}

}  // namespace kithost
