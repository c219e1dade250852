// The app's two URI schemes: "tessel:" serves the embedded front end with its content security
// policy, and "tessel-stream:" hands each request to the backend's stream handler and turns its
// answer back into a WebKit response on the main thread.
#include <memory>
#include <optional>
#include <string>

#include <libsoup/soup.h>

#include "app/app_config.h"
#include "shell/gtk/application.h"

namespace tessel::shell {

// Only the host "app" is served; any other host, an unparsable URI or a path find rejects gets a
// plain-text 404. Every answer, found or not, carries the content security policy and nosniff.
void GtkApplication::serve_app_scheme(WebKitURISchemeRequest* request, gpointer data)
{
    auto* self = static_cast<GtkApplication*>(data);
    // A URI that fails to parse falls back to an empty host and path "/", which ends in a 404
    // because the host is not "app".
    GUri* uri = g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_NONE, nullptr);
    std::string host = uri && g_uri_get_host(uri) ? g_uri_get_host(uri) : "";
    std::string path = uri ? g_uri_get_path(uri) : "/";
    if (uri)
        g_uri_unref(uri);
    // The path is percent-decoded before lookup, so "/a%20b.js" looks up "/a b.js", and an encoded
    // ".." reaches find already decoded, where it is refused.
    char* unescaped = g_uri_unescape_string(path.c_str(), nullptr);
    if (unescaped) {
        path = unescaped;
        g_free(unescaped);
    }

    std::optional<Asset> asset;
    if (host == "app")
        asset = self->m_context->assets->find(path);

    // The content type is set both on the response and in its header list.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    WebKitURISchemeResponse* response;
    if (asset) {
        // The stream takes its own reference to the asset's bytes, so the Asset can go out of
        // scope when this function returns.
        GInputStream* stream = g_memory_input_stream_new_from_bytes(asset->bytes.get());
        response = webkit_uri_scheme_response_new(stream, gint64(g_bytes_get_size(asset->bytes.get())));
        g_object_unref(stream);
        webkit_uri_scheme_response_set_status(response, 200, "OK");
        webkit_uri_scheme_response_set_content_type(response, asset->content_type.c_str());
        soup_message_headers_append(headers, "Content-Type", asset->content_type.c_str());
    } else {
        static constexpr char not_found[] = "Not Found";
        // Static data needs no free function; the length leaves out the array's terminating NUL.
        GInputStream* stream = g_memory_input_stream_new_from_data(not_found, sizeof not_found - 1, nullptr);
        response = webkit_uri_scheme_response_new(stream, sizeof not_found - 1);
        g_object_unref(stream);
        webkit_uri_scheme_response_set_status(response, 404, "Not Found");
        webkit_uri_scheme_response_set_content_type(response, "text/plain; charset=utf-8");
        soup_message_headers_append(headers, "Content-Type", "text/plain; charset=utf-8");
    }
    // Added on the 404 too, so no answer of this scheme goes out without the policy.
    soup_message_headers_append(headers, "Content-Security-Policy", std::string(config::content_security_policy()).c_str());
    soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
}

// Hands each tessel-stream: request to m_options.serve_stream, which may answer later from another
// thread; with no handler set, the request ends at once with an empty 404.
void GtkApplication::serve_stream_scheme(WebKitURISchemeRequest* request, gpointer data)
{
    auto* self = static_cast<GtkApplication*>(data);
    binary_stream::Request incoming;
    // A missing method defaults to GET and a missing path to empty.
    incoming.method = webkit_uri_scheme_request_get_http_method(request) ? webkit_uri_scheme_request_get_http_method(request) : "GET";
    incoming.path = webkit_uri_scheme_request_get_path(request) ? webkit_uri_scheme_request_get_path(request) : "";
    // Range is the only request header forwarded to the handler.
    if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request))
        if (char const* range = soup_message_headers_get_one(headers, "Range"))
            incoming.range = range;
    // Keeps the request alive until respond finishes it; the unref after finishing balances this
    // ref, so respond is expected to run once.
    g_object_ref(request);
    auto respond = [request](binary_stream::Response response) {
        // WebKit objects are touched on the main thread only; GET answers come from reader threads.
        auto shared = std::make_shared<binary_stream::Response>(std::move(response));
        // Held in a shared_ptr so the closure given to run_on_main stays copyable while carrying
        // the response.
        executor().run_on_main([request, shared] {
            auto& answer = *shared;
            // The body moves to the heap and the GBytes frees it through its free function, so
            // WebKit reads it without another copy.
            auto* body = new std::string(std::move(answer.body));
            GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(), [](gpointer text) { delete static_cast<std::string*>(text); }, body);
            GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
            WebKitURISchemeResponse* reply = webkit_uri_scheme_response_new(stream, gint64(g_bytes_get_size(bytes)));
            g_object_unref(stream);
            g_bytes_unref(bytes);
            webkit_uri_scheme_response_set_status(reply, guint(answer.status), nullptr);
            SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
            for (auto const& header : answer.headers) {
                soup_message_headers_append(headers, header.name.c_str(), header.value.c_str());
                // Only the exact spelling "Content-Type" also sets the response's content type;
                // other spellings go only into the header list.
                if (header.name == "Content-Type")
                    webkit_uri_scheme_response_set_content_type(reply, header.value.c_str());
            }
            webkit_uri_scheme_response_set_http_headers(reply, headers);
            // WebKit is given the response here; the local reply and request references are
            // dropped only after it.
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

}
