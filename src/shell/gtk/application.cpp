// The window and its lifecycle: building the window, its webview and their signals; showing it
// (with the first frame traced for the start-up benchmark and the end-to-end tests); closing it
// when the page allows; relaunching after an update; and the toolkit's start.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "app/app_config.h"
#include "base/token.h"
#include "shell/gtk/application.h"
#include "shell/gtk/bridge_script.h"
#include "shell/linux/gpu.h"

namespace tessel::shell {

using nlohmann::json;

// With TESSEL_STARTUP_TRACE=1, the first frame drawn after the window appears is announced on
// standard error; the start-up benchmark waits for that line. End-to-end tests (automation with
// test hooks) may also ask for that frame as a PNG file in TESSEL_E2E_FIRST_FRAME.
gboolean GtkApplication::on_first_draw(GtkWidget* widget, cairo_t*, gpointer data)
{
    auto* self = static_cast<GtkApplication*>(data);
    g_signal_handler_disconnect(widget, self->m_first_draw_handler);
    self->m_first_draw_handler = 0;
    if (self->m_trace_first_frame) {
        std::fputs("tessel: first frame drawn\n", stderr);
        std::fflush(stderr);
    }
    if (!self->m_first_frame_file.empty()) {
        // The frame is on screen once this draw has been flushed: capture it right after.
        g_idle_add_full(G_PRIORITY_HIGH_IDLE, [](gpointer data) -> gboolean {
            auto* self = static_cast<GtkApplication*>(data);
            GdkWindow* native = gtk_widget_get_window(self->m_window);
            if (GdkPixbuf* frame = native ? gdk_pixbuf_get_from_window(native, 0, 0, gdk_window_get_width(native), gdk_window_get_height(native)) : nullptr) {
                // Written aside and renamed, so a reader never sees half a file.
                std::string partial = self->m_first_frame_file + ".part";
                if (gdk_pixbuf_save(frame, partial.c_str(), "png", nullptr, nullptr))
                    std::rename(partial.c_str(), self->m_first_frame_file.c_str());
                g_object_unref(frame);
            }
            return G_SOURCE_REMOVE;
        }, self, nullptr);
    }
    return FALSE;
}

bool GtkApplication::test_hooks() const
{
#ifdef TESSEL_TEST_HOOKS
    return m_options.automation;
#else
    return false;
#endif
}

void GtkApplication::show_window()
{
    if (!m_shown) {
        m_shown = true;
        char const* trace = std::getenv("TESSEL_STARTUP_TRACE");
        m_trace_first_frame = trace && std::string_view(trace) == "1";
#ifdef TESSEL_TEST_HOOKS
        if (char const* file = test_hooks() ? std::getenv("TESSEL_E2E_FIRST_FRAME") : nullptr)
            m_first_frame_file = file;
#endif
        if (m_trace_first_frame || !m_first_frame_file.empty())
            m_first_draw_handler = g_signal_connect_after(m_view, "draw", G_CALLBACK(on_first_draw), this);
        gtk_widget_show_all(m_window);
    }
    gtk_window_present(GTK_WINDOW(m_window));
}

void GtkApplication::quit(int status)
{
    m_exit_status = status;
    if (m_loop)
        g_main_loop_quit(m_loop);
}

void GtkApplication::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data)
{
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, std::string(config::product_name).c_str());
    webkit_application_info_set_version(info, 0, 1, 0);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_view), data);
}

WebKitWebView* GtkApplication::on_automation_create_view(WebKitAutomationSession*, gpointer data)
{
    auto* self = static_cast<GtkApplication*>(data);
    return self->m_view;
}

void GtkApplication::on_view_close(WebKitWebView*, gpointer data)
{
    // The page itself (or an automation session ending) closes the window: no question to ask.
    static_cast<GtkApplication*>(data)->quit(0);
}

gboolean GtkApplication::on_window_delete(GtkWidget*, GdkEvent*, gpointer data)
{
    auto* self = static_cast<GtkApplication*>(data);
    // While the front end guards the close, it decides: it may ask about unsaved documents and
    // then destroys the window itself. A page that has not answered an earlier request for a few
    // seconds is not trusted to: the window closes.
    gint64 const now = g_get_monotonic_time();
    bool const unanswered = self->m_close_requested_at != 0 && now - self->m_close_requested_at > close_answer_timeout_us;
    if (self->m_close_guarded && !unanswered) {
        if (self->m_close_requested_at == 0)
            self->m_close_requested_at = now;
        self->emit("close-requested", nullptr);
        return TRUE;
    }
    self->quit(0);
    return FALSE;
}

void GtkApplication::on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data)
{
    // Nobody is left to answer a close request.
    static_cast<GtkApplication*>(data)->m_close_guarded = false;
}

gboolean GtkApplication::on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data)
{
    // Maximising is asynchronous (the window manager decides, and may refuse): the page learns
    // the outcome here rather than guessing right after its own request.
    if (event->changed_mask & GDK_WINDOW_STATE_MAXIMIZED)
        static_cast<GtkApplication*>(data)->emit("window-maximized", json { { "maximized", bool(event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) } });
    return FALSE;
}

void GtkApplication::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data)
{
    auto* self = static_cast<GtkApplication*>(data);
    // A bare start has no front end to ask for the window; show it once the page is in.
    if (event == WEBKIT_LOAD_FINISHED && self->m_options.bare)
        self->show_window();
}

gboolean GtkApplication::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer)
{
    // The app never opens native windows of its own from page content.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    // A file dropped on the page must open as a document, never replace the app with the raw file.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
        WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        WebKitURIRequest* request = webkit_navigation_action_get_request(action);
        char const* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
        if (uri && g_str_has_prefix(uri, "file:")) {
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
    }
    // The app's pages show only as the window's own page. In a frame (a web tab's page that navigated
    // there, scripts and same origin allowed) one would share the app's origin and reach the command
    // bridge through its parent; the panes' srcdoc frames have no response and are not concerned.
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
        WebKitURIRequest* request = webkit_response_policy_decision_get_request(response);
        char const* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
        std::string app_prefix = std::string(config::app_scheme) + ":";
        if (uri && !webkit_response_policy_decision_is_main_frame_main_resource(response)
            && g_ascii_strncasecmp(uri, app_prefix.c_str(), app_prefix.size()) == 0) {
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
    }
    return FALSE;
}


void GtkApplication::raise_window()
{
    show_window();
    gtk_window_deiconify(GTK_WINDOW(m_window));
    gtk_window_present(GTK_WINDOW(m_window));
}

std::expected<void, std::string> GtkApplication::build()
{
    // Only the bridge script knows this secret; every message from the page must carry it.
    auto secret = random_hex(24);
    if (!secret)
        return std::unexpected("no secret for the command bridge: " + secret.error().message);
    m_secret = std::move(*secret);

    std::error_code no_program;
    m_executable = std::filesystem::read_symlink("/proc/self/exe", no_program);
    auto webkit_dir = m_options.data_directory / "webkit";
    WebKitWebsiteDataManager* data_manager = webkit_website_data_manager_new(
        "base-data-directory", (webkit_dir / "data").c_str(),
        "base-cache-directory", (webkit_dir / "cache").c_str(),
        nullptr);
    m_web_context = webkit_web_context_new_with_website_data_manager(data_manager);
    g_object_unref(data_manager);

    std::string scheme(config::app_scheme);
    webkit_web_context_register_uri_scheme(m_web_context, scheme.c_str(), &GtkApplication::serve_app_scheme, this, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(m_web_context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
    std::string stream_scheme(config::stream_scheme);
    webkit_web_context_register_uri_scheme(m_web_context, stream_scheme.c_str(), &GtkApplication::serve_stream_scheme, this, nullptr);
    webkit_security_manager_register_uri_scheme_as_secure(security, stream_scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, stream_scheme.c_str());

    if (m_options.automation) {
        webkit_web_context_set_automation_allowed(m_web_context, TRUE);
        g_signal_connect(m_web_context, "automation-started", G_CALLBACK(on_automation_started), this);
    }

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    std::string allow = std::string(config::app_origin) + "/*";
    char const* allow_list[] = { allow.c_str(), nullptr };
    std::string source = bridge_script(m_secret, m_options.bare);
    WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
    std::string handler(message_handler_name);
    g_signal_connect(content, ("script-message-with-reply-received::" + handler).c_str(), G_CALLBACK(on_script_message), this);
    if (!webkit_user_content_manager_register_script_message_handler_with_reply(content, handler.c_str(), nullptr))
        return std::unexpected("the command bridge could not be registered");

    m_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW,
        "web-context", m_web_context,
        "user-content-manager", content,
        "is-controlled-by-automation", gboolean(m_options.automation),
        nullptr));
    g_object_unref(content);
    g_object_ref_sink(m_view);

    WebKitSettings* settings = webkit_web_view_get_settings(m_view);
    webkit_settings_set_enable_developer_extras(settings, TRUE);
    webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
    // Without a graphics processor the page is drawn directly, not composited in software.
    if (!has_render_node())
        webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);

    g_signal_connect(m_view, "close", G_CALLBACK(on_view_close), this);
    g_signal_connect(m_view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);
    g_signal_connect(m_view, "load-changed", G_CALLBACK(on_load_changed), this);
    g_signal_connect(m_view, "decide-policy", G_CALLBACK(on_decide_policy), this);
    g_signal_connect(m_view, "drag-motion", G_CALLBACK(on_drag_motion), this);
    g_signal_connect(m_view, "drag-leave", G_CALLBACK(on_drag_leave), this);
    g_signal_connect(m_view, "drag-drop", G_CALLBACK(on_drag_drop), this);
    g_signal_connect(m_view, "drag-data-received", G_CALLBACK(on_drag_data_received), this);

    m_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_widget_set_name(m_window, "tessel-main");
    gtk_style_context_add_class(gtk_widget_get_style_context(m_window), "tessel-main");
    gtk_window_set_title(GTK_WINDOW(m_window), std::string(config::window_title).c_str());
    // The installed icon of the desktop entry; without it the window manager shows its default.
    gtk_window_set_icon_name(GTK_WINDOW(m_window), std::string(config::identifier).c_str());
    gtk_window_set_default_size(GTK_WINDOW(m_window), config::initial_width, config::initial_height);
    GdkGeometry geometry {};
    geometry.min_width = config::minimum_width;
    geometry.min_height = config::minimum_height;
    gtk_window_set_geometry_hints(GTK_WINDOW(m_window), nullptr, &geometry, GDK_HINT_MIN_SIZE);
    // The page draws the title bar and its buttons. An empty title-bar widget keeps GTK's client-side
    // decorations (resize edges, shadow) without a visible native title bar.
    GtkWidget* titlebar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_widget_set_size_request(titlebar, -1, 0);
    GtkCssProvider* flat = gtk_css_provider_new();
    gtk_css_provider_load_from_data(flat,
        ".titlebar { min-height: 0; padding: 0; margin: 0; border: none; background: none; box-shadow: none; }", -1, nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(titlebar), GTK_STYLE_PROVIDER(flat), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(flat);
    gtk_window_set_titlebar(GTK_WINDOW(m_window), titlebar);
    gtk_container_add(GTK_CONTAINER(m_window), GTK_WIDGET(m_view));
    g_signal_connect(m_window, "delete-event", G_CALLBACK(on_window_delete), this);
    g_signal_connect(m_window, "window-state-event", G_CALLBACK(on_window_state), this);

    std::string entry = std::string(config::app_origin) + "/" + std::string(config::entry_document);
    webkit_web_view_load_uri(m_view, entry.c_str());
    return {};
}

int GtkApplication::run()
{
    m_loop = g_main_loop_new(nullptr, FALSE);
    g_main_loop_run(m_loop);
    g_main_loop_unref(m_loop);
    m_loop = nullptr;
    if (m_relaunch && !m_options.arguments.empty()) {
        std::vector<char*> argv;
        for (auto& argument : m_options.arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        execv(m_executable.empty() ? "/proc/self/exe" : m_executable.c_str(), argv.data());
    }
    return m_exit_status;
}

std::expected<void, std::string> initialize_toolkit(int& argc, char**& argv)
{
    g_set_prgname(std::string(config::program_name).c_str());
    g_set_application_name(std::string(config::product_name).c_str());
    // Without a graphics processor the toolkit's OpenGL would be software-drawn and is never used:
    // the page is drawn without compositing and the window with cairo. Opening it costs about 50 ms
    // of every launch. The setting is read once here, so it is taken back before any process we
    // start (the web engine's, an application opening a file) could inherit it.
    bool const quiet_gl = !has_render_node() && !g_getenv("GDK_GL");
    if (quiet_gl)
        g_setenv("GDK_GL", "disable", TRUE);
    bool const opened = gtk_init_check(&argc, &argv);
    if (quiet_gl)
        g_unsetenv("GDK_GL");
    if (!opened)
        return std::unexpected("cannot open a display (is DISPLAY or WAYLAND_DISPLAY set?)");
    return {};
}

std::expected<std::unique_ptr<Application>, std::string> build_application(Options options,
    std::shared_ptr<Context const> context, InvokeHandler invoke)
{
    auto application = std::make_unique<GtkApplication>(std::move(options), std::move(context), std::move(invoke));
    if (auto built = application->build(); !built)
        return std::unexpected(built.error());
    return application;
}

}
