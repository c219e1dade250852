/*
 * Routes the process's last-chance failures into report: set_terminate catches uncaught exceptions
 * and direct std::terminate calls, and signal handlers catch the listed crash signals. report
 * formats one line, tries the event log, then writes the line to standard error with write, which
 * bypasses stdio buffering.
 */
#include "diagnostics/panic.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <unistd.h>

#include "diagnostics/logs.h"

namespace tessel::panic {

namespace {

void on_terminate()
{
    // The exception being handled, if any, is still current inside the terminate handler, so
    // current_exception_text can rethrow it; _Exit then ends the process without running atexit
    // handlers or static destructors.
    std::string payload = std::current_exception() ? current_exception_text() : "terminate called without an exception";
    report(payload, "std::terminate", 0);
    std::_Exit(134);
}

void on_fatal_signal(int number)
{
    // Not async-signal-safe, but the process is going down anyway: a best-effort report is worth more
    // than none. The default action runs right after, so a core dump still happens where enabled.
    std::string payload = std::string("fatal signal ") + (sigabbrev_np(number) ? sigabbrev_np(number) : "?");
    report(payload, "signal", unsigned(number));
    std::signal(number, SIG_DFL);
    std::raise(number);
}

}

std::string current_exception_text()
{
    try {
        // A bare throw rethrows the current exception, which is valid only while one is being
        // handled; on_terminate checks for that first.
        throw;
    } catch (std::exception const& error) {
        return error.what();
    } catch (std::string const& text) {
        return text;
    } catch (char const* text) {
        return text ? text : "unknown panic payload";
    } catch (...) {
        return "unknown panic payload";
    }
}

void install_hook()
{
    std::set_terminate(on_terminate);
    for (int number : { SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT })
        std::signal(number, on_fatal_signal);
}

void report(std::string_view payload, std::string_view file, unsigned line)
{
    std::string location = std::string(file) + ":" + std::to_string(line);
    std::string detail = std::string(payload) + " at " + location;
    // Logging may throw (allocation or file errors); swallowing the exception here keeps report
    // from throwing and still lets the standard-error line go out.
    try {
        logs::record_detail(event_name, corda_logs::Level::Error, detail);
    } catch (...) {
    }
    std::string text = "Tessel: PANIC: " + detail + "\n";
    (void)!::write(STDERR_FILENO, text.data(), text.size());
}

}
