// The calls the page makes of the shell itself (window.tesselShell.call): showing, dragging,
// maximising and closing the window, a message box, the close guard, the updater, exit and
// relaunch. One table maps each name to its member; the end-to-end test hooks sit in a table of
// their own that only automation builds with test hooks consult.
#include <string>
#include <unordered_map>

#include "app/app_config.h"
#include "shell/gtk/application.h"
#include "shell/gtk/updates.h"

namespace tessel::shell {

namespace {

using nlohmann::json;
using Call = void (GtkApplication::*)(json const& args, Reply reply);

// Returns args[key] only when args is an object and that member is a string. A missing key, a
// non-object args or a member of another type all give the fallback, so {"title": 7} yields the
// default title.
std::string text_argument(json const& args, char const* key, std::string fallback = {})
{
    if (args.is_object() && args.contains(key) && args[key].is_string())
        return args[key].get<std::string>();
    return fallback;
}

// Accepts only JSON integers: {"code": 3} gives 3, while {"code": 3.5}, {"code": "3"} or a missing
// key give nullopt, which callers turn into their own default.
std::optional<int> integer_argument(json const& args, char const* key)
{
    if (args.is_object() && args.contains(key) && args[key].is_number_integer())
        return args[key].get<int>();
    return std::nullopt;
}

}

void GtkApplication::shell_call(std::string_view name, json const& args, Reply reply)
{
    // Built once, on the first call. The string_view keys point at string literals, so they stay
    // valid for the life of the program. A name found here always wins over a test hook of the
    // same name.
    static std::unordered_map<std::string_view, Call> const calls {
        { "show_window", &GtkApplication::call_show_window },
        { "set_background_color", &GtkApplication::call_set_background_color },
        { "minimize", &GtkApplication::call_minimize },
        { "toggle_maximize", &GtkApplication::call_toggle_maximize },
        { "is_maximized", &GtkApplication::call_is_maximized },
        { "close", &GtkApplication::call_close },
        { "start_drag", &GtkApplication::call_start_drag },
        { "message_box", &GtkApplication::call_message_box },
        { "guard_close", &GtkApplication::call_guard_close },
        { "close_answered", &GtkApplication::call_close_answered },
        { "destroy_window", &GtkApplication::call_destroy_window },
        { "exit", &GtkApplication::call_exit },
        { "update_check", &GtkApplication::call_update_check },
        { "update_install", &GtkApplication::call_update_install },
        { "relaunch", &GtkApplication::call_relaunch },
    };
    Call call = nullptr;
    if (auto const found = calls.find(name); found != calls.end())
        call = found->second;
#ifdef TESSEL_TEST_HOOKS
    static std::unordered_map<std::string_view, Call> const test_calls {
        { "e2e_drop", &GtkApplication::call_e2e_drop },
        { "e2e_window_state", &GtkApplication::call_e2e_window_state },
    };
    // A test hook is used only when the name matched no ordinary call and test_hooks() is true at
    // the time of the call.
    if (auto const hook = test_calls.find(name); !call && hook != test_calls.end() && test_hooks())
        call = hook->second;
#endif
    // Every path ends in exactly one reply: this rejection, or the member, which takes over the
    // reply.
    if (!call)
        return reply(Answer::reject("shell call " + std::string(name) + " not found"));
    (this->*call)(args, std::move(reply));
}

void GtkApplication::call_show_window(json const&, Reply reply)
{
    show_window();
    reply(Answer::resolve());
}

void GtkApplication::call_set_background_color(json const& args, Reply reply)
{
    GdkRGBA colour;
    // The same text sets both the web view's background and the window's CSS, so the area behind
    // the page and the window itself show one colour.
    std::string const text = text_argument(args, "color");
    if (!gdk_rgba_parse(&colour, text.c_str()))
        return reply(Answer::reject("invalid colour: " + text));
    webkit_web_view_set_background_color(m_view, &colour);
    // gdk_rgba_parse accepted the text, so it is a colour and nothing else.
    std::string const css = "window.tessel-main { background-color: " + text + "; }";
    GtkCssProvider* provider = gtk_css_provider_new();
    // If the CSS does not load, the web view colour set above stays and the call still resolves.
    // Each successful call adds one more provider to the window's style context.
    if (gtk_css_provider_load_from_data(provider, css.c_str(), -1, nullptr))
        gtk_style_context_add_provider(gtk_widget_get_style_context(m_window), GTK_STYLE_PROVIDER(provider), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    // The style context holds its own reference to the provider, so dropping ours does not remove
    // the style.
    g_object_unref(provider);
    reply(Answer::resolve());
}

void GtkApplication::call_minimize(json const&, Reply reply)
{
    gtk_window_iconify(GTK_WINDOW(m_window));
    reply(Answer::resolve());
}

void GtkApplication::call_toggle_maximize(json const&, Reply reply)
{
    auto* window = GTK_WINDOW(m_window);
    if (gtk_window_is_maximized(window))
        gtk_window_unmaximize(window);
    else
        gtk_window_maximize(window);
    reply(Answer::resolve());
}

void GtkApplication::call_is_maximized(json const&, Reply reply)
{
    reply(Answer::resolve(bool(gtk_window_is_maximized(GTK_WINDOW(m_window)))));
}

void GtkApplication::call_close(json const&, Reply reply)
{
    // gtk_window_close raises delete-event just as a user's close would, so this request also
    // passes through on_window_delete and the close guard.
    gtk_window_close(GTK_WINDOW(m_window));
    reply(Answer::resolve());
}

void GtkApplication::call_start_drag(json const& args, Reply reply)
{
    GdkDisplay* display = gtk_widget_get_display(m_window);
    GdkSeat* seat = gdk_display_get_default_seat(display);
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (!pointer)
        return reply(Answer::reject("no pointer device"));
    gint x = 0, y = 0;
    // The position is read in root-window coordinates, which gtk_window_begin_move_drag expects.
    gdk_device_get_position(pointer, nullptr, &x, &y);
    // The page counts mouse buttons from 0 and GTK from 1: button 0 becomes 1 and 2 becomes 3. A
    // missing or non-integer value becomes 1.
    int const button = integer_argument(args, "button").value_or(0) + 1;
    gtk_window_begin_move_drag(GTK_WINDOW(m_window), button, x, y, gtk_get_current_event_time());
    reply(Answer::resolve());
}

void GtkApplication::call_message_box(json const& args, Reply reply)
{
    std::string const title = text_argument(args, "title", std::string(config::product_name));
    std::string const text = text_argument(args, "message");
    GtkWidget* dialog = gtk_message_dialog_new(GTK_WINDOW(m_window), GTK_DIALOG_MODAL, GTK_MESSAGE_INFO, GTK_BUTTONS_OK, "%s", title.c_str());
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", text.c_str());
    // The dialog is shown, not run: the call resolves as soon as it appears, and the response
    // handler destroys it when the user dismisses it.
    g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
    gtk_widget_show(dialog);
    reply(Answer::resolve());
}

void GtkApplication::call_guard_close(json const& args, Reply reply)
{
    // Only a JSON true enables the guard; "enabled": 1, "true" or a missing key all disable it.
    // Either way, any pending close request is forgotten.
    m_close_guarded = args.is_object() && args.contains("enabled") && args["enabled"].is_boolean() && args["enabled"].get<bool>();
    m_close_requested_at = 0;
    reply(Answer::resolve());
}

void GtkApplication::call_close_answered(json const&, Reply reply)
{
    // The page handled a close request and keeps the window (the user cancelled).
    m_close_requested_at = 0;
    reply(Answer::resolve());
}

void GtkApplication::call_destroy_window(json const&, Reply reply)
{
    // Answers first, because quit stops the main loop.
    reply(Answer::resolve());
    quit(0);
}

void GtkApplication::call_exit(json const& args, Reply reply)
{
    reply(Answer::resolve());
    // The exit status comes from "code" when that is a JSON integer, and is 0 otherwise.
    quit(integer_argument(args, "code").value_or(0));
}

void GtkApplication::call_update_check(json const&, Reply reply)
{
    update_check(test_hooks(), std::move(reply));
}

void GtkApplication::call_update_install(json const&, Reply reply)
{
    // m_executable is empty when it could not be resolved at start, and then there is no file to
    // replace.
    if (m_executable.empty())
        return reply(Answer::reject("the installed program could not be located"));
    update_install(test_hooks(), m_executable, *this, std::move(reply));
}

void GtkApplication::call_relaunch(json const&, Reply reply)
{
    // run() reads this after the main loop ends and starts the program again.
    m_relaunch = true;
    reply(Answer::resolve());
    quit(0);
}

#ifdef TESSEL_TEST_HOOKS
void GtkApplication::call_e2e_drop(json const& args, Reply reply)
{
    // Simulates a file drop; it takes the same path as a real one.
    DragDrop drop { DragDrop::Kind::Drop, {} };
    // Non-string entries are skipped, so ["a", 3, "b"] gives a drop with the two paths "a" and
    // "b".
    if (args.is_object() && args.contains("paths") && args["paths"].is_array())
        for (auto const& path : args["paths"])
            if (path.is_string())
                drop.paths.push_back(path.get<std::string>());
    if (m_options.drag_drop)
        m_options.drag_drop(drop);
    reply(Answer::resolve());
}

void GtkApplication::call_e2e_window_state(json const&, Reply reply)
{
    // What the window looks like to the backend: the sidebar state the front end last sent and
    // whether the window manager has the window maximised.
    bool const collapsed = m_options.window_collapsed && m_options.window_collapsed();
    bool const maximized = gtk_window_is_maximized(GTK_WINDOW(m_window));
    reply(Answer::resolve(nlohmann::ordered_json { { "collapsed", collapsed }, { "maximized", maximized } }));
}

#endif

}
