// The GTK 3 + WebKitGTK implementation of the shell.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sys/random.h>
#include <unistd.h>

#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include "app_config.h"
#include "panic.h"
#include "shell/bridge_script.h"
#include "shell/shell.h"

namespace tessel::shell {

namespace {

using nlohmann::json;

// ---- executor -----------------------------------------------------------------------------------

class GlibExecutor final : public commands::Executor {
public:
    GlibExecutor()
    {
        m_pool = g_thread_pool_new(&GlibExecutor::run_job, nullptr, 4, FALSE, nullptr);
    }

    void run_in_pool(std::function<void()> work) override
    {
        g_thread_pool_push(m_pool, new std::function<void()>(std::move(work)), nullptr);
    }

    void run_on_main(std::function<void()> work) override
    {
        g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, &GlibExecutor::run_once,
            new std::function<void()>(std::move(work)), &GlibExecutor::free_job);
    }

private:
    static void run_job(gpointer data, gpointer)
    {
        auto* work = static_cast<std::function<void()>*>(data);
        (*work)();
        delete work;
    }

    static gboolean run_once(gpointer data)
    {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
    }

    static void free_job(gpointer data) { delete static_cast<std::function<void()>*>(data); }

    GThreadPool* m_pool;
};

std::string random_secret()
{
    unsigned char bytes[24];
    size_t filled = 0;
    while (filled < sizeof bytes) {
        ssize_t got = getrandom(bytes + filled, sizeof bytes - filled, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw std::runtime_error("no entropy for the bridge secret");
        }
        filled += size_t(got);
    }
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

bool same_secret(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (size_t i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

std::string reply_text(commands::Answer const& answer)
{
    nlohmann::ordered_json envelope = nlohmann::ordered_json::object();
    envelope["ok"] = answer.ok;
    envelope["value"] = answer.value;
    return envelope.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// ---- the application ----------------------------------------------------------------------------

class GtkApplication final : public Application {
public:
    GtkApplication(Options options, Context context, InvokeHandler invoke)
        : m_options(std::move(options))
        , m_context(std::move(context))
        , m_invoke(std::move(invoke))
        , m_secret(random_secret())
    {
    }

    ~GtkApplication() override = default;

    std::expected<void, std::string> build();
    int run() override;
    void emit(std::string const& event, json payload) override;

private:
    static void serve_app_scheme(WebKitURISchemeRequest* request, gpointer self);
    static gboolean on_script_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer self);
    static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self);
    static WebKitWebView* on_automation_create_view(WebKitAutomationSession*, gpointer self);
    static void on_view_close(WebKitWebView*, gpointer self);
    static gboolean on_window_delete(GtkWidget*, GdkEvent*, gpointer self);
    static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
    static gboolean on_first_draw(GtkWidget*, cairo_t*, gpointer self);
    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer self);

    void handle_message(std::string_view text, JSCContext* context, WebKitScriptMessageReply* reply);
    void shell_call(std::string_view name, json const& args, commands::Reply reply);
    void show_window();
    void quit(int status);

    Options m_options;
    Context m_context;
    InvokeHandler m_invoke;
    std::string m_secret;
    GtkWidget* m_window = nullptr;
    WebKitWebView* m_view = nullptr;
    WebKitWebContext* m_web_context = nullptr;
    GMainLoop* m_loop = nullptr;
    int m_exit_status = 0;
    bool m_shown = false;
    bool m_relaunch = false;
    gulong m_first_draw_handler = 0;
};

void GtkApplication::serve_app_scheme(WebKitURISchemeRequest* request, gpointer data)
{
    auto* self = static_cast<GtkApplication*>(data);
    GUri* uri = g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_NONE, nullptr);
    std::string host = uri && g_uri_get_host(uri) ? g_uri_get_host(uri) : "";
    std::string path = uri ? g_uri_get_path(uri) : "/";
    if (uri)
        g_uri_unref(uri);
    char* unescaped = g_uri_unescape_string(path.c_str(), nullptr);
    if (unescaped) {
        path = unescaped;
        g_free(unescaped);
    }

    std::optional<Asset> asset;
    if (host == "app")
        asset = self->m_context.assets->find(path);

    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    WebKitURISchemeResponse* response;
    if (asset) {
        GInputStream* stream = g_memory_input_stream_new_from_bytes(asset->bytes.get());
        response = webkit_uri_scheme_response_new(stream, gint64(g_bytes_get_size(asset->bytes.get())));
        g_object_unref(stream);
        webkit_uri_scheme_response_set_status(response, 200, "OK");
        webkit_uri_scheme_response_set_content_type(response, asset->content_type.c_str());
        soup_message_headers_append(headers, "Content-Type", asset->content_type.c_str());
    } else {
        static constexpr char not_found[] = "Not Found";
        GInputStream* stream = g_memory_input_stream_new_from_data(not_found, sizeof not_found - 1, nullptr);
        response = webkit_uri_scheme_response_new(stream, sizeof not_found - 1);
        g_object_unref(stream);
        webkit_uri_scheme_response_set_status(response, 404, "Not Found");
        webkit_uri_scheme_response_set_content_type(response, "text/plain; charset=utf-8");
        soup_message_headers_append(headers, "Content-Type", "text/plain; charset=utf-8");
    }
    soup_message_headers_append(headers, "Content-Security-Policy", std::string(config::content_security_policy()).c_str());
    soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
}

gboolean GtkApplication::on_script_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data)
{
    auto* self = static_cast<GtkApplication*>(data);
    if (!jsc_value_is_string(message)) {
        webkit_script_message_reply_return_error_message(reply, "refused");
        return TRUE;
    }
    char* text = jsc_value_to_string(message);
    std::string copy = text ? text : "";
    g_free(text);
    self->handle_message(copy, jsc_value_get_context(message), reply);
    return TRUE;
}

void GtkApplication::handle_message(std::string_view text, JSCContext* context, WebKitScriptMessageReply* reply)
{
    // Only the app's own top-level document holds the secret; and only while the window shows the app.
    char const* current = webkit_web_view_get_uri(m_view);
    bool own_page = current && std::string_view(current).starts_with(std::string(config::app_origin) + "/");
    json message = json::parse(text, nullptr, false);
    if (!own_page || !message.is_object() || !message.contains("secret") || !message["secret"].is_string()
        || !same_secret(message["secret"].get_ref<std::string const&>(), m_secret)
        || !message.contains("name") || !message["name"].is_string()) {
        webkit_script_message_reply_return_error_message(reply, "refused");
        return;
    }
    std::string kind = message.value("kind", "");
    std::string name = message["name"];
    json args = message.contains("args") ? message["args"] : json::object();

    // Keep the reply and its script context until the answer arrives (later, for worker commands).
    webkit_script_message_reply_ref(reply);
    g_object_ref(context);
    auto deliver = [reply, context](commands::Answer answer) {
        std::string body = reply_text(answer);
        JSCValue* value = jsc_value_new_string(context, body.c_str());
        webkit_script_message_reply_return_value(reply, value);
        g_object_unref(value);
        g_object_unref(context);
        webkit_script_message_reply_unref(reply);
    };
    if (kind == "command")
        m_invoke(name, std::move(args), std::move(deliver));
    else if (kind == "shell")
        shell_call(name, args, std::move(deliver));
    else
        deliver(commands::Answer::reject("unknown message kind"));
}

void GtkApplication::shell_call(std::string_view name, json const& args, commands::Reply reply)
{
    auto window = GTK_WINDOW(m_window);
    if (name == "show_window") {
        show_window();
    } else if (name == "set_background_color") {
        GdkRGBA colour;
        std::string text = args.is_object() && args.contains("color") && args["color"].is_string() ? args["color"].get<std::string>() : "";
        if (!gdk_rgba_parse(&colour, text.c_str()))
            return reply(commands::Answer::reject("invalid colour: " + text));
        webkit_web_view_set_background_color(m_view, &colour);
        std::string css = "window.tessel-main { background-color: " + std::string(text) + "; }";
        GtkCssProvider* provider = gtk_css_provider_new();
        if (gtk_css_provider_load_from_data(provider, css.c_str(), -1, nullptr))
            gtk_style_context_add_provider(gtk_widget_get_style_context(m_window), GTK_STYLE_PROVIDER(provider), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        g_object_unref(provider);
    } else if (name == "minimize") {
        gtk_window_iconify(window);
    } else if (name == "toggle_maximize") {
        if (gtk_window_is_maximized(window))
            gtk_window_unmaximize(window);
        else
            gtk_window_maximize(window);
    } else if (name == "is_maximized") {
        return reply(commands::Answer::resolve(bool(gtk_window_is_maximized(window))));
    } else if (name == "close") {
        gtk_window_close(window);
    } else if (name == "start_drag") {
        GdkDisplay* display = gtk_widget_get_display(m_window);
        GdkSeat* seat = gdk_display_get_default_seat(display);
        GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
        if (!pointer)
            return reply(commands::Answer::reject("no pointer device"));
        gint x = 0, y = 0;
        gdk_device_get_position(pointer, nullptr, &x, &y);
        int button = args.is_object() && args.contains("button") && args["button"].is_number_integer() ? args["button"].get<int>() + 1 : 1;
        gtk_window_begin_move_drag(window, button, x, y, gtk_get_current_event_time());
    } else if (name == "message_box") {
        std::string title = args.is_object() ? args.value("title", std::string(config::product_name)) : std::string(config::product_name);
        std::string text = args.is_object() ? args.value("message", std::string()) : std::string();
        GtkWidget* dialog = gtk_message_dialog_new(window, GTK_DIALOG_MODAL, GTK_MESSAGE_INFO, GTK_BUTTONS_OK, "%s", title.c_str());
        gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", text.c_str());
        g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
        gtk_widget_show(dialog);
    } else if (name == "exit") {
        int code = args.is_object() && args.contains("code") && args["code"].is_number_integer() ? args["code"].get<int>() : 0;
        reply(commands::Answer::resolve());
        quit(code);
        return;
    } else if (name == "relaunch") {
        m_relaunch = true;
        reply(commands::Answer::resolve());
        quit(0);
        return;
    } else {
        return reply(commands::Answer::reject("shell call " + std::string(name) + " not found"));
    }
    reply(commands::Answer::resolve());
}

// With TESSEL_STARTUP_TRACE=1, the first frame drawn after the window appears is announced on
// standard error; the start-up benchmark waits for that line.
gboolean GtkApplication::on_first_draw(GtkWidget* widget, cairo_t*, gpointer data)
{
    auto* self = static_cast<GtkApplication*>(data);
    g_signal_handler_disconnect(widget, self->m_first_draw_handler);
    self->m_first_draw_handler = 0;
    std::fputs("tessel: first frame drawn\n", stderr);
    std::fflush(stderr);
    return FALSE;
}

void GtkApplication::show_window()
{
    if (!m_shown) {
        m_shown = true;
        if (char const* trace = std::getenv("TESSEL_STARTUP_TRACE"); trace && std::string_view(trace) == "1")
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

void GtkApplication::emit(std::string const& event, json payload)
{
    std::string script = "window." + std::string(dispatch_function) + "(" + json(event).dump() + ","
        + payload.dump(-1, ' ', false, json::error_handler_t::replace) + ")";
    executor().run_on_main([this, script = std::move(script)] {
        char const* current = m_view ? webkit_web_view_get_uri(m_view) : nullptr;
        if (!current || !std::string_view(current).starts_with(std::string(config::app_origin) + "/"))
            return;
        webkit_web_view_evaluate_javascript(m_view, script.c_str(), gssize(script.size()), nullptr, nullptr, nullptr, nullptr, nullptr);
    });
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
    auto* self = static_cast<GtkApplication*>(data);
    gtk_window_close(GTK_WINDOW(self->m_window));
}

gboolean GtkApplication::on_window_delete(GtkWidget*, GdkEvent*, gpointer data)
{
    // Closing the one window ends the application; an exit request is never vetoed here.
    static_cast<GtkApplication*>(data)->quit(0);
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
    return FALSE;
}

std::expected<void, std::string> GtkApplication::build()
{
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

    g_signal_connect(m_view, "close", G_CALLBACK(on_view_close), this);
    g_signal_connect(m_view, "load-changed", G_CALLBACK(on_load_changed), this);
    g_signal_connect(m_view, "decide-policy", G_CALLBACK(on_decide_policy), this);

    m_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_widget_set_name(m_window, "tessel-main");
    gtk_style_context_add_class(gtk_widget_get_style_context(m_window), "tessel-main");
    gtk_window_set_title(GTK_WINDOW(m_window), std::string(config::window_title).c_str());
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
        execv("/proc/self/exe", argv.data());
    }
    return m_exit_status;
}

}

commands::Executor& executor()
{
    static GlibExecutor instance;
    return instance;
}

std::expected<void, std::string> initialize_toolkit(int& argc, char**& argv)
{
    g_set_prgname(std::string(config::program_name).c_str());
    g_set_application_name(std::string(config::product_name).c_str());
    if (!gtk_init_check(&argc, &argv))
        return std::unexpected("cannot open a display (is DISPLAY or WAYLAND_DISPLAY set?)");
    return {};
}

std::expected<std::unique_ptr<Application>, std::string> build_application(Options options, Context context, InvokeHandler invoke)
{
    auto application = std::make_unique<GtkApplication>(std::move(options), std::move(context), std::move(invoke));
    if (auto built = application->build(); !built)
        return std::unexpected(built.error());
    return application;
}

}
