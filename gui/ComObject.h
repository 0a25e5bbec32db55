#pragma once
// The COM side of our objects: an interface pointer that holds one reference (TComPtr), a
// reference-counted base that answers QueryInterface for the interfaces it lists
// (TComObject), and the guard that keeps exceptions inside a COM method (ComGuarded).
// COM objects of ours are made with MakeCom and freed by their last Release; they live on
// the thread that made them (the OLE calls of drag and drop and the clipboard arrive there).
#include "gui/OleApi.h"
#include "runtime/Exception.h"

#include <atomic>
#include <new>
#include <tuple>
#include <utility>

template <class I> class TComPtr {
  public:
    TComPtr() = default;
    // Adds a reference of its own.
    TComPtr(I* object) : object_(object) {
        if (object_) object_->AddRef();
    }
    TComPtr(const TComPtr& other) : TComPtr(other.object_) {}
    TComPtr(TComPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    TComPtr& operator=(TComPtr other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }
    ~TComPtr() { Reset(); }

    // Takes over a reference the caller already holds (an out parameter's).
    static TComPtr Attach(I* object) {
        TComPtr p;
        p.object_ = object;
        return p;
    }
    void Reset() {
        if (object_) std::exchange(object_, nullptr)->Release();
    }
    // For out parameters: releases what is held and gives the slot to fill.
    I** Receive() {
        Reset();
        return &object_;
    }
    // Hands the reference to the caller (an out parameter of ours).
    I* Detach() { return std::exchange(object_, nullptr); }

    I* Get() const { return object_; }
    I* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

  private:
    I* object_ = nullptr;
};

// Runs a COM method's body: an exception is reported under signature and becomes E_FAIL
// (E_OUTOFMEMORY for std::bad_alloc), never crossing into the caller.
template <class Body> HRESULT ComGuarded(const char* signature, Body&& body) noexcept {
    try {
        return std::forward<Body>(body)();
    } catch (const std::bad_alloc&) {
        ReportCurrentException(signature);
        return E_OUTOFMEMORY;
    } catch (...) {
        ReportCurrentException(signature);
        return E_FAIL;
    }
}

// Implements IUnknown for the listed interfaces (each named by its __uuidof). The count
// starts at 0: MakeCom takes the first reference.
template <class... Interfaces> class TComObject : public Interfaces... {
  public:
    TComObject() = default;
    TComObject(const TComObject&) = delete;
    TComObject& operator=(const TComObject&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (iid == IID_IUnknown) *object = Identity();
        (void)((iid == __uuidof(Interfaces) ? (*object = static_cast<Interfaces*>(this), true)
                                            : false) ||
               ...);
        if (!*object) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

  protected:
    virtual ~TComObject() = default;
    // The object's IUnknown: the same pointer for every interface asked for it.
    IUnknown* Identity() {
        return static_cast<std::tuple_element_t<0, std::tuple<Interfaces...>>*>(this);
    }

  private:
    std::atomic<ULONG> references_{0};
};

template <class T, class... Args> TComPtr<T> MakeCom(Args&&... args) {
    return TComPtr<T>(new T(std::forward<Args>(args)...));
}
