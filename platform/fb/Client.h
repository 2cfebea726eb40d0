#pragma once

// The layer's own access to the client library: the process-wide interfaces,
// a reusable status vector, owned references, parameter blocks, and the one
// translation of a client failure into fb::Error.

#include "fb/Error.h"

#include <firebird/Interface.h>

#include <QByteArray>
#include <utility>

namespace fb {

class Database;

namespace detail {

// Character set ids of the server (RDB$CHARACTER_SETS).
constexpr unsigned charSetOctets = 1;
constexpr unsigned charSetUtf8 = 4;

Firebird::IMaster* master();
Firebird::IUtil* util();
Firebird::IProvider* provider();

// One status vector for a sequence of calls (it resets itself before each call);
// a failed call throws Firebird::FbException. Kept per object, so that the fetch
// path allocates nothing.
class Status : public Firebird::ThrowStatusWrapper {
public:
    Status() : ThrowStatusWrapper(master()->getStatus()) {}
    ~Status() { dispose(); }
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;
};

// Owns one reference of a reference-counted interface.
template <typename T>
class Ref {
public:
    Ref() = default;
    explicit Ref(T* p) : p_(p) {}
    ~Ref() { reset(); }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    Ref(Ref&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    Ref& operator=(Ref&& other) noexcept
    {
        if (this != &other) {
            reset();
            p_ = std::exchange(other.p_, nullptr);
        }
        return *this;
    }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    void reset(T* p = nullptr)
    {
        if (p_)
            p_->release();
        p_ = p;
    }
    // The interface released itself (a successful commit, close, detach or free).
    void forget() { p_ = nullptr; }

private:
    T* p_ = nullptr;
};

// A parameter block (DPB, SPB, TPB) under construction.
class ParamBlock {
public:
    ParamBlock(Status& status, unsigned kind);
    ~ParamBlock();
    ParamBlock(const ParamBlock&) = delete;
    ParamBlock& operator=(const ParamBlock&) = delete;

    ParamBlock& tag(unsigned char tag);
    ParamBlock& integer(unsigned char tag, int value);
    ParamBlock& string(unsigned char tag, const QByteArray& value);
    unsigned length() const;
    const unsigned char* buffer() const;

private:
    Status& status_;
    Firebird::IXpbBuilder* builder_;
};

// True when the status says that the link to the server is gone.
bool linkBroken(const Firebird::IStatus* status);

// The server's text, SQL code and SQLSTATE of a failure. When the link broke,
// `database` (if any) forgets its attachment first, so it can be opened again.
Error failure(const Firebird::FbException& e, Database* database, const QString& statement = {});

} // namespace detail
} // namespace fb
