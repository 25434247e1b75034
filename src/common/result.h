#pragma once
// A value or the error of why there is none. Failures carry the text a user reads, and a kind for
// the code that must tell some failures apart: it reads the kind, never the text.

#include <QString>
#include <cstdint>
#include <optional>
#include <utility>

namespace kavo {

enum class ErrorKind : uint8_t {
    General,  // every failure that no caller tells apart
    // The faults that end a strategy run (strategy/runtime/run_error.h names them).
    TypeMismatch,     // a text used as a number, an operator without an operand
    Subscript,        // a position, slot, entry or count outside its range
    Overflow,         // a number too large for its type
    DivisionByZero,
    InvalidArgument,  // an empty name and similar
    NotAvailable,     // a code whose calculator the system does not have yet
    // Requests of the server pages.
    Request,    // a request that failed or never came ("Error: " and its code)
    NotFound,   // the server has no such page
    Cancelled,  // the wait ended because its window went away; nothing is to be told
    // Files.
    Unreadable,  // the file is there but does not open: a wrong key or damaged contents
    // Local sockets and their folder.
    Foreign,  // held by another user, or open to others: nothing of ours may be trusted to it
};

struct Error {
    QString message;
    ErrorKind kind = ErrorKind::General;
};

inline Error fail(QString message, ErrorKind kind = ErrorKind::General) { return Error{std::move(message), kind}; }

template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : value_(std::move(value)) {}
    Result(Error error) : error_(std::move(error)) {}

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }

    const T& value() const& { return *value_; }
    T& value() & { return *value_; }
    T&& value() && { return std::move(*value_); }
    const T* operator->() const { return &*value_; }
    T* operator->() { return &*value_; }
    const T& operator*() const { return *value_; }
    T& operator*() { return *value_; }

    // Of a failed result; passing failure() on keeps the kind, where fail(error()) would not.
    const QString& error() const { return error_.message; }
    ErrorKind kind() const { return error_.kind; }
    const Error& failure() const { return error_; }

private:
    std::optional<T> value_;
    Error error_;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : failed_(true), error_(std::move(error)) {}

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const QString& error() const { return error_.message; }
    ErrorKind kind() const { return error_.kind; }
    const Error& failure() const { return error_; }

private:
    bool failed_ = false;
    Error error_;
};

using Status = Result<void>;

}  // namespace kavo
