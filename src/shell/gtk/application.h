// The GTK 3 + WebKitGTK application: the one window, its webview, the app's two URI schemes and
// the command bridge. This header is private to src/shell/gtk/; each part of the class lives in a
// file of its own: the window and its lifecycle (application.cpp), the schemes (schemes.cpp),
// the bridge (bridge.cpp), the shell-call table (shell_calls.cpp), the file dialogs
// (dialogs.cpp), drag and drop (drag_drop.cpp), the inspector and printing (webview.cpp).
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "shell/gtk/assets.h"
#include "shell/gtk/clipboard.h"
#include "shell/shell.h"

namespace tessel::shell {

class GtkApplication final : public Application {
public:
    GtkApplication(Options options, std::shared_ptr<Context const> context, InvokeHandler invoke)
        : m_options(std::move(options))
        , m_context(std::move(context))
        , m_invoke(std::move(invoke))
    {
    }

    std::expected<void, std::string> build();

    // Application
    int run() override;
    void raise_window() override;
    // EventSink
    void emit(std::string const& event, nlohmann::json payload) override;
    // Dialogs
    Result<std::optional<std::filesystem::path>> choose_file_to_open(FileFilter const& filter) override;
    Result<std::optional<std::filesystem::path>> choose_file_to_save(FileFilter const& filter,
        std::optional<std::string> const& default_name) override;
    // Clipboard
    std::vector<std::string> clipboard_file_paths() override { return gtk_clipboard_file_paths(); }
    std::optional<std::string> clipboard_png() override { return gtk_clipboard_png(); }
    std::optional<std::string> clipboard_text() override { return gtk_clipboard_text(); }
    // Webview
    void open_inspector() override;
    Result<void> print_view() override;

private:
    // schemes.cpp
    static void serve_app_scheme(WebKitURISchemeRequest* request, gpointer self);
    static void serve_stream_scheme(WebKitURISchemeRequest* request, gpointer self);

    // bridge.cpp
    static gboolean on_script_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer self);
    void handle_message(std::string_view text, JSCContext* context, WebKitScriptMessageReply* reply);

    // shell_calls.cpp: the calls the page makes of the shell itself, one member each.
    void shell_call(std::string_view name, nlohmann::json const& args, Reply reply);
    void call_show_window(nlohmann::json const& args, Reply reply);
    void call_set_background_color(nlohmann::json const& args, Reply reply);
    void call_minimize(nlohmann::json const& args, Reply reply);
    void call_toggle_maximize(nlohmann::json const& args, Reply reply);
    void call_is_maximized(nlohmann::json const& args, Reply reply);
    void call_close(nlohmann::json const& args, Reply reply);
    void call_start_drag(nlohmann::json const& args, Reply reply);
    void call_message_box(nlohmann::json const& args, Reply reply);
    void call_guard_close(nlohmann::json const& args, Reply reply);
    void call_close_answered(nlohmann::json const& args, Reply reply);
    void call_destroy_window(nlohmann::json const& args, Reply reply);
    void call_exit(nlohmann::json const& args, Reply reply);
    void call_update_check(nlohmann::json const& args, Reply reply);
    void call_update_install(nlohmann::json const& args, Reply reply);
    void call_relaunch(nlohmann::json const& args, Reply reply);
    // End-to-end test hooks, offered only with automation in builds with test hooks.
    void call_e2e_drop(nlohmann::json const& args, Reply reply);
    void call_e2e_window_state(nlohmann::json const& args, Reply reply);

    // dialogs.cpp
    Result<std::optional<std::filesystem::path>> run_file_dialog(bool save, FileFilter const& filter,
        std::optional<std::string> const& default_name);
    std::optional<std::optional<std::filesystem::path>> injected_dialog_answer(char const* variable) const;

    // drag_drop.cpp
    static gboolean on_drag_motion(GtkWidget*, GdkDragContext*, gint, gint, guint, gpointer self);
    static void on_drag_leave(GtkWidget*, GdkDragContext*, guint, gpointer self);
    static gboolean on_drag_drop(GtkWidget*, GdkDragContext*, gint, gint, guint, gpointer self);
    static void on_drag_data_received(GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData*, guint, guint, gpointer self);

    // application.cpp: the window and its lifecycle
    static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self);
    static WebKitWebView* on_automation_create_view(WebKitAutomationSession*, gpointer self);
    static void on_view_close(WebKitWebView*, gpointer self);
    static gboolean on_window_delete(GtkWidget*, GdkEvent*, gpointer self);
    static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self);
    static gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer self);
    static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
    static gboolean on_first_draw(GtkWidget*, cairo_t*, gpointer self);
    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer self);
    void show_window();
    void quit(int status);
    // Whether the end-to-end tests' hooks are honoured: under automation, in builds that have them
    // (TESSEL_TEST_HOOKS; never the installed program). Without them the hooks' code is not built.
    bool test_hooks() const;

    Options m_options;
    std::shared_ptr<Context const> m_context;
    InvokeHandler m_invoke;
    std::string m_secret;
    GtkWidget* m_window = nullptr;
    WebKitWebView* m_view = nullptr;
    WebKitWebContext* m_web_context = nullptr;
    GMainLoop* m_loop = nullptr;
    int m_exit_status = 0;
    bool m_shown = false;
    bool m_relaunch = false;
    // Whether the front end decides about closing the window ("close-requested"), and when the
    // request it has not answered yet was sent (0 when none is pending).
    bool m_close_guarded = false;
    gint64 m_close_requested_at = 0;
    static constexpr gint64 close_answer_timeout_us = 5'000'000;
    // The program file, resolved at start: after an update replaced it, /proc/self/exe still names
    // the old, unlinked file, and a relaunch must start the new one.
    std::filesystem::path m_executable;
    gulong m_first_draw_handler = 0;
    bool m_trace_first_frame = false;
    std::string m_first_frame_file;
    // Drag state: a drag is announced once its paths are known; a drop follows "drag-drop".
    bool m_drag_announced = false;
    bool m_drop_pending = false;
    guint m_leave_source = 0;
};

}
