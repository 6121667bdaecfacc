// The TLS session cache on its own: uses, the per-key limit, expiry.
#include <chrono>
#include <gtest/gtest.h>
#include <openssl/ssl.h>
#include <thread>
#include <vector>

#include "ssl/ssl_session_cache.h"

namespace {

class SessionCache : public ::testing::Test {
protected:
    void TearDown() override { ssl_cache_free(cache); }
    void make(uint32_t maxSessions, uint32_t expireMs) { cache = ssl_cache_new(maxSessions, expireMs); }
    SSL_SESSION *put(const char *key, uint32_t uses)
    {
        SSL_SESSION *session = SSL_SESSION_new();
        EXPECT_EQ(ssl_cache_put(cache, key, session, uses), 0);
        return session; // the cache holds the only reference
    }
    ssl_cache *cache = nullptr;
};

TEST_F(SessionCache, aSessionIsOfferedAsOftenAsItsUsesAllow)
{
    make(16, 60000);
    SSL_SESSION *tls12 = put("a:1", 0); // 0 stands for the default of 100
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(ssl_cache_get(cache, "a:1"), tls12) << i;
    EXPECT_EQ(ssl_cache_get(cache, "a:1"), nullptr);
    EXPECT_EQ(ssl_cache_count(cache, "a:1"), 0u);

    SSL_SESSION *ticket = put("b:1", 1); // a TLS 1.3 ticket: once
    EXPECT_EQ(ssl_cache_get(cache, "b:1"), ticket);
    EXPECT_EQ(ssl_cache_get(cache, "b:1"), nullptr);
    EXPECT_EQ(ssl_cache_get(cache, "c:1"), nullptr);
}

TEST_F(SessionCache, sessionsOfAKeyTakeTurnsOldestFirst)
{
    make(16, 60000);
    SSL_SESSION *first = put("a:1", 3);
    SSL_SESSION *second = put("a:1", 3);
    EXPECT_EQ(ssl_cache_get(cache, "a:1"), first);
    EXPECT_EQ(ssl_cache_get(cache, "a:1"), second);
    EXPECT_EQ(ssl_cache_get(cache, "a:1"), first);
    EXPECT_EQ(ssl_cache_count(cache, "a:1"), 2u);
}

TEST_F(SessionCache, theSeventeenthSessionOfAKeyPushesOutTheOldest)
{
    make(16, 60000);
    std::vector<SSL_SESSION *> stored;
    for (int i = 0; i < 17; ++i)
        stored.push_back(put("a:1", 0));
    put("other:1", 0);
    EXPECT_EQ(ssl_cache_count(cache, "a:1"), 16u);
    EXPECT_EQ(ssl_cache_get(cache, "a:1"), stored[1]);
    EXPECT_EQ(ssl_cache_count(cache, "other:1"), 1u);
}

TEST_F(SessionCache, anExpiredSessionIsNeverOfferedAndGoesAtTheSweep)
{
    const auto lifetime = std::chrono::milliseconds(200);
    make(16, uint32_t(lifetime.count()));
    put("a:1", 0);
    put("b:1", 0);
    // A sleep is never shorter than asked: both have outlived their lifetime.
    std::this_thread::sleep_for(lifetime + std::chrono::milliseconds(20));
    const auto youngBorn = std::chrono::steady_clock::now();
    SSL_SESSION *young = put("b:1", 0);
    EXPECT_EQ(ssl_cache_get(cache, "a:1"), nullptr);
    EXPECT_EQ(ssl_cache_count(cache, "a:1"), 0u);
    ssl_cache_expire_all(cache);
    // The young one is still young at the sweep unless the machine held this
    // test back for a whole lifetime; then it has honestly expired too.
    if (std::chrono::steady_clock::now() - youngBorn < lifetime) {
        EXPECT_EQ(ssl_cache_count(cache, "b:1"), 1u);
        EXPECT_EQ(ssl_cache_get(cache, "b:1"), young);
    }
}

TEST_F(SessionCache, newLimitsApplyToAnExistingCache)
{
    make(16, 60000);
    ssl_cache_set_limits(cache, 2, 60000);
    put("a:1", 0);
    SSL_SESSION *second = put("a:1", 0);
    put("a:1", 0);
    EXPECT_EQ(ssl_cache_count(cache, "a:1"), 2u);
    EXPECT_EQ(ssl_cache_get(cache, "a:1"), second);
}

} // namespace
