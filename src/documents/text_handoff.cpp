/*
 * Keeps parked texts in a Store under one-time tokens, each handed back by take at most once. park
 * draws an unused token, prunes expired entries and evicts the earliest-expiring ones until the
 * new text fits within capacity. take prunes, then moves the text out. Both hold the store's
 * mutex, and store.bytes stays the sum of parked text sizes because every erase subtracts it.
 * serve answers one stream request by taking the token named in its path.
 */
#include "documents/text_handoff.h"

#include "base/token.h"

#include <algorithm>

namespace tessel::text_handoff {

namespace {

void drop(Store& store, decltype(Store::entries)::iterator at)
{
    store.bytes -= at->second.text.size();
    store.entries.erase(at);
}

void prune(Store& store, Clock::time_point now)
{
    for (auto at = store.entries.begin(); at != store.entries.end();) {
        // The successor is taken before drop, because erasing the entry invalidates `at`.
        auto const next = std::next(at);
        if (at->second.expires <= now)
            drop(store, at);
        at = next;
    }
}

}

Result<std::string> park(Store& store, std::string&& text, Clock::time_point now)
{
    std::lock_guard guard(store.lock);
    std::string token;
    do {
        auto drawn = draw_token(prefix);
        if (!drawn)
            return std::unexpected(drawn.error());
        token = std::move(*drawn);
    } while (store.entries.contains(token));
    prune(store, now);
    // The loop also stops once the store is empty, so a text larger than capacity on its own
    // empties the store and is still parked.
    while (!store.entries.empty() && store.bytes + text.size() > capacity) {
        // Every entry expires one fixed lifetime after its `now`, so the earliest expiry marks the
        // entry parked first.
        auto const oldest = std::ranges::min_element(store.entries, {}, [](auto const& entry) { return entry.second.expires; });
        drop(store, oldest);
    }
    store.bytes += text.size();
    store.entries.emplace(token, Store::Entry { std::move(text), now + lifetime });
    return token;
}

std::optional<std::string> take(Store& store, std::string_view token, Clock::time_point now)
{
    std::lock_guard guard(store.lock);
    prune(store, now);
    auto const at = store.entries.find(token);
    if (at == store.entries.end())
        return std::nullopt;
    std::string text = std::move(at->second.text);
    store.bytes -= text.size();
    store.entries.erase(at);
    return text;
}

bool names_text(std::string_view request_path)
{
    return binary_stream::token_from_path(request_path).starts_with(prefix);
}

void serve(Store& store, binary_stream::Request request, binary_stream::Responder respond)
{
    if (request.method == "OPTIONS")
        return respond(binary_stream::empty_response(204));
    // A probe must not use up the one-time token, so only GET is served.
    if (request.method != "GET")
        return respond(binary_stream::empty_response(405));
    // take removes the entry, so a second request for the same token gets 403.
    auto text = take(store, binary_stream::token_from_path(request.path));
    if (!text)
        return respond(binary_stream::empty_response(403));
    auto builder = binary_stream::base_builder(200, "text/plain; charset=utf-8", text->size());
    // Without Accept-Ranges the page is not invited to ask for byte ranges, which a token already
    // used up could not serve again.
    std::erase_if(builder.headers, [](binary_stream::Header const& header) { return header.name == "Accept-Ranges"; });
    respond(binary_stream::finish(std::move(builder), std::move(*text)));
}

}
