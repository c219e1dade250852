// The webview's own services: the web inspector and printing of the current page.
#include <cstdlib>
#include <optional>
#include <string>

#include "diagnostics/logs.h"
#include "shell/gtk/application.h"

namespace tessel::shell {

void GtkApplication::open_inspector()
{
    webkit_web_inspector_show(webkit_web_view_get_inspector(m_view));
}

Result<void> GtkApplication::print_view()
{
    // Printing goes on after the dialog closes; the operation lives until WebKit reports it
    // finished, and a failure reported after this call returned is only logged.
    struct Job {
        bool returned = false;
        std::optional<std::string> failure;
    };
    auto* job = new Job;
    WebKitPrintOperation* operation = webkit_print_operation_new(m_view);
    g_signal_connect(operation, "failed", G_CALLBACK(+[](WebKitPrintOperation*, GError* error, gpointer data) {
        auto* job = static_cast<Job*>(data);
        std::string text = error && error->message ? error->message : "printing failed";
        if (job->returned)
            logs::record_detail("print_failed", corda_logs::Level::Error, text);
        else
            job->failure = std::move(text);
    }), job);
    g_signal_connect(operation, "finished", G_CALLBACK(+[](WebKitPrintOperation* operation, gpointer data) {
        delete static_cast<Job*>(data);
        g_object_unref(operation);
    }), job);

    char const* target = nullptr;
#ifdef TESSEL_TEST_HOOKS
    target = test_hooks() ? std::getenv("TESSEL_E2E_PRINT_PATH") : nullptr;
#endif
    bool printing = true;
    if (target && *target) {
        // End-to-end tests print straight into a PDF file, without the dialog.
        GtkPrintSettings* settings = gtk_print_settings_new();
        gtk_print_settings_set_printer(settings, "Print to File");
        gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
        if (char* uri = g_filename_to_uri(target, nullptr, nullptr)) {
            gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
            g_free(uri);
        }
        webkit_print_operation_set_print_settings(operation, settings);
        g_object_unref(settings);
        webkit_print_operation_print(operation);
    } else {
        printing = webkit_print_operation_run_dialog(operation, GTK_WINDOW(m_window)) == WEBKIT_PRINT_OPERATION_RESPONSE_PRINT;
    }
    job->returned = true;
    std::optional<std::string> failure = job->failure;
    // A cancelled dialog never reports "finished".
    if (!printing) {
        g_signal_handlers_disconnect_by_data(operation, job);
        delete job;
        g_object_unref(operation);
    }
    if (failure)
        return fail(ErrorKind::Other, *failure);
    return {};
}

}
