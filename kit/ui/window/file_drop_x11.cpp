// The XDND target of the editor's X window (Pugl has none). Drag messages for
// the window are set aside as Xlib reads them from the connection, so Pugl's
// event loop never sees (and drops) them; pump() then answers them. The
// dragged text/uri-list is fetched at the first position message.
#include "kit/ui/window/file_drop.h"

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xlibint.h>  // wire-to-event hooks; defines min and max
#undef min
#undef max

namespace kit::ui {
namespace {

constexpr long kXdndVersion = 5;

// Follows one drag at a time. An enter message records the source and resets the flags, the first
// position or drop requests the data once, and dataArrived() then sends the reply still owed: a
// status, or the final answer if the drop came in meanwhile. source_ is 0 between drags, which
// makes leftover messages and late data fall through.
class XdndTarget final : public FileDrop {
  public:
    XdndTarget(Display* display, ::Window window, FileDropCallbacks callbacks)
        : display_(display), window_(window), callbacks_(std::move(callbacks)) {
        auto atom = [&](const char* name) { return XInternAtom(display_, name, False); };
        aware_ = atom("XdndAware");
        enter_ = atom("XdndEnter");
        position_ = atom("XdndPosition");
        status_ = atom("XdndStatus");
        leave_ = atom("XdndLeave");
        drop_ = atom("XdndDrop");
        finished_ = atom("XdndFinished");
        selection_ = atom("XdndSelection");
        typeList_ = atom("XdndTypeList");
        actionCopy_ = atom("XdndActionCopy");
        uriList_ = atom("text/uri-list");
        property_ = atom("KIT_XDND_DATA");
        const long version = kXdndVersion;
        // This property announces to drag sources that the window takes drops. Xlib reads format
        // 32 data as an array of long, even where long has 64 bits, so the version must be held in
        // a long.
        XChangeProperty(display_, window_, aware_, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&version), 1);
        XFlush(display_);
    }

    ~XdndTarget() override {
        XDeleteProperty(display_, window_, aware_);
        XFlush(display_);
    }

    void pump() override {
        XEventsQueued(display_, QueuedAfterReading);  // lets the hook see what arrived
        while (!pending_.empty()) {
            // Copied and removed before it is handled: the handlers make Xlib calls that can read
            // more from the connection and append to pending_ through the hook. The loop picks
            // those up too.
            const XEvent event = pending_.front();
            pending_.pop_front();
            if (event.type == SelectionNotify)
                dataArrived(event.xselection);
            else
                message(event.xclient);
        }
    }

    // Called by Xlib with the display locked: no Xlib calls here.
    bool setAside(const XEvent& e) {
        if (!ours(e)) return false;
        pending_.push_back(e);
        return true;
    }

  private:
    bool ours(const XEvent& e) const {
        // Answers for other selections, such as a clipboard paste, are not taken and stay with
        // Pugl.
        if (e.type == SelectionNotify)
            return e.xselection.requestor == window_ && e.xselection.selection == selection_;
        if (e.type != ClientMessage || e.xclient.window != window_) return false;
        const Atom type = e.xclient.message_type;
        return type == enter_ || type == position_ || type == leave_ || type == drop_;
    }

    void message(const XClientMessageEvent& m) {
        const auto source = static_cast<::Window>(m.data.l[0]);
        if (m.message_type == enter_) {
            source_ = source;
            // Decided once per drag; fetch() refuses without asking the source when this is false.
            offersUris_ = offersUriList(m);
            requested_ = fetched_ = dropPending_ = false;
            paths_.clear();
            return;
        }
        // Messages from another source, or after a leave or finish, belong to no current drag.
        if (source != source_) return;
        if (m.message_type == leave_) {
            if (callbacks_.leave) callbacks_.leave();
            source_ = 0;
            paths_.clear();
        } else if (m.message_type == position_) {
            // Kept in x_ and y_ because the drop message has no position; finish() uses the last
            // one.
            toWindow(m.data.l[2], &x_, &y_);
            // With the data here the reply is immediate. Otherwise a true fetch() means that
            // dataArrived() will reply, and only a source without a URI list is refused at once.
            if (fetched_)
                sendStatus(over());
            else if (!fetch(static_cast<Time>(m.data.l[3])))
                sendStatus(false);
        } else if (m.message_type == drop_) {
            if (fetched_) {
                finish();
            } else {
                // Set before the request so that dataArrived() finishes the drop instead of
                // sending a status. If nothing can be fetched, finish() runs with no paths and
                // tells the source it was refused.
                dropPending_ = true;
                if (!fetch(static_cast<Time>(m.data.l[2]))) finish();
            }
        }
    }

    bool offersUriList(const XClientMessageEvent& m) {
        // Bit 0 set means the source has more than three types and lists them in a property;
        // otherwise they are in the message itself, in items 2 to 4.
        if (!(m.data.l[1] & 1)) {
            for (int i = 2; i < 5; ++i)
                if (static_cast<Atom>(m.data.l[i]) == uriList_) return true;
            return false;
        }
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        bool found = false;
        if (XGetWindowProperty(display_, static_cast<::Window>(m.data.l[0]), typeList_, 0, 1024,
                               False, XA_ATOM, &type, &format, &count, &after, &data) == Success &&
            data && format == 32) {
            // Xlib hands out format 32 items as longs, the size of Atom, so they can be read as an
            // array of it.
            const auto* atoms = reinterpret_cast<const Atom*>(data);
            for (unsigned long i = 0; i < count; ++i) found = found || atoms[i] == uriList_;
        }
        if (data) XFree(data);
        return found;
    }

    // True when the data has been asked for, now or earlier in this drag. The call only starts the
    // transfer; the result comes later as a SelectionNotify, so nothing blocks here.
    bool fetch(Time time) {
        if (!offersUris_) return false;
        if (!requested_) {
            XConvertSelection(display_, selection_, uriList_, property_, window_, time);
            XFlush(display_);
            requested_ = true;
        }
        return true;
    }

    void dataArrived(const XSelectionEvent& e) {
        if (!source_ || fetched_) return;
        // Set even if the transfer failed, so that later positions get an immediate refusal from
        // the empty paths_.
        fetched_ = true;
        if (e.property != None) {
            Atom type = None;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            // The length counts 4-byte units, so 1 << 20 allows 4 MiB. True deletes the property
            // once it is read to the end.
            if (XGetWindowProperty(display_, window_, property_, 0, 1 << 20, True, AnyPropertyType,
                                   &type, &format, &count, &after, &data) == Success &&
                data && format == 8)
                paths_ =
                    pathsFromUriList(std::string_view(reinterpret_cast<const char*>(data), count));
            if (data) XFree(data);
        }
        if (dropPending_)
            finish();
        else
            sendStatus(over());
    }

    bool over() { return !paths_.empty() && callbacks_.over && callbacks_.over(x_, y_, paths_); }

    void finish() {
        const bool accepted = !paths_.empty() && callbacks_.drop && callbacks_.drop(x_, y_, paths_);
        // Sent for a refusal as well, since the source waits for it. source_ is the recipient, so
        // it is cleared only afterwards.
        send(finished_, {static_cast<long>(window_), accepted ? 1L : 0L,
                         accepted ? static_cast<long>(actionCopy_) : 0L, 0L, 0L});
        source_ = 0;
        paths_.clear();
        dropPending_ = false;
    }

    void sendStatus(bool accept) {
        // 3 is bit 0, accepted, plus bit 1, keep sending positions; 2 is bit 1 alone. Bit 1 stays
        // set on a refusal because the next position may be over a widget that accepts.
        send(status_, {static_cast<long>(window_), accept ? 3L : 2L, 0L, 0L,
                       accept ? static_cast<long>(actionCopy_) : 0L});
    }

    void send(Atom type, std::initializer_list<long> data) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.display = display_;
        e.xclient.window = source_;
        e.xclient.message_type = type;
        e.xclient.format = 32;
        int i = 0;
        for (long v : data) e.xclient.data.l[i++] = v;
        XSendEvent(display_, source_, False, NoEventMask, &e);
        XFlush(display_);
    }

    // The root window position is packed as x in the upper 16 bits and y in the lower: 0x012C0064
    // is x 300, y 100, which is then translated to the editor's window.
    void toWindow(long packed, double* x, double* y) {
        int wx = 0, wy = 0;
        ::Window child = 0;
        XTranslateCoordinates(display_, DefaultRootWindow(display_), window_,
                              static_cast<int>((packed >> 16) & 0xFFFF),
                              static_cast<int>(packed & 0xFFFF), &wx, &wy, &child);
        *x = wx;
        *y = wy;
    }

    Display* display_;
    ::Window window_;
    FileDropCallbacks callbacks_;
    Atom aware_, enter_, position_, status_, leave_, drop_, finished_, selection_, typeList_,
        actionCopy_, uriList_, property_;
    std::deque<XEvent> pending_;
    ::Window source_ = 0;
    bool offersUris_ = false, requested_ = false, fetched_ = false, dropPending_ = false;
    double x_ = 0, y_ = 0;
    std::vector<std::string> paths_;
};

// Xlib's wire-to-event hooks are per connection and take no context: the
// targets are found by display (each editor window has a connection of its own).
using WireToEvent = Bool (*)(Display*, XEvent*, xEvent*);

// Ties a connection to its target and keeps the converters that were installed before, which
// convert() calls and ~HookedTarget() puts back.
struct Hook {
    Display* display;
    XdndTarget* target;
    WireToEvent previousClientMessage;
    WireToEvent previousSelectionNotify;
};

std::vector<Hook>& hooks() {
    static std::vector<Hook> list;
    return list;
}

Bool convert(Display* display, XEvent* out, xEvent* wire) {
    for (const Hook& h : hooks()) {
        if (h.display != display) continue;
        // The top bit marks events sent with XSendEvent, as drag messages are: 0xA1 without it is
        // 0x21, or 33, ClientMessage.
        const int type = wire->u.u.type & 0x7F;
        const WireToEvent previous =
            type == ClientMessage ? h.previousClientMessage : h.previousSelectionNotify;
        // The earlier converter fills in the XEvent, which setAside() needs to inspect.
        if (!previous(display, out, wire)) return False;
        // False keeps the event out of Xlib's queue, so a message set aside is seen by pump()
        // alone.
        return h.target->setAside(*out) ? False : True;
    }
    return False;
}

// Owns the target together with its entry in hooks(). The entry holds the address of target_, so
// this object must not move.
class HookedTarget final : public FileDrop {
  public:
    HookedTarget(Display* display, ::Window window, FileDropCallbacks callbacks)
        : display_(display), target_(display, window, std::move(callbacks)) {
        Hook hook = {display_, &target_, nullptr, nullptr};
        hook.previousClientMessage = XESetWireToEvent(display_, ClientMessage, convert);
        hook.previousSelectionNotify = XESetWireToEvent(display_, SelectionNotify, convert);
        hooks().push_back(hook);
    }

    // Runs before target_ is destroyed, so the hook can no longer reach the target when its own
    // destructor talks to the server.
    ~HookedTarget() override {
        auto& list = hooks();
        const auto it = std::find_if(list.begin(), list.end(),
                                     [&](const Hook& h) { return h.target == &target_; });
        if (it != list.end()) {
            XESetWireToEvent(display_, ClientMessage, it->previousClientMessage);
            XESetWireToEvent(display_, SelectionNotify, it->previousSelectionNotify);
            list.erase(it);
        }
    }

    void pump() override { target_.pump(); }

  private:
    Display* display_;
    XdndTarget target_;
};

}  // namespace

std::unique_ptr<FileDrop> acceptFileDrops(PuglView* view, FileDropCallbacks callbacks) {
    auto* display = static_cast<Display*>(puglGetNativeWorld(puglGetWorld(view)));
    const auto window = static_cast<::Window>(puglGetNativeView(view));
    if (!display || !window) return nullptr;
    return std::make_unique<HookedTarget>(display, window, std::move(callbacks));
}

}  // namespace kit::ui
