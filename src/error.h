// The one error type of the backend. Every command failure is a TesselError: a kind
// (sent to the front end as a stable wire code) plus the message the user sees.
#pragma once

#include <expected>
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

template <typename T>
using Result = std::expected<T, TesselError>;

// A refusal of the path broker: its message text. Commands classify it with broker_error().
template <typename T>
using Refusal = std::expected<T, std::string>;

// "broker_denied", "file_not_found", ...
std::string_view wire_code(ErrorKind kind);

// The human-readable form, e.g. "access denied: {message}".
std::string display(TesselError const& error);

// {code, message}, in that key order.
nlohmann::ordered_json to_wire(TesselError const& error);

inline TesselError make_error(ErrorKind kind, std::string message)
{
    return TesselError { kind, std::move(message) };
}

// The system's description of errno `number` followed by " (os error N)".
std::string os_error_text(int number);
TesselError io_error(int number);

// Classifies a path-broker refusal by its wording; the message stays as it is.
TesselError broker_error(std::string_view refusal);

TesselError persistence_error(std::string message);

}
