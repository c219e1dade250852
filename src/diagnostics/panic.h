// The process-wide failure report: whatever would otherwise end the process silently (an uncaught
// exception, std::terminate, a fatal signal) or a failure caught at a command boundary is printed as
// "Tessel: PANIC: {what} at {file}:{line}" and recorded as an error event, best effort.
#pragma once

#include <source_location>
#include <string_view>

namespace tessel::panic {

inline constexpr std::string_view event_name = "panic";

// Installs the terminate handler and the fatal-signal handlers. Call first thing in main.
void install_hook();

// Prints the panic line and appends the panic event; never throws.
void report(std::string_view payload, std::string_view file, unsigned line);
inline void report(std::string_view payload, std::source_location where = std::source_location::current())
{
    report(payload, where.file_name(), where.line());
}

// The payload text of the exception being handled ("unknown panic payload" when it carries none).
std::string current_exception_text();

}
