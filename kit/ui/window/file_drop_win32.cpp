// Files dropped onto the editor's window on Windows: an OLE drop target, and
// the shell's WM_DROPFILES message, through a subclass of the window, for
// sources that do not speak OLE drag and drop (or when OLE is unavailable).
#include "kit/ui/window/file_drop.h"

#include <windows.h>

#include <commctrl.h>
#include <ole2.h>
#include <shellapi.h>

#include <string>
#include <vector>

namespace kit::ui {
namespace {

constexpr UINT_PTR kSubclassId = 0x4b495444;  // "KITD"

// Converts in two calls, the first only measuring. The length is passed explicitly, so no
// terminator is counted or written; empty text or a failed conversion gives an empty string.
std::string toUtf8(const std::wstring& text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string out(size_t(size > 0 ? size : 0), '\0');
    if (size > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), size, nullptr,
                            nullptr);
    return out;
}

// The paths of a shell drop list, as UTF-8.
std::vector<std::string> dropPaths(HDROP drop) {
    std::vector<std::string> paths;
    // The index 0xFFFFFFFF asks for the number of files instead of a name.
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        const UINT length = DragQueryFileW(drop, i, nullptr, 0);
        // The reported length leaves out the terminator that the call writes, hence one character
        // more here and the resize afterwards.
        std::wstring path(length + 1, L'\0');
        DragQueryFileW(drop, i, path.data(), length + 1);
        path.resize(length);
        paths.push_back(toUtf8(path));
    }
    return paths;
}

// The file list of a dragged object (CF_HDROP in global memory), or nothing.
std::vector<std::string> dataPaths(IDataObject* data) {
    if (!data) return {};
    FORMATETC format = {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium = {};
    // An object without a file list, such as dragged text, ends here with no paths, which
    // DragOver() then refuses.
    if (FAILED(data->GetData(&format, &medium))) return {};
    std::vector<std::string> paths;
    if (auto drop = static_cast<HDROP>(GlobalLock(medium.hGlobal))) {
        paths = dropPaths(drop);
        GlobalUnlock(medium.hGlobal);
    }
    // The medium belongs to the caller after GetData(), so it is released even when the lock
    // failed. The paths are copies and outlive it.
    ReleaseStgMedium(&medium);
    return paths;
}

// The COM object that OLE calls during a drag. It reads the file list once on entry and answers
// each move from that copy, because DragOver() is given no data object. Its lifetime is its
// reference count, so it may outlive the ShellAndOleDrop whose callbacks it points to; detach()
// cuts that link.
class DropTarget final : public IDropTarget {
  public:
    DropTarget(HWND window, const FileDropCallbacks* callbacks)
        : window_(window), callbacks_(callbacks) {}

    // The registration goes away before the last reference may.
    void detach() { callbacks_ = nullptr; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override {
        if (!out) return E_POINTER;
        if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IDropTarget)) {
            *out = static_cast<IDropTarget*>(this);
            // The caller receives a reference of its own and must release it.
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        // The count is copied to a local first, as no member may be read after the delete.
        if (left == 0) delete this;
        return left;
    }

    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD, POINTL at,
                                        DWORD* effect) override {
        paths_ = dataPaths(data);
        // Entering gives the same answer as moving, so the first effect is already right;
        // DragOver() ignores the key state passed as 0.
        return DragOver(0, at, effect);
    }
    HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL at, DWORD* effect) override {
        const POINT p = clientPoint(at);
        const bool accepted = !paths_.empty() && callbacks_ &&
                              callbacks_->over(double(p.x), double(p.y), Paths(paths_));
        if (effect) *effect = accepted ? DROPEFFECT_COPY : DROPEFFECT_NONE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragLeave() override {
        paths_.clear();
        if (callbacks_) callbacks_->leave();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD, POINTL at, DWORD* effect) override {
        // Read again from the object being dropped, not taken from the copy made on entry.
        paths_ = dataPaths(data);
        const POINT p = clientPoint(at);
        const bool accepted =
            callbacks_ && callbacks_->drop(double(p.x), double(p.y), Paths(paths_));
        if (effect) *effect = accepted ? DROPEFFECT_COPY : DROPEFFECT_NONE;
        paths_.clear();
        return S_OK;
    }

  private:
    // Private, so that only Release() can destroy the object.
    ~DropTarget() = default;

    // OLE reports screen coordinates, while the callbacks expect pixels from the window's client
    // corner.
    POINT clientPoint(POINTL at) const {
        POINT p = {at.x, at.y};
        ScreenToClient(window_, &p);
        return p;
    }

    HWND window_;
    const FileDropCallbacks* callbacks_;
    // Starts at 1 for the creator, which gives it up with Release().
    ULONG references_ = 1;  // OLE calls on the window's thread only
    std::vector<std::string> paths_;
};

// Offers both routes for one window and undoes them on destruction. The subclass holds a pointer
// to this object and the drop target one to callbacks_, so the object must stay at its address
// while registered.
class ShellAndOleDrop final : public FileDrop {
  public:
    ShellAndOleDrop(HWND window, FileDropCallbacks callbacks)
        : window_(window), callbacks_(std::move(callbacks)) {
        subclassed_ = SetWindowSubclass(window_, subclassProc, kSubclassId,
                                        reinterpret_cast<DWORD_PTR>(this));
        DragAcceptFiles(window_, TRUE);
        // Also succeeds when the thread had OLE initialised already; each success needs its own
        // OleUninitialize(), which the flag remembers.
        oleInitialised_ = SUCCEEDED(OleInitialize(nullptr));
        if (oleInitialised_) {
            target_ = new DropTarget(window_, &callbacks_);
            if (FAILED(RegisterDragDrop(window_, target_))) {
                // Drops the creator's reference, which deletes the target. The null tells the
                // destructor that there is nothing to revoke, and WM_DROPFILES still works.
                target_->Release();
                target_ = nullptr;
            }
        }
    }

    ~ShellAndOleDrop() override {
        if (target_) {
            // Revoking comes first so that OLE starts no new calls, then the callbacks are cut
            // off, then our reference goes. OLE itself is shut down only after that.
            RevokeDragDrop(window_);
            target_->detach();
            target_->Release();
        }
        if (oleInitialised_) OleUninitialize();
        DragAcceptFiles(window_, FALSE);
        if (subclassed_) RemoveWindowSubclass(window_, subclassProc, kSubclassId);
    }

    // Both paths arrive through the window's own messages.
    void pump() override {}

  private:
    static LRESULT CALLBACK subclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                         UINT_PTR, DWORD_PTR self) {
        if (message != WM_DROPFILES) return DefSubclassProc(window, message, wParam, lParam);
        auto* drop = reinterpret_cast<HDROP>(wParam);
        POINT at = {};
        // This point is already in client coordinates and needs no conversion, unlike the OLE one.
        DragQueryPoint(drop, &at);
        const std::vector<std::string> paths = dropPaths(drop);
        // Frees the drop list, so the paths and the point are taken before it.
        DragFinish(drop);
        const FileDropCallbacks& callbacks = reinterpret_cast<ShellAndOleDrop*>(self)->callbacks_;
        if (!paths.empty()) callbacks.drop(double(at.x), double(at.y), Paths(paths));
        return 0;
    }

    HWND window_;
    FileDropCallbacks callbacks_;
    bool subclassed_ = false;
    bool oleInitialised_ = false;
    DropTarget* target_ = nullptr;
};

}  // namespace

std::unique_ptr<FileDrop> acceptFileDrops(PuglView* view, FileDropCallbacks callbacks) {
    const auto window = reinterpret_cast<HWND>(puglGetNativeView(view));
    if (!window) return nullptr;
    // Not null even if OLE registration failed, since the shell message route remains.
    return std::make_unique<ShellAndOleDrop>(window, std::move(callbacks));
}

}  // namespace kit::ui
