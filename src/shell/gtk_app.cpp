// The GTK 3 + WebKitGTK implementation of the shell.
#include <cstdio>
#include <cstdlib>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <sys/random.h>
#include <unistd.h>

#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include "app_config.h"
#include "panic.h"
#include "logs.h"
#include "commands/registry.h"
#include "shell/bridge_script.h"
#include "shell/gtk_clipboard.h"
#include "shell/updates.h"
#include "shell/shell.h"

namespace tessel::shell {

namespace {

using nlohmann::json;

// ---- executor -----------------------------------------------------------------------------------

class GlibExecutor final : public commands::Executor {
public:
    // A shared, non-exclusive pool of at most four threads. Each job is a heap-allocated
    // std::function, which run_job runs.
    GlibExecutor()
    {
        m_pool = g_thread_pool_new(&GlibExecutor::run_job, nullptr, 4, FALSE, nullptr);
    }

    void run_in_pool(std::function<void()> work) override
    {
        // From here the pool owns the copy, and run_job deletes it after running it.
        g_thread_pool_push(m_pool, new std::function<void()>(std::move(work)), nullptr);
    }

    void run_on_main(std::function<void()> work) override
    {
        // A null context means the default main context. GLib runs the job at once when the caller
        // can own that context, and otherwise on a later loop iteration. In both cases free_job
        // deletes the function afterwards.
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

    // Returns G_SOURCE_REMOVE so the job runs only once; freeing is left to free_job, the source's
    // destroy notify.
    static gboolean run_once(gpointer data)
    {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
    }

    static void free_job(gpointer data) { delete static_cast<std::function<void()>*>(data); }

    GThreadPool* m_pool;
};

// Draws 24 random bytes and writes them as 48 lowercase hex digits, so a byte 0xa7 becomes "a7".
// getrandom may fill fewer bytes than asked or be interrupted, so the loop retries until all 24
// are filled. Any other error throws, and the GtkApplication constructor throws with it.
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

// Strings of different length return at once. For equal lengths, every byte pair is XORed into one
// accumulator with no early exit, so the run time does not depend on where the strings first
// differ.
bool same_secret(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (size_t i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

// Wraps an answer as {"ok": ..., "value": ...}, in that key order. The replace handler turns
// invalid UTF-8 into U+FFFD instead of throwing while dumping.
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
    // The bridge secret is drawn here once and stays the same for the life of the application.
    // build() hands it to the injected bridge script, and handle_message checks every message
    // against it.
    GtkApplication(Options options, Context context, InvokeHandler invoke)
        : m_options(std::move(options))
        , m_context(std::move(context))
        , m_invoke(std::move(invoke))
        , m_secret(random_secret())
    {
    }

    ~GtkApplication() override = default;

    // Creates the web context, the view and the window, and starts loading the entry page. It must
    // succeed before run() is called.
    std::expected<void, std::string> build();
    int run() override;
    void emit(std::string const& event, json payload) override;
    void raise_window() override;
    std::expected<std::optional<std::string>, std::string> choose_file_to_open(commands::FileFilter const& filter) override;
    std::expected<std::optional<std::string>, std::string> choose_file_to_save(commands::FileFilter const& filter, std::optional<std::string> const& default_name) override;
    std::vector<std::string> clipboard_file_paths() override { return gtk_clipboard_file_paths(); }
    std::optional<std::string> clipboard_png() override { return gtk_clipboard_png(); }
    std::optional<std::string> clipboard_text() override { return gtk_clipboard_text(); }
    void open_inspector() override;
    std::expected<void, std::string> print_view() override;

private:
    static void serve_app_scheme(WebKitURISchemeRequest* request, gpointer self);
    static void serve_stream_scheme(WebKitURISchemeRequest* request, gpointer self);
    static gboolean on_drag_motion(GtkWidget*, GdkDragContext*, gint, gint, guint, gpointer self);
    static void on_drag_leave(GtkWidget*, GdkDragContext*, guint, gpointer self);
    static gboolean on_drag_drop(GtkWidget*, GdkDragContext*, gint, gint, guint, gpointer self);
    static void on_drag_data_received(GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData*, guint, guint, gpointer self);
    static gboolean on_script_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer self);
    static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self);
    static WebKitWebView* on_automation_create_view(WebKitAutomationSession*, gpointer self);
    static void on_view_close(WebKitWebView*, gpointer self);
    static gboolean on_window_delete(GtkWidget*, GdkEvent*, gpointer self);
    static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self);
    static gboolean on_window_configure(GtkWidget*, GdkEvent*, gpointer self);
    static gboolean on_window_focus(GtkWidget*, GdkEvent*, gpointer self);
    static gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer self);
    void report_window_event(Options::WindowEvent::Kind kind);
    static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
    static gboolean on_first_draw(GtkWidget*, cairo_t*, gpointer self);
    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer self);

    void handle_message(std::string_view text, JSCContext* context, WebKitScriptMessageReply* reply);
    void shell_call(std::string_view name, json const& args, commands::Reply reply);
    void show_window();
    void quit(int status);
    std::expected<std::optional<std::string>, std::string> run_file_dialog(bool save, commands::FileFilter const& filter, std::optional<std::string> const& default_name);
    std::optional<std::optional<std::string>> injected_dialog_answer(char const* variable) const;

    Options m_options;
    Context m_context;
    InvokeHandler m_invoke;
    // Compared with the "secret" member of every page message in handle_message.
    std::string m_secret;
    GtkWidget* m_window = nullptr;
    WebKitWebView* m_view = nullptr;
    WebKitWebContext* m_web_context = nullptr;
    // Non-null only while run() is inside the main loop; quit() stops the loop through it.
    GMainLoop* m_loop = nullptr;
    int m_exit_status = 0;
    // Set by the first show_window(), which does the one-time first-frame setup and calls
    // show_all.
    bool m_shown = false;
    // When set, run() re-executes the program after the main loop ends.
    bool m_relaunch = false;
    // Whether the front end decides about closing the window ("close-requested"), and when the
    // request it has not answered yet was sent (0 when none is pending).
    bool m_close_guarded = false;
    gint64 m_close_requested_at = 0;
    // Five seconds in microseconds, the unit of g_get_monotonic_time.
    static constexpr gint64 close_answer_timeout_us = 5'000'000;
    // The program file, resolved at start: after an update replaced it, /proc/self/exe still names
    // the old, unlinked file, and a relaunch must start the new one.
    std::filesystem::path m_executable;
    // Id of the one-shot first-draw handler. It is 0 once the handler has run, or when none was
    // connected.
    gulong m_first_draw_handler = 0;
    bool m_trace_first_frame = false;
    std::string m_first_frame_file;
    // Drag state: a drag is announced once its paths are known; a drop follows "drag-drop".
    bool m_drag_announced = false;
    bool m_drop_pending = false;
    // Id of the pending drag-leave timeout, or 0 when none is pending.
    guint m_leave_source = 0;
};

// Serves the app's scheme from the bundled assets. Only requests whose host is "app" are looked
// up, and the path is percent-decoded first, so "/a%20b.css" is looked up as "/a b.css". A found
// asset answers 200 with its bytes and content type; anything else answers a plain "Not Found"
// 404.
void GtkApplication::serve_app_scheme(WebKitURISchemeRequest* request, gpointer data)
{
    auto* self = static_cast<GtkApplication*>(data);
    // Parsing may fail and return null. The host then stays empty and the request ends as a 404.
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
        // The stream reads straight from the asset's GBytes. The response keeps its own reference,
        // so ours is dropped at once.
        GInputStream* stream = g_memory_input_stream_new_from_bytes(asset->bytes.get());
        response = webkit_uri_scheme_response_new(stream, gint64(g_bytes_get_size(asset->bytes.get())));
        g_object_unref(stream);
        webkit_uri_scheme_response_set_status(response, 200, "OK");
        webkit_uri_scheme_response_set_content_type(response, asset->content_type.c_str());
        soup_message_headers_append(headers, "Content-Type", asset->content_type.c_str());
    } else {
        static constexpr char not_found[] = "Not Found";
        // Static data with no free function: the bytes outlive every stream made over them.
        GInputStream* stream = g_memory_input_stream_new_from_data(not_found, sizeof not_found - 1, nullptr);
        // sizeof counts the closing NUL, hence the minus one, which gives 9 bytes.
        response = webkit_uri_scheme_response_new(stream, sizeof not_found - 1);
        g_object_unref(stream);
        webkit_uri_scheme_response_set_status(response, 404, "Not Found");
        webkit_uri_scheme_response_set_content_type(response, "text/plain; charset=utf-8");
        soup_message_headers_append(headers, "Content-Type", "text/plain; charset=utf-8");
    }
    // Sent on every answer from this scheme, the 404 included, together with nosniff.
    soup_message_headers_append(headers, "Content-Security-Policy", std::string(config::content_security_policy()).c_str());
    soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
}

gboolean GtkApplication::on_script_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data)
{
    auto* self = static_cast<GtkApplication*>(data);
    // Only string messages are accepted. Returning TRUE marks the message as handled, whether it
    // is refused here or answered later through handle_message.
    if (!jsc_value_is_string(message)) {
        webkit_script_message_reply_return_error_message(reply, "refused");
        return TRUE;
    }
    char* text = jsc_value_to_string(message);
    // Copied before g_free because handle_message goes on using the text. A null string becomes
    // empty, which then fails JSON parsing.
    std::string copy = text ? text : "";
    g_free(text);
    self->handle_message(copy, jsc_value_get_context(message), reply);
    return TRUE;
}

// A message passes only when the view shows a page of the app's origin, the text parses as a JSON
// object, its "secret" equals m_secret and "name" is a string. Anything else is answered "refused"
// without saying which check failed. Accepted messages are routed by "kind": "command" goes to the
// invoke handler, "shell" goes to shell_call, and any other kind is rejected.
void GtkApplication::handle_message(std::string_view text, JSCContext* context, WebKitScriptMessageReply* reply)
{
    // Only the app's own top-level document holds the secret; and only while the window shows the app.
    char const* current = webkit_web_view_get_uri(m_view);
    bool own_page = current && std::string_view(current).starts_with(std::string(config::app_origin) + "/");
    // Exceptions are off, so malformed JSON yields a discarded value, which is not an object and
    // is refused.
    json message = json::parse(text, nullptr, false);
    if (!own_page || !message.is_object() || !message.contains("secret") || !message["secret"].is_string()
        || !same_secret(message["secret"].get_ref<std::string const&>(), m_secret)
        || !message.contains("name") || !message["name"].is_string()) {
        webkit_script_message_reply_return_error_message(reply, "refused");
        return;
    }
    std::string kind = message.value("kind", "");
    std::string name = message["name"];
    // Missing args default to an empty object.
    json args = message.contains("args") ? message["args"] : json::object();

    // Keep the reply and its script context until the answer arrives (later, for worker commands).
    webkit_script_message_reply_ref(reply);
    g_object_ref(context);
    // Each deliver must run exactly once: it returns the answer and drops the two references taken
    // above. It may run long after this function has returned, once a command answers.
    auto deliver = [reply, context](commands::Answer answer) {
        std::string body = reply_text(answer);
        JSCValue* value = jsc_value_new_string(context, body.c_str());
        webkit_script_message_reply_return_value(reply, value);
        g_object_unref(value);
        g_object_unref(context);
        webkit_script_message_reply_unref(reply);
    };
    // Test-only commands answer through the shell's own hooks, never straight from the page.
    if (kind == "command" && name.starts_with("e2e_"))
        deliver(commands::Answer::reject(commands::unknown_command_text(name)));
    else if (kind == "command")
        m_invoke(name, std::move(args), std::move(deliver));
    else if (kind == "shell")
        shell_call(name, args, std::move(deliver));
    else
        deliver(commands::Answer::reject("unknown message kind"));
}

// Dispatches by name through one if-chain. Branches that answer for themselves return; all others
// fall through to the single resolve at the end. An unmatched name is rejected as not found, and
// so is a test call when automation or test hooks are off.
void GtkApplication::shell_call(std::string_view name, json const& args, commands::Reply reply)
{
    auto window = GTK_WINDOW(m_window);
    if (name == "show_window") {
        show_window();
    } else if (name == "set_background_color") {
        GdkRGBA colour;
        // A missing or non-string color gives empty text. Whatever the parser refuses is rejected
        // with the text appended.
        std::string text = args.is_object() && args.contains("color") && args["color"].is_string() ? args["color"].get<std::string>() : "";
        if (!gdk_rgba_parse(&colour, text.c_str()))
            return reply(commands::Answer::reject("invalid colour: " + text));
        webkit_web_view_set_background_color(m_view, &colour);
        std::string css = "window.tessel-main { background-color: " + std::string(text) + "; }";
        GtkCssProvider* provider = gtk_css_provider_new();
        // Each successful call adds a provider, and the providers from earlier calls stay on the
        // style context.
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
        // Answers with the window's current maximised state as a JSON boolean.
        return reply(commands::Answer::resolve(bool(gtk_window_is_maximized(window))));
    } else if (name == "close") {
        // Raises delete-event like the user's close button, so the close guard in on_window_delete
        // applies.
        gtk_window_close(window);
    } else if (name == "start_drag") {
        GdkDisplay* display = gtk_widget_get_display(m_window);
        GdkSeat* seat = gdk_display_get_default_seat(display);
        GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
        if (!pointer)
            return reply(commands::Answer::reject("no pointer device"));
        gint x = 0, y = 0;
        gdk_device_get_position(pointer, nullptr, &x, &y);
        // The page counts buttons from 0 and GTK from 1: 0 becomes 1 and 2 becomes 3. A missing or
        // non-integer button also gives 1.
        int button = args.is_object() && args.contains("button") && args["button"].is_number_integer() ? args["button"].get<int>() + 1 : 1;
        // Hands the move to the window manager, starting from the pointer's current root position.
        gtk_window_begin_move_drag(window, button, x, y, gtk_get_current_event_time());
    } else if (name == "message_box") {
        std::string title = args.is_object() ? args.value("title", std::string(config::product_name)) : std::string(config::product_name);
        std::string text = args.is_object() ? args.value("message", std::string()) : std::string();
        GtkWidget* dialog = gtk_message_dialog_new(window, GTK_DIALOG_MODAL, GTK_MESSAGE_INFO, GTK_BUTTONS_OK, "%s", title.c_str());
        gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", text.c_str());
        // The dialog is shown, not run: the call resolves at once, and the dialog destroys itself
        // when answered.
        g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
        gtk_widget_show(dialog);
    } else if (name == "guard_close") {
        // Turns the guard on only for a true "enabled", and forgets any pending close request.
        m_close_guarded = args.is_object() && args.value("enabled", false);
        m_close_requested_at = 0;
    } else if (name == "close_answered") {
        // The page handled a close request and keeps the window (the user cancelled).
        m_close_requested_at = 0;
    } else if (name == "destroy_window") {
        // Answers before quitting, because quit ends the main loop.
        reply(commands::Answer::resolve());
        quit(0);
        return;
    } else if (name == "exit") {
        int code = args.is_object() && args.contains("code") && args["code"].is_number_integer() ? args["code"].get<int>() : 0;
        reply(commands::Answer::resolve());
        quit(code);
        return;
    } else if (name == "e2e_drop" && m_options.automation && m_options.test_hooks) {
        // Simulates a file drop for end-to-end tests; it takes the same path as a real one.
        commands::DragDrop drop { commands::DragDrop::Kind::Drop, {} };
        if (args.is_object() && args.contains("paths") && args["paths"].is_array())
            for (auto const& path : args["paths"])
                if (path.is_string())
                    drop.paths.push_back(path.get<std::string>());
        if (m_options.drag_drop)
            m_options.drag_drop(drop);
    } else if (name == "e2e_window_state" && m_options.automation && m_options.test_hooks) {
        // What the window looks like to the backend: the sidebar state the front end last sent
        // and whether the window manager has the window maximised.
        bool maximized = gtk_window_is_maximized(window);
        // The maximised state is read before this asynchronous call. The sidebar state comes from
        // the command handler. A rejection from it passes through unchanged, and only on success
        // are the two values combined.
        m_invoke("e2e_window_collapsed", json::object(), [reply = std::move(reply), maximized](commands::Answer answer) {
            if (!answer.ok)
                return reply(std::move(answer));
            reply(commands::Answer::resolve(nlohmann::ordered_json { { "collapsed", answer.value }, { "maximized", maximized } }));
        });
        return;
    } else if (name == "update_check") {
        // The flag lets a key from the environment replace the built-in update key.
        return update_check(m_options.automation && m_options.test_hooks, std::move(reply));
    } else if (name == "update_install") {
        if (m_executable.empty())
            return reply(commands::Answer::reject("the installed program could not be located"));
        return update_install(m_options.automation && m_options.test_hooks, m_executable, *this, std::move(reply));
    } else if (name == "relaunch") {
        // run() sees this flag after the loop stops and starts the program again.
        m_relaunch = true;
        reply(commands::Answer::resolve());
        quit(0);
        return;
    } else {
        return reply(commands::Answer::reject("shell call " + std::string(name) + " not found"));
    }
    // The common answer for branches that did their work without replying themselves.
    reply(commands::Answer::resolve());
}

// With TESSEL_STARTUP_TRACE=1, the first frame drawn after the window appears is announced on
// standard error; the start-up benchmark waits for that line. End-to-end tests (automation with
// test hooks) may also ask for that frame as a PNG file in TESSEL_E2E_FIRST_FRAME.
gboolean GtkApplication::on_first_draw(GtkWidget* widget, cairo_t*, gpointer data)
{
    auto* self = static_cast<GtkApplication*>(data);
    // Disconnects itself first, so it handles only the first draw after the window is shown.
    // Returning FALSE below lets the draw go on to other handlers.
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
            // Runs as an idle callback at high priority, once this draw handler has returned.
            GdkWindow* native = gtk_widget_get_window(self->m_window);
            // The whole native window is copied as it is on screen. With no native window, or a
            // failed copy, no file is written.
            if (GdkPixbuf* frame = native ? gdk_pixbuf_get_from_window(native, 0, 0, gdk_window_get_width(native), gdk_window_get_height(native)) : nullptr) {
                // Written aside and renamed, so a reader never sees half a file.
                std::string partial = self->m_first_frame_file + ".part";
                // Only a successful save is renamed; a failed one leaves at most the ".part" file.
                if (gdk_pixbuf_save(frame, partial.c_str(), "png", nullptr, nullptr))
                    std::rename(partial.c_str(), self->m_first_frame_file.c_str());
                g_object_unref(frame);
            }
            return G_SOURCE_REMOVE;
        }, self, nullptr);
    }
    return FALSE;
}

// The first call reads the start-up trace and first-frame settings, hooks the first-draw handler
// when either asks for it, and shows all widgets. Every call then presents the window, so later
// calls only bring it forward.
void GtkApplication::show_window()
{
    if (!m_shown) {
        m_shown = true;
        char const* trace = std::getenv("TESSEL_STARTUP_TRACE");
        // Only the exact value "1" enables the trace.
        m_trace_first_frame = trace && std::string_view(trace) == "1";
        if (char const* file = m_options.automation && m_options.test_hooks ? std::getenv("TESSEL_E2E_FIRST_FRAME") : nullptr)
            m_first_frame_file = file;
        // Connected after the view's own draw handler, so it runs once the view has drawn the
        // frame.
        if (m_trace_first_frame || !m_first_frame_file.empty())
            m_first_draw_handler = g_signal_connect_after(m_view, "draw", G_CALLBACK(on_first_draw), this);
        gtk_widget_show_all(m_window);
    }
    gtk_window_present(GTK_WINDOW(m_window));
}

// Records the status that run() returns. Before run() starts the loop, m_loop is null and only the
// status is stored.
void GtkApplication::quit(int status)
{
    m_exit_status = status;
    if (m_loop)
        g_main_loop_quit(m_loop);
}

// Builds a call to the page's dispatch function, with the event name as a JSON string and the
// payload as JSON. For example, emit("close-requested", nullptr) passes "close-requested" and
// null. The script is posted to the main thread, so callers on any thread may emit.
void GtkApplication::emit(std::string const& event, json payload)
{
    std::string script = "window." + std::string(dispatch_function) + "(" + json(event).dump() + ","
        + payload.dump(-1, ' ', false, json::error_handler_t::replace) + ")";
    executor().run_on_main([this, script = std::move(script)] {
        char const* current = m_view ? webkit_web_view_get_uri(m_view) : nullptr;
        // Checked when the script runs, not when it was built, so a page outside the app's origin
        // never receives events.
        if (!current || !std::string_view(current).starts_with(std::string(config::app_origin) + "/"))
            return;
        // Fire and forget: there is no callback, so the script's result and errors are ignored.
        webkit_web_view_evaluate_javascript(m_view, script.c_str(), gssize(script.size()), nullptr, nullptr, nullptr, nullptr, nullptr);
    });
}

// Gives the automation client the app's name, and answers its requests for a new view with the
// existing one, so the session drives the app's own window.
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

// Example with the guard on: a close at time t stores t, emits "close-requested" and keeps the
// window. A second close at t+2s emits again and keeps t. A close at t+6s finds the request
// unanswered for more than five seconds and closes. Returning TRUE keeps the window; FALSE lets
// GTK destroy it after quit.
gboolean GtkApplication::on_window_delete(GtkWidget*, GdkEvent*, gpointer data)
{
    auto* self = static_cast<GtkApplication*>(data);
    // While the front end guards the close, it decides: it may ask about unsaved documents and
    // then destroys the window itself. A page that has not answered an earlier request for a few
    // seconds is not trusted to: the window closes.
    gint64 const now = g_get_monotonic_time();
    bool const unanswered = self->m_close_requested_at != 0 && now - self->m_close_requested_at > close_answer_timeout_us;
    if (self->m_close_guarded && !unanswered) {
        // Only the first unanswered request is stamped, so repeated clicks cannot push the timeout
        // back.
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

// Reports the event kind, whether the native window is iconified (false before it exists) and
// whether the widget is visible.
void GtkApplication::report_window_event(Options::WindowEvent::Kind kind)
{
    if (!m_options.window_event)
        return;
    GdkWindow* native = gtk_widget_get_window(m_window);
    bool minimised = native && (gdk_window_get_state(native) & GDK_WINDOW_STATE_ICONIFIED);
    m_options.window_event({ kind, minimised, bool(gtk_widget_get_visible(m_window)) });
}

gboolean GtkApplication::on_window_configure(GtkWidget*, GdkEvent*, gpointer data)
{
    // configure-event also arrives on moves, and those are reported as Resized too. Returning
    // FALSE lets GTK go on handling the event.
    static_cast<GtkApplication*>(data)->report_window_event(Options::WindowEvent::Kind::Resized);
    return FALSE;
}

gboolean GtkApplication::on_window_focus(GtkWidget*, GdkEvent* event, gpointer data)
{
    // One handler serves both focus-in and focus-out; the event's in flag tells them apart.
    bool gained = event->focus_change.in;
    static_cast<GtkApplication*>(data)->report_window_event(gained ? Options::WindowEvent::Kind::FocusGained : Options::WindowEvent::Kind::FocusLost);
    return FALSE;
}

// Only a change of the maximised bit is reported, so entering fullscreen on its own emits nothing.
gboolean GtkApplication::on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data)
{
    // Maximising is asynchronous (the window manager decides, and may refuse): the page learns
    // the outcome here rather than guessing right after its own request.
    if (event->changed_mask & GDK_WINDOW_STATE_MAXIMIZED)
        static_cast<GtkApplication*>(data)->emit("window-maximized", json { { "maximized", bool(event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) } });
    return FALSE;
}

// In a bare start this runs on every finished load, later navigations included. After the first,
// show_window only presents the window again.
void GtkApplication::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data)
{
    auto* self = static_cast<GtkApplication*>(data);
    // A bare start has no front end to ask for the window; show it once the page is in.
    if (event == WEBKIT_LOAD_FINISHED && self->m_options.bare)
        self->show_window();
}

// An ignored decision returns TRUE to end the decision. FALSE leaves every other case to WebKit's
// default.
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
        // Refuses every file: navigation, whether it comes from a drop or a link.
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
        // The scheme followed by a colon, compared without regard to case, so a URI with a
        // mixed-case scheme is caught as well.
        std::string app_prefix = std::string(config::app_scheme) + ":";
        // The main resource of the main frame always passes, so the window's own page may load the
        // app.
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
    // Restores a minimised window before presenting it.
    gtk_window_deiconify(GTK_WINDOW(m_window));
    gtk_window_present(GTK_WINDOW(m_window));
}

void GtkApplication::open_inspector()
{
    webkit_web_inspector_show(webkit_web_view_get_inspector(m_view));
}

// The job is shared with the two signal handlers. It is freed in "finished", or below when nothing
// is printed. A failure signalled before the call returns becomes this call's error.
std::expected<void, std::string> GtkApplication::print_view()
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
    // On finish, the job and the operation's own reference are released together.
    g_signal_connect(operation, "finished", G_CALLBACK(+[](WebKitPrintOperation* operation, gpointer data) {
        delete static_cast<Job*>(data);
        g_object_unref(operation);
    }), job);

    // With automation, test hooks and a non-empty TESSEL_E2E_PRINT_PATH, the page prints to that
    // file; otherwise the print dialog runs.
    char const* target = m_options.automation && m_options.test_hooks ? std::getenv("TESSEL_E2E_PRINT_PATH") : nullptr;
    bool printing = true;
    if (target && *target) {
        // End-to-end tests print straight into a PDF file, without the dialog.
        GtkPrintSettings* settings = gtk_print_settings_new();
        gtk_print_settings_set_printer(settings, "Print to File");
        gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
        // The path is turned into a file URI. If that conversion fails, no output URI is set.
        if (char* uri = g_filename_to_uri(target, nullptr, nullptr)) {
            gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
            g_free(uri);
        }
        webkit_print_operation_set_print_settings(operation, settings);
        g_object_unref(settings);
        webkit_print_operation_print(operation);
    } else {
        // Runs the modal dialog and blocks until it closes. Only the Print response counts as
        // printing.
        printing = webkit_print_operation_run_dialog(operation, GTK_WINDOW(m_window)) == WEBKIT_PRINT_OPERATION_RESPONSE_PRINT;
    }
    // From here on, a failure signal is logged rather than returned.
    job->returned = true;
    // Copied before the job may be freed below.
    std::optional<std::string> failure = job->failure;
    // A cancelled dialog never reports "finished".
    if (!printing) {
        // Disconnected first, so no later signal can reach the freed job.
        g_signal_handlers_disconnect_by_data(operation, job);
        delete job;
        g_object_unref(operation);
    }
    if (failure)
        return std::unexpected(*failure);
    return {};
}

// There are three outcomes. nullopt, when automation or test hooks are off or the variable is
// unset, means showing the real dialog. An empty inner optional, when the variable is set but
// empty, means the user cancelled. Otherwise the variable's value is the chosen path.
std::optional<std::optional<std::string>> GtkApplication::injected_dialog_answer(char const* variable) const
{
    if (!m_options.automation || !m_options.test_hooks)
        return std::nullopt;
    char const* value = std::getenv(variable);
    if (!value)
        return std::nullopt;
    if (!*value)
        return std::optional<std::string>();
    return std::optional<std::string>(value);
}

std::expected<std::optional<std::string>, std::string> GtkApplication::choose_file_to_open(commands::FileFilter const& filter)
{
    if (auto injected = injected_dialog_answer("TESSEL_E2E_OPEN_PATH"))
        return *injected;
    return run_file_dialog(false, filter, std::nullopt);
}

std::expected<std::optional<std::string>, std::string> GtkApplication::choose_file_to_save(commands::FileFilter const& filter, std::optional<std::string> const& default_name)
{
    if (auto injected = injected_dialog_answer("TESSEL_E2E_SAVE_PATH"))
        return *injected;
    return run_file_dialog(true, filter, default_name);
}

// Runs on a worker thread: the dialog itself lives on the main thread, the worker waits for the answer.
std::expected<std::optional<std::string>, std::string> GtkApplication::run_file_dialog(bool save, commands::FileFilter const& filter, std::optional<std::string> const& default_name)
{
    // Pending is shared by the main-thread job and the waiting caller, so it outlives whichever of
    // them finishes last. The answer is the chosen file's URI, or empty when the dialog was
    // cancelled or gave no URI.
    struct Pending {
        std::mutex mutex;
        std::condition_variable done;
        bool answered = false;
        std::optional<std::string> uri;
    };
    auto pending = std::make_shared<Pending>();
    executor().run_on_main([this, save, filter, default_name, pending] {
        GtkWidget* dialog = gtk_file_chooser_dialog_new(nullptr, GTK_WINDOW(m_window),
            save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN,
            "_Cancel", GTK_RESPONSE_CANCEL, save ? "_Save" : "_Open", GTK_RESPONSE_ACCEPT, nullptr);
        GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
        // Non-local files may be chosen too, and the answer is read as a URI, not as a path.
        gtk_file_chooser_set_local_only(chooser, FALSE);
        GtkFileFilter* file_filter = gtk_file_filter_new();
        gtk_file_filter_set_name(file_filter, filter.name.c_str());
        // Each extension is added both as given and uppercased, so "png" matches "*.png" and
        // "*.PNG".
        for (auto const& extension : filter.extensions) {
            gtk_file_filter_add_pattern(file_filter, ("*." + extension).c_str());
            std::string upper = extension;
            for (auto& c : upper)
                c = char(g_ascii_toupper(c));
            gtk_file_filter_add_pattern(file_filter, ("*." + upper).c_str());
        }
        gtk_file_chooser_add_filter(chooser, file_filter);
        // Save dialogs ask before overwriting a file, and start from default_name when one is
        // given.
        if (save) {
            gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
            if (default_name)
                gtk_file_chooser_set_current_name(chooser, default_name->c_str());
        }
        // gtk_dialog_run runs a nested main loop until the user responds, so other main-thread
        // work goes on while the dialog is open.
        gint response = gtk_dialog_run(GTK_DIALOG(dialog));
        std::optional<std::string> uri;
        if (response == GTK_RESPONSE_ACCEPT) {
            if (char* chosen = gtk_file_chooser_get_uri(chooser)) {
                uri = chosen;
                g_free(chosen);
            }
        }
        gtk_widget_destroy(dialog);
        // The answer is stored under the lock and then notified, so the waiter cannot miss it.
        std::lock_guard lock(pending->mutex);
        pending->uri = std::move(uri);
        pending->answered = true;
        pending->done.notify_all();
    });
    std::unique_lock lock(pending->mutex);
    // The predicate covers spurious wake-ups as well as an answer given before the wait began.
    pending->done.wait(lock, [&] { return pending->answered; });
    return pending->uri;
}

namespace {

std::vector<std::string> dropped_paths(GtkSelectionData* data)
{
    std::vector<std::string> paths;
    gchar** uris = data ? gtk_selection_data_get_uris(data) : nullptr;
    for (gchar** uri = uris; uri && *uri; ++uri) {
        if (char* path = g_filename_from_uri(*uri, nullptr, nullptr)) {
            paths.emplace_back(path);
            g_free(path);
        }
    }
    // g_strfreev accepts null, so an empty selection needs no special case.
    g_strfreev(uris);
    return paths;
}

}

// Motion over the view cancels any pending leave, so leaving and re-entering within 50 ms does not
// end the drag for the page.
gboolean GtkApplication::on_drag_motion(GtkWidget*, GdkDragContext*, gint, gint, guint, gpointer data)
{
    auto* self = static_cast<GtkApplication*>(data);
    if (self->m_leave_source) {
        g_source_remove(self->m_leave_source);
        self->m_leave_source = 0;
    }
    return FALSE; // WebKit goes on to handle the motion (and asks for the data, which announces the drag).
}

// Defers the leave by 50 ms. A drop arriving in that time sets m_drop_pending, which holds back
// the Leave. A Leave is sent only for a drag that was announced with Enter.
void GtkApplication::on_drag_leave(GtkWidget*, GdkDragContext*, guint, gpointer data)
{
    auto* self = static_cast<GtkApplication*>(data);
    // GTK sends "drag-leave" right before "drag-drop" too; only a leave not followed by a drop counts.
    if (self->m_leave_source)
        g_source_remove(self->m_leave_source);
    self->m_leave_source = g_timeout_add(50, [](gpointer data) -> gboolean {
        auto* self = static_cast<GtkApplication*>(data);
        self->m_leave_source = 0;
        if (!self->m_drop_pending && self->m_drag_announced) {
            self->m_drag_announced = false;
            if (self->m_options.drag_drop)
                self->m_options.drag_drop({ commands::DragDrop::Kind::Leave, {} });
        }
        return G_SOURCE_REMOVE;
    }, self);
}

gboolean GtkApplication::on_drag_drop(GtkWidget*, GdkDragContext*, gint, gint, guint, gpointer data)
{
    // Only marks the drop. WebKit then asks for the data, and on_drag_data_received sends the Drop
    // with its paths.
    static_cast<GtkApplication*>(data)->m_drop_pending = true;
    return FALSE;
}

// Data arrives both while hovering, when WebKit asks for it, and after a drop. With a drop
// pending, it sends Drop and resets all drag state. Otherwise the first non-empty list announces
// Enter once per drag, and later deliveries are ignored.
void GtkApplication::on_drag_data_received(GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData* selection, guint, guint, gpointer data)
{
    auto* self = static_cast<GtkApplication*>(data);
    auto paths = dropped_paths(selection);
    if (self->m_drop_pending) {
        self->m_drop_pending = false;
        self->m_drag_announced = false;
        if (self->m_leave_source) {
            g_source_remove(self->m_leave_source);
            self->m_leave_source = 0;
        }
        if (self->m_options.drag_drop)
            self->m_options.drag_drop({ commands::DragDrop::Kind::Drop, std::move(paths) });
    } else if (!self->m_drag_announced && !paths.empty()) {
        self->m_drag_announced = true;
        if (self->m_options.drag_drop)
            self->m_options.drag_drop({ commands::DragDrop::Kind::Enter, std::move(paths) });
    }
}

// Passes stream-scheme requests to the serve_stream option, with the method (GET when WebKit gives
// none), the path and any Range header. Without a handler, the request gets an empty 404.
void GtkApplication::serve_stream_scheme(WebKitURISchemeRequest* request, gpointer data)
{
    auto* self = static_cast<GtkApplication*>(data);
    binary_stream::Request incoming;
    incoming.method = webkit_uri_scheme_request_get_http_method(request) ? webkit_uri_scheme_request_get_http_method(request) : "GET";
    incoming.path = webkit_uri_scheme_request_get_path(request) ? webkit_uri_scheme_request_get_path(request) : "";
    if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request))
        if (char const* range = soup_message_headers_get_one(headers, "Range"))
            incoming.range = range;
    // Released in respond's main-thread job, so respond must run exactly once for each request.
    g_object_ref(request);
    // The response is moved into a shared_ptr so that the job stored in a std::function can carry
    // it without copying the body.
    auto respond = [request](binary_stream::Response response) {
        // WebKit objects are touched on the main thread only; GET answers come from reader threads.
        auto shared = std::make_shared<binary_stream::Response>(std::move(response));
        executor().run_on_main([request, shared] {
            auto& answer = *shared;
            auto* body = new std::string(std::move(answer.body));
            // The body string is handed to GBytes, whose free function deletes it when the last
            // reference goes.
            GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(), [](gpointer text) { delete static_cast<std::string*>(text); }, body);
            GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
            WebKitURISchemeResponse* reply = webkit_uri_scheme_response_new(stream, gint64(g_bytes_get_size(bytes)));
            g_object_unref(stream);
            g_bytes_unref(bytes);
            webkit_uri_scheme_response_set_status(reply, guint(answer.status), nullptr);
            SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
            for (auto const& header : answer.headers) {
                soup_message_headers_append(headers, header.name.c_str(), header.value.c_str());
                // Content-Type also sets the response's own content type; other headers go only
                // into the header list.
                if (header.name == "Content-Type")
                    webkit_uri_scheme_response_set_content_type(reply, header.value.c_str());
            }
            webkit_uri_scheme_response_set_http_headers(reply, headers);
            webkit_uri_scheme_request_finish_with_response(request, reply);
            g_object_unref(reply);
            g_object_unref(request);
        });
    };
    if (self->m_options.serve_stream)
        self->m_options.serve_stream(std::move(incoming), std::move(respond));
    else
        respond(binary_stream::empty_response(404));
}

// Order matters. The web context and its schemes come first, then the content manager with the
// bridge script and message handler, then the view built on both, then the window around the view.
// The entry page loads last, once every handler is connected.
std::expected<void, std::string> GtkApplication::build()
{
    std::error_code no_program;
    // The error_code overload does not throw. On failure the path stays empty, update_install then
    // rejects, and run() falls back to /proc/self/exe.
    m_executable = std::filesystem::read_symlink("/proc/self/exe", no_program);
    auto webkit_dir = m_options.data_directory / "webkit";
    // WebKit keeps its site data under <data_directory>/webkit/data and its cache under
    // <data_directory>/webkit/cache.
    WebKitWebsiteDataManager* data_manager = webkit_website_data_manager_new(
        "base-data-directory", (webkit_dir / "data").c_str(),
        "base-cache-directory", (webkit_dir / "cache").c_str(),
        nullptr);
    m_web_context = webkit_web_context_new_with_website_data_manager(data_manager);
    g_object_unref(data_manager);

    std::string scheme(config::app_scheme);
    webkit_web_context_register_uri_scheme(m_web_context, scheme.c_str(), &GtkApplication::serve_app_scheme, this, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(m_web_context);
    // Registered as secure and CORS-enabled, so the app scheme counts as a secure origin and takes
    // part in CORS requests.
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
    std::string stream_scheme(config::stream_scheme);
    // The stream scheme, served by serve_stream_scheme, gets the same security registration.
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
    // Injected at document start, into top frames only and only for URLs under the app's origin,
    // so frames never see the secret.
    WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
    std::string handler(message_handler_name);
    // The detailed signal name ties this handler to the one message handler registered on the next
    // line.
    g_signal_connect(content, ("script-message-with-reply-received::" + handler).c_str(), G_CALLBACK(on_script_message), this);
    if (!webkit_user_content_manager_register_script_message_handler_with_reply(content, handler.c_str(), nullptr))
        return std::unexpected("the command bridge could not be registered");

    m_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW,
        "web-context", m_web_context,
        "user-content-manager", content,
        "is-controlled-by-automation", gboolean(m_options.automation),
        nullptr));
    // The view holds its own reference to the content manager through the property set above.
    g_object_unref(content);
    // Sinks the floating reference, so m_view holds a reference of its own besides the one the
    // window will take.
    g_object_ref_sink(m_view);

    WebKitSettings* settings = webkit_web_view_get_settings(m_view);
    // Required by open_inspector, which shows the web inspector.
    webkit_settings_set_enable_developer_extras(settings, TRUE);
    webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
    // Turns off the swipe gestures that would navigate back and forward.
    webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);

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
    // A zero-height request keeps the empty title bar from taking up any room.
    gtk_widget_set_size_request(titlebar, -1, 0);
    GtkCssProvider* flat = gtk_css_provider_new();
    gtk_css_provider_load_from_data(flat,
        ".titlebar { min-height: 0; padding: 0; margin: 0; border: none; background: none; box-shadow: none; }", -1, nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(titlebar), GTK_STYLE_PROVIDER(flat), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(flat);
    gtk_window_set_titlebar(GTK_WINDOW(m_window), titlebar);
    gtk_container_add(GTK_CONTAINER(m_window), GTK_WIDGET(m_view));
    // delete-event goes through the close guard. The other window signals feed report_window_event
    // and the "window-maximized" event.
    g_signal_connect(m_window, "delete-event", G_CALLBACK(on_window_delete), this);
    g_signal_connect(m_window, "configure-event", G_CALLBACK(on_window_configure), this);
    g_signal_connect(m_window, "focus-in-event", G_CALLBACK(on_window_focus), this);
    g_signal_connect(m_window, "focus-out-event", G_CALLBACK(on_window_focus), this);
    g_signal_connect(m_window, "window-state-event", G_CALLBACK(on_window_state), this);

    // The entry URL starts with app_origin + "/", the same prefix that handle_message and emit
    // require.
    std::string entry = std::string(config::app_origin) + "/" + std::string(config::entry_document);
    webkit_web_view_load_uri(m_view, entry.c_str());
    return {};
}

// Blocks in the main loop until quit(). Then, when a relaunch was asked for and the arguments are
// known, it replaces the process with the program, given the same arguments. execv returns only on
// failure, and run then returns the status as usual.
int GtkApplication::run()
{
    m_loop = g_main_loop_new(nullptr, FALSE);
    g_main_loop_run(m_loop);
    g_main_loop_unref(m_loop);
    m_loop = nullptr;
    if (m_relaunch && !m_options.arguments.empty()) {
        // execv needs a null-terminated array of mutable strings; the entries point into the
        // Options strings themselves.
        std::vector<char*> argv;
        for (auto& argument : m_options.arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        // Prefers the path resolved at start, which names the new file after an update replaced
        // the program.
        execv(m_executable.empty() ? "/proc/self/exe" : m_executable.c_str(), argv.data());
    }
    return m_exit_status;
}

}

// One executor for the whole process, built on first use. The language guarantees that this static
// is initialised only once, even when two threads reach it first together.
commands::Executor& executor()
{
    static GlibExecutor instance;
    return instance;
}

std::expected<void, std::string> initialize_toolkit(int& argc, char**& argv)
{
    // Set before gtk_init_check, so the toolkit uses these names from the start.
    g_set_prgname(std::string(config::program_name).c_str());
    g_set_application_name(std::string(config::product_name).c_str());
    // gtk_init_check fails instead of exiting when no display can be opened. GTK may remove its
    // own options from argc and argv.
    if (!gtk_init_check(&argc, &argv))
        return std::unexpected("cannot open a display (is DISPLAY or WAYLAND_DISPLAY set?)");
    return {};
}

// The application is returned only when build() succeeds; otherwise it is destroyed here and the
// error is passed on.
std::expected<std::unique_ptr<Application>, std::string> build_application(Options options, Context context, InvokeHandler invoke)
{
    auto application = std::make_unique<GtkApplication>(std::move(options), std::move(context), std::move(invoke));
    if (auto built = application->build(); !built)
        return std::unexpected(built.error());
    return application;
}

}
