#pragma once

// What went wrong, said one way by every reader, writer, import and command:
// a Status is either ok or a failure with a code (what kind of failure, which
// decides the command-line tool's exit code) and the message the user reads,
// with the file it concerns when there is one. Result<T> is a value or the
// Status that says why there is none. No exception carries a failure out of
// a library; these do.

#include <cassert>
#include <optional>
#include <string>
#include <utility>

namespace zq {

enum class StatusCode {
    Ok,
    File,   // a file could not be found, read, decoded or written
    Usage,  // what the user asked for does not apply (an option, a value, a kind of file)
};

class Status {
public:
    Status() = default;  // ok

    static Status Ok() { return {}; }
    static Status FileFailure(std::string message, std::string path = {}) {
        return {StatusCode::File, std::move(message), std::move(path)};
    }
    static Status UsageMistake(std::string message, std::string path = {}) {
        return {StatusCode::Usage, std::move(message), std::move(path)};
    }

    bool IsOk() const { return code_ == StatusCode::Ok; }
    explicit operator bool() const { return IsOk(); }
    StatusCode Code() const { return code_; }
    // The user's text, as messages show it after the file's name.
    const std::string& Message() const { return message_; }
    // The file the failure concerns; empty when none was named.
    const std::string& Path() const { return path_; }

    // Names the file when the failure names none yet: a reader of bytes does
    // not know which file they came from, its caller does.
    Status& About(const std::string& path) & {
        if (!IsOk() && path_.empty()) path_ = path;
        return *this;
    }
    Status About(const std::string& path) && {
        About(path);
        return std::move(*this);
    }

    // "PATH: MESSAGE", or the message alone when no file is named.
    std::string Text() const { return path_.empty() ? message_ : path_ + ": " + message_; }

private:
    Status(StatusCode code, std::string message, std::string path)
        : code_(code), message_(std::move(message)), path_(std::move(path)) {}

    StatusCode code_ = StatusCode::Ok;
    std::string message_;
    std::string path_;
};

// A value, or the failure that stands in its place.
template <class T>
class Result {
public:
    Result(T value) : value_(std::move(value)) {}           // NOLINT: a value converts, as a return
    Result(Status failure) : status_(std::move(failure)) {  // NOLINT: so does a failure
        assert(!status_.IsOk() && "a Result without a value needs a failure");
        if (status_.IsOk()) status_ = Status::FileFailure("no value");
    }

    bool HasValue() const { return value_.has_value(); }
    explicit operator bool() const { return HasValue(); }

    T& Value() & { return *value_; }
    const T& Value() const& { return *value_; }
    T&& Value() && { return std::move(*value_); }
    T& operator*() & { return *value_; }
    const T& operator*() const& { return *value_; }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }

    // Ok when there is a value.
    const Status& Error() const { return status_; }

private:
    std::optional<T> value_;
    Status status_;
};

}  // namespace zq
