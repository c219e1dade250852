// The native open and save dialogs. A command waits for them on a worker thread; the dialog itself
// runs on the main thread, and its answer is the chosen file's local path.
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "shell/gtk/application.h"
#include "shell/linux/local_path.h"

namespace tessel::shell {

// End-to-end tests answer the dialogs through the environment: a path, or empty for a cancel.
#ifdef TESSEL_TEST_HOOKS
std::optional<std::optional<std::filesystem::path>> GtkApplication::injected_dialog_answer(char const* variable) const
{
    if (!test_hooks())
        return std::nullopt;
    char const* value = std::getenv(variable);
    if (!value)
        return std::nullopt;
    if (!*value)
        return std::optional<std::filesystem::path>();
    return std::optional<std::filesystem::path>(value);
}
#endif

Result<std::optional<std::filesystem::path>> GtkApplication::choose_file_to_open(FileFilter const& filter)
{
#ifdef TESSEL_TEST_HOOKS
    if (auto injected = injected_dialog_answer("TESSEL_E2E_OPEN_PATH"))
        return *injected;
#endif
    return run_file_dialog(false, filter, std::nullopt);
}

Result<std::optional<std::filesystem::path>> GtkApplication::choose_file_to_save(FileFilter const& filter, std::optional<std::string> const& default_name)
{
#ifdef TESSEL_TEST_HOOKS
    if (auto injected = injected_dialog_answer("TESSEL_E2E_SAVE_PATH"))
        return *injected;
#endif
    return run_file_dialog(true, filter, default_name);
}

// Runs on a worker thread: the dialog itself lives on the main thread, the worker waits for the answer.
Result<std::optional<std::filesystem::path>> GtkApplication::run_file_dialog(bool save, FileFilter const& filter, std::optional<std::string> const& default_name)
{
    struct Pending {
        std::mutex mutex;
        std::condition_variable done;
        bool answered = false;
        Result<std::optional<std::filesystem::path>> answer;
    };
    auto pending = std::make_shared<Pending>();
    executor().run_on_main([this, save, filter, default_name, pending] {
        GtkWidget* dialog = gtk_file_chooser_dialog_new(nullptr, GTK_WINDOW(m_window),
            save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN,
            "_Cancel", GTK_RESPONSE_CANCEL, save ? "_Save" : "_Open", GTK_RESPONSE_ACCEPT, nullptr);
        GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
        // Network locations are offered through their local (FUSE) mount, so that the file can
        // be opened and saved like any other.
        gtk_file_chooser_set_local_only(chooser, TRUE);
        GtkFileFilter* file_filter = gtk_file_filter_new();
        gtk_file_filter_set_name(file_filter, filter.name.c_str());
        for (auto const& extension : filter.extensions) {
            gtk_file_filter_add_pattern(file_filter, ("*." + extension).c_str());
            std::string upper = extension;
            for (auto& c : upper)
                c = char(g_ascii_toupper(c));
            gtk_file_filter_add_pattern(file_filter, ("*." + upper).c_str());
        }
        gtk_file_chooser_add_filter(chooser, file_filter);
        if (save) {
            gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
            if (default_name)
                gtk_file_chooser_set_current_name(chooser, default_name->c_str());
        }
        gint response = gtk_dialog_run(GTK_DIALOG(dialog));
        Result<std::optional<std::filesystem::path>> answer = std::optional<std::filesystem::path>();
        if (response == GTK_RESPONSE_ACCEPT) {
            if (char* chosen = gtk_file_chooser_get_uri(chooser)) {
                if (auto path = local_path_of(chosen))
                    answer = std::optional<std::filesystem::path>(std::move(*path));
                else
                    answer = fail(ErrorKind::Dialog, path.error());
                g_free(chosen);
            }
        }
        gtk_widget_destroy(dialog);
        std::lock_guard lock(pending->mutex);
        pending->answer = std::move(answer);
        pending->answered = true;
        pending->done.notify_all();
    });
    std::unique_lock lock(pending->mutex);
    pending->done.wait(lock, [&] { return pending->answered; });
    return pending->answer;
}

}
