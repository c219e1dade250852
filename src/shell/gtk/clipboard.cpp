/*
 * Reads the GTK clipboard for callers on other threads. Each public function hands a request to
 * the main thread through executor().run_on_main and blocks in ask_on_main. It waits until GTK's
 * asynchronous callback answers a shared Waiter or answer_timeout passes. The Waiter passes
 * through GTK's C callbacks as a heap-held shared_ptr: hold allocates that holder and release
 * takes it back and frees it, so each request is released once, by the callback that ends it.
 */
#include "shell/gtk/clipboard.h"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>

#include <gtk/gtk.h>

#include "shell/shell.h"

namespace tessel::shell {

namespace {

// A clipboard owner that never answers must not hold the command forever.
constexpr auto answer_timeout = std::chrono::seconds(5);

// Shared by the waiting thread and the main-thread callback; the mutex guards answered and value.
template <typename T>
struct Waiter {
    std::mutex mutex;
    std::condition_variable done;
    bool answered = false;
    T value {};

    void answer(T result)
    {
        std::lock_guard lock(mutex);
        // Only the first answer is kept, so a value already read cannot change under the reader.
        if (answered)
            return;
        value = std::move(result);
        answered = true;
        done.notify_all();
    }
};

// Runs `request` on the main thread with the waiter to answer; waits for the answer (or the timeout,
// after which a late answer lands in the waiter that the request still shares, harmlessly).
template <typename T>
T ask_on_main(std::function<void(std::shared_ptr<Waiter<T>>)> request)
{
    auto waiter = std::make_shared<Waiter<T>>();
    executor().run_on_main([request = std::move(request), waiter] { request(waiter); });
    std::unique_lock lock(waiter->mutex);
    // The predicate covers spurious wake-ups and an answer that came before the wait began; on
    // timeout the default T comes back, an empty vector or nullopt.
    if (!waiter->done.wait_for(lock, answer_timeout, [&] { return waiter->answered; }))
        return T {};
    return waiter->value;
}

GtkClipboard* system_clipboard()
{
    // The CLIPBOARD selection, not the PRIMARY one.
    return gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
}

template <typename T>
auto* hold(std::shared_ptr<Waiter<T>> waiter)
{
    // The heap copy keeps the waiter alive while GTK holds only a gpointer; release must free it.
    return new std::shared_ptr<Waiter<T>>(std::move(waiter));
}

template <typename T>
std::shared_ptr<Waiter<T>> release(gpointer data)
{
    auto* held = static_cast<std::shared_ptr<Waiter<T>>*>(data);
    // Moving out before the delete leaves the caller holding the only reference from this holder.
    auto waiter = std::move(*held);
    delete held;
    return waiter;
}

}

std::vector<std::string> gtk_clipboard_file_paths()
{
    using Paths = std::vector<std::string>;
    return ask_on_main<Paths>([](std::shared_ptr<Waiter<Paths>> waiter) {
        gtk_clipboard_request_uris(system_clipboard(), [](GtkClipboard*, gchar** uris, gpointer data) {
            auto waiter = release<Paths>(data);
            Paths paths;
            // uris may be null when the clipboard holds no URIs, which answers an empty list.
            for (gchar** uri = uris; uri && *uri; ++uri) {
                // Only local files count; web addresses and other locations are not documents to open.
                if (char* path = g_filename_from_uri(*uri, nullptr, nullptr)) {
                    paths.emplace_back(path);
                    g_free(path);
                }
            }
            waiter->answer(std::move(paths));
        }, hold(std::move(waiter)));
    });
}

std::optional<std::string> gtk_clipboard_png()
{
    using Image = std::optional<std::string>;
    return ask_on_main<Image>([](std::shared_ptr<Waiter<Image>> waiter) {
        GtkClipboard* clipboard = system_clipboard();
        // PNG as copied is kept byte for byte; any other image type is converted through GdkPixbuf.
        gtk_clipboard_request_contents(clipboard, gdk_atom_intern_static_string("image/png"), [](GtkClipboard* clipboard, GtkSelectionData* selection, gpointer data) {
            gint length = 0;
            guchar const* bytes = selection ? gtk_selection_data_get_data_with_length(selection, &length) : nullptr;
            // The eight-byte PNG file signature; data offered as image/png that does not start
            // with it goes through the pixbuf path instead.
            static constexpr unsigned char signature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
            // Strictly longer than the signature, so a bare signature with no image data is not
            // passed on.
            if (bytes && length > gint(sizeof signature) && std::memcmp(bytes, signature, sizeof signature) == 0) {
                release<Image>(data)->answer(std::string(reinterpret_cast<char const*>(bytes), std::size_t(length)));
                return;
            }
            // The same held pointer is passed on unreleased, so the single release happens in this
            // second callback.
            gtk_clipboard_request_image(clipboard, [](GtkClipboard*, GdkPixbuf* pixbuf, gpointer data) {
                auto waiter = release<Image>(data);
                // No image on the clipboard answers nullopt.
                if (!pixbuf)
                    return waiter->answer(std::nullopt);
                gchar* buffer = nullptr;
                gsize size = 0;
                // A failed PNG encode also answers nullopt.
                if (!gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "png", nullptr, nullptr))
                    return waiter->answer(std::nullopt);
                std::string png(buffer, size);
                g_free(buffer);
                waiter->answer(std::move(png));
            }, data);
        }, hold(std::move(waiter)));
    });
}

std::optional<std::string> gtk_clipboard_text()
{
    using Text = std::optional<std::string>;
    return ask_on_main<Text>([](std::shared_ptr<Waiter<Text>> waiter) {
        gtk_clipboard_request_text(system_clipboard(), [](GtkClipboard*, gchar const* text, gpointer data) {
            auto waiter = release<Text>(data);
            // Null text, as when the clipboard holds none, answers nullopt rather than an empty
            // string.
            waiter->answer(text ? Text(text) : std::nullopt);
        }, hold(std::move(waiter)));
    });
}

}
