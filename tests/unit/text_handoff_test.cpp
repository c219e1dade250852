/*
 * Tests the text handoff store: park files a text under a fresh token, take returns it at most
 * once within its lifetime, and serve answers stream-scheme requests for a token path through a
 * callback. The tests pass explicit time points, so expiry and eviction order can be checked
 * without waiting. They read the store's bytes and entries members directly to confirm that taking
 * or expiring a text also releases what it counted.
 */
#include "documents/text_handoff.h"

#include <gtest/gtest.h>

using namespace tessel;
using namespace std::chrono_literals;
namespace handoff = tessel::text_handoff;

namespace {

// Returns the value of the first header with exactly this name, or an empty string when none
// matches, so an absent header and an empty one compare alike.
std::string header(binary_stream::Response const& response, std::string_view name)
{
    for (auto const& entry : response.headers)
        if (entry.name == name)
            return entry.value;
    return {};
}

// Sends a request for path "/token" with no body and checks that serve called its callback exactly
// once; the response returned is the one handed to it, or a default one if the callback never ran.
binary_stream::Response request(handoff::Store& store, std::string method, std::string const& token)
{
    binary_stream::Response answer;
    int calls = 0;
    handoff::serve(store, { std::move(method), "/" + token, std::nullopt }, [&](binary_stream::Response response) {
        answer = std::move(response);
        ++calls;
    });
    EXPECT_EQ(calls, 1);
    return answer;
}

}

TEST(TextHandoff, ATokenIsRedeemedOnceAndExpires)
{
    handoff::Store store;
    auto const start = handoff::Clock::now();
    auto const first = handoff::park(store, "first", start);
    auto const second = handoff::park(store, "second", start);
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    EXPECT_TRUE(first->starts_with("text-"));
    // A token is the five-character prefix plus 32 more characters.
    EXPECT_EQ(first->size(), 5u + 32u);

    EXPECT_EQ(handoff::take(store, *first, start), "first");
    EXPECT_EQ(handoff::take(store, *first, start), std::nullopt);
    // Taking at exactly start plus lifetime already fails, so the lifetime bound is exclusive; the
    // expired entry is dropped as well, leaving nothing counted.
    EXPECT_EQ(handoff::take(store, *second, start + handoff::lifetime), std::nullopt);
    EXPECT_EQ(store.bytes, 0u);
    EXPECT_TRUE(store.entries.empty());
}

TEST(TextHandoff, TheOldestTextsGiveWayAtCapacity)
{
    handoff::Store store;
    auto const start = handoff::Clock::now();
    // Each text is just over a third of capacity, so all three cannot fit and parking the third
    // must evict; the later timestamps make a the oldest.
    std::size_t const third = handoff::capacity / 3 + 1;
    auto const a = handoff::park(store, std::string(third, 'a'), start);
    auto const b = handoff::park(store, std::string(third, 'b'), start + 1s);
    auto const c = handoff::park(store, std::string(third, 'c'), start + 2s);
    ASSERT_TRUE(a && b && c);
    EXPECT_LE(store.bytes, handoff::capacity);
    EXPECT_EQ(handoff::take(store, *a, start + 3s), std::nullopt);
    EXPECT_EQ(handoff::take(store, *b, start + 3s)->size(), third);
    EXPECT_EQ(handoff::take(store, *c, start + 3s)->size(), third);
}

TEST(TextHandoff, ServesTheTextOnceOverTheStreamScheme)
{
    handoff::Store store;
    auto const token = handoff::park(store, "caf\xc3\xa9\n");
    ASSERT_TRUE(token);
    EXPECT_TRUE(handoff::names_text("/" + *token));
    EXPECT_FALSE(handoff::names_text("/stream-0123"));

    // Neither a preflight nor a probe uses the token up.
    EXPECT_EQ(request(store, "OPTIONS", *token).status, 204);
    // HEAD is refused with 405 but, like OPTIONS, leaves the token usable for the GET that
    // follows.
    EXPECT_EQ(request(store, "HEAD", *token).status, 405);

    auto const served = request(store, "GET", *token);
    EXPECT_EQ(served.status, 200);
    EXPECT_EQ(served.body, "caf\xc3\xa9\n");
    EXPECT_EQ(header(served, "Content-Type"), "text/plain; charset=utf-8");
    // The length counts bytes, six here, not characters.
    EXPECT_EQ(header(served, "Content-Length"), "6");
    EXPECT_EQ(header(served, "Accept-Ranges"), "");
    EXPECT_EQ(header(served, "Cache-Control"), "no-store");

    // After one GET the token is spent and answers 403, the same answer as for a token that was
    // never parked.
    EXPECT_EQ(request(store, "GET", *token).status, 403);
    EXPECT_EQ(request(store, "GET", "text-unknown").status, 403);
}
