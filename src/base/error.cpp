/*
 * Maps each ErrorKind to a wire code and to a display prefix, and builds TesselErrors from errno
 * values. to_wire and display read the same kind and message, so a new kind needs a case in both
 * switches.
 */
#include "base/error.h"

#include <cerrno>
#include <cstring>
#include <ostream>

namespace tessel {

std::string_view wire_code(ErrorKind kind)
{
    switch (kind) {
    case ErrorKind::BrokerDenied: return "broker_denied";
    case ErrorKind::FileNotFound: return "file_not_found";
    case ErrorKind::FileLocked: return "file_locked";
    case ErrorKind::UnsupportedFormat: return "unsupported_format";
    case ErrorKind::DocumentTooLarge: return "document_too_large";
    case ErrorKind::Io: return "io";
    case ErrorKind::Encoding: return "encoding";
    case ErrorKind::Clipboard: return "clipboard";
    case ErrorKind::Dialog: return "dialog";
    case ErrorKind::Watch: return "watch";
    case ErrorKind::Persistence: return "persistence";
    case ErrorKind::Other: return "other";
    }
    // Reached only for a value outside the enumerators, such as a cast integer, which falls back
    // to the catch-all code.
    return "other";
}

std::string display(TesselError const& error)
{
    auto const prefix = [&]() -> std::string_view {
        switch (error.kind) {
        case ErrorKind::BrokerDenied: return "access denied: ";
        case ErrorKind::FileNotFound: return "file not found: ";
        case ErrorKind::FileLocked: return "file locked: ";
        case ErrorKind::UnsupportedFormat: return "unsupported format: ";
        case ErrorKind::DocumentTooLarge: return "document too large: ";
        case ErrorKind::Io: return "I/O error: ";
        case ErrorKind::Encoding: return "encoding error: ";
        case ErrorKind::Clipboard: return "clipboard error: ";
        case ErrorKind::Dialog: return "dialog error: ";
        case ErrorKind::Watch: return "watch error: ";
        case ErrorKind::Persistence: return "storage error: ";
        // Other has no prefix, so its display is the bare message.
        case ErrorKind::Other: return "";
        }
        return "";
    }();
    // For example, kind FileLocked with message "notes.md" gives "file locked: notes.md".
    return std::string(prefix) + error.message;
}

std::ostream& operator<<(std::ostream& out, TesselError const& error)
{
    return out << display(error);
}

nlohmann::ordered_json to_wire(TesselError const& error)
{
    // An ordered_json keeps insertion order, so code always comes before message in the serialized
    // object.
    nlohmann::ordered_json wire = nlohmann::ordered_json::object();
    wire["code"] = wire_code(error.kind);
    wire["message"] = error.message;
    return wire;
}

std::string os_error_text(int number)
{
    char buffer[256];
    // GNU strerror_r returns the text, which may or may not live in `buffer`.
    char const* text = strerror_r(number, buffer, sizeof buffer);
    // For example, ENOENT on glibc gives "No such file or directory (os error 2)".
    return std::string(text) + " (os error " + std::to_string(number) + ")";
}

TesselError io_error(int number)
{
    return make_error(ErrorKind::Io, os_error_text(number));
}

TesselError path_error(int number, ErrorKind otherwise)
{
    // Only ENOENT is singled out; EACCES or ELOOP take the caller's kind.
    return make_error(number == ENOENT ? ErrorKind::FileNotFound : otherwise, os_error_text(number));
}

TesselError persistence_error(std::string message)
{
    return make_error(ErrorKind::Persistence, std::move(message));
}

}
