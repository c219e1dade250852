// The command bridge: messages from the page's script (window.tesselShell) arrive as script
// messages with a reply. Only the app's own top-level document, which alone knows the per-process
// secret, is heard; a command goes to the backend's handler, a shell call to the shell-call table.
// Events go the other way as a script evaluated in the page.
#include <string>

#include "app/app_config.h"
#include "shell/gtk/application.h"
#include "shell/gtk/bridge_script.h"

namespace tessel::shell {

namespace {

using nlohmann::json;

// Compares in time independent of where the texts differ.
bool same_secret(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (size_t i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

std::string reply_text(Answer const& answer)
{
    nlohmann::ordered_json envelope = nlohmann::ordered_json::object();
    envelope["ok"] = answer.ok;
    envelope["value"] = answer.value;
    return envelope.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool is_string_member(json const& object, char const* key)
{
    return object.contains(key) && object[key].is_string();
}

bool showing_the_app(WebKitWebView* view)
{
    char const* current = view ? webkit_web_view_get_uri(view) : nullptr;
    return current && std::string_view(current).starts_with(std::string(config::app_origin) + "/");
}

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
    json message = json::parse(text, nullptr, false);
    if (!showing_the_app(m_view) || !message.is_object() || !is_string_member(message, "secret")
        || !same_secret(message["secret"].get_ref<std::string const&>(), m_secret) || !is_string_member(message, "name")) {
        webkit_script_message_reply_return_error_message(reply, "refused");
        return;
    }
    std::string const kind = is_string_member(message, "kind") ? message["kind"].get<std::string>() : std::string();
    std::string const name = message["name"];
    json args = message.contains("args") ? message["args"] : json::object();

    // Keep the reply and its script context until the answer arrives (later, for worker commands).
    webkit_script_message_reply_ref(reply);
    g_object_ref(context);
    auto deliver = [reply, context](Answer answer) {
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
        deliver(Answer::reject("unknown message kind"));
}

void GtkApplication::emit(std::string const& event, json payload)
{
    std::string script = "window." + std::string(dispatch_function) + "(" + json(event).dump() + ","
        + payload.dump(-1, ' ', false, json::error_handler_t::replace) + ")";
    executor().run_on_main([this, script = std::move(script)] {
        if (!showing_the_app(m_view))
            return;
        webkit_web_view_evaluate_javascript(m_view, script.c_str(), gssize(script.size()), nullptr, nullptr, nullptr, nullptr, nullptr);
    });
}

}
