// The one error type of the backend. Every command failure is a TesselError: a kind
// (sent to the front end as a stable wire code) plus the message the user sees.
#pragma once

#include <expected>
#include <iosfwd>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tessel {

enum class ErrorKind {
    BrokerDenied,
    FileNotFound,
    FileLocked,
    UnsupportedFormat,
    DocumentTooLarge,
    Io,
    Encoding,
    Clipboard,
    Dialog,
    Watch,
    Persistence,
    Other,
};

struct TesselError {
    ErrorKind kind = ErrorKind::Other;
    std::string message;
};

// A value, or the failure that kept it from being made. Every module boundary of the backend
// reports failures this way; the kind is set where the failure happens.
template <typename T>
using Result = std::expected<T, TesselError>;

// "broker_denied", "file_not_found", ...
std::string_view wire_code(ErrorKind kind);

// The human-readable form, e.g. "access denied: {message}".
std::string display(TesselError const& error);

// Writes the display form (for logs and test output).
std::ostream& operator<<(std::ostream& out, TesselError const& error);

// {code, message}, in that key order.
nlohmann::ordered_json to_wire(TesselError const& error);

inline TesselError make_error(ErrorKind kind, std::string message)
{
    return TesselError { kind, std::move(message) };
}

// The failure as the error side of a Result: `return fail(ErrorKind::Other, "...");`.
inline std::unexpected<TesselError> fail(ErrorKind kind, std::string message)
{
    return std::unexpected(make_error(kind, std::move(message)));
}

// The system's description of errno `number` followed by " (os error N)".
std::string os_error_text(int number);

// An operating-system failure of file input or output: kind `io`.
TesselError io_error(int number);

// A path that could not be looked up or resolved: kind `file_not_found` when nothing exists
// there (ENOENT), `otherwise` for every other reason (permissions, a file where a folder
// belongs, a loop of links).
TesselError path_error(int number, ErrorKind otherwise = ErrorKind::Other);

TesselError persistence_error(std::string message);

}
