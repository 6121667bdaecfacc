// The shared TLS context against a real TLS server on 127.0.0.1, with
// certificates made for the run: verification results and their codes, CA
// changes, ciphers and session resumption.
#include <arpa/inet.h>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <jansson.h>
#include <memory>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "kwvapora.h"
#include "kwvc_error.h"
#include "libkwvc/CloudServer.h"
#include "libkwvc/TlsTestServers.h"
#include "libkwvc/TestCertificates.h"
#include "ssl/ssl_ctx.h"

using kwvctest::TestPki;
using kwvctest::TlsServer;

namespace {

// The outcome of one connection: code stays -1 until set, then holds 0 for a completed request or
// the failure code. The other fields come from the server's JSON reply.
struct Exchange {
    int code = -1;
    bool reused = false;
    std::string version;
    std::string cipher;
};

int connectTo(int port)
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons((uint16_t)port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// One request and its reply; reading the reply also takes in the TLS 1.3
// tickets that the server sends after the handshake.
bool askOnce(SSL *ssl, Exchange &result)
{
    const std::string request = "GET /probe HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n\r\n";
    if (SSL_write(ssl, request.data(), (int)request.size()) != (int)request.size())
        return false;
    std::string reply;
    char buffer[4096];
    size_t headEnd;
    long length = -1;
    // Reads until the head is complete and the whole body is in. For a head ending at offset 100
    // with Content-Length 30, the loop stops once 134 bytes have arrived.
    while (true) {
        int got = SSL_read(ssl, buffer, sizeof buffer);
        if (got <= 0)
            return false;
        reply.append(buffer, (size_t)got);
        headEnd = reply.find("\r\n\r\n");
        if (headEnd == std::string::npos)
            continue;
        // A missing Content-Length counts as an empty body. 16 is the length of "Content-Length:
        // ", so atol starts at the digits.
        size_t at = reply.find("Content-Length: ");
        length = at == std::string::npos ? 0 : atol(reply.c_str() + at + 16);
        if (reply.size() >= headEnd + 4 + (size_t)length)
            break;
    }
    std::string body = reply.substr(headEnd + 4, (size_t)length);
    json_t *root = json_loads(body.c_str(), 0, nullptr);
    if (!root)
        return false;
    // The server reports whether it resumed the session, the protocol version and the cipher it
    // chose, which the tests compare.
    result.reused = json_is_true(json_object_get(root, "reused"));
    result.version = json_string_value(json_object_get(root, "version"));
    result.cipher = json_string_value(json_object_get(root, "cipher"));
    json_decref(root);
    return true;
}

// A handshake as a connection of the library makes it: a TLS object of the
// shared context tied to the connection's peer record.
// The TLS exchange on a connected socket (which it closes).
Exchange exchangeOn(int fd, SSL *ssl, const kwvc_ssl_peer *peer)
{
    Exchange result;
    // Either failure still releases what was passed in, so callers can chain connectTo and
    // kwvc_ssl_new straight into this call. A missing TLS object gives 12 and a missing socket
    // gives 111.
    if (!ssl || fd < 0) {
        result.code = !ssl ? 12 : 111;
        kwvc_ssl_free(ssl);
        if (fd >= 0)
            close(fd);
        return result;
    }
    // A null peer leaves the object untied, the case
    // withoutItsConnectionOrANameEveryServerIsRefused expects to be refused.
    if (peer)
        kwvc_ssl_set_conn(ssl, peer);
    SSL_set_fd(ssl, fd);
    if (SSL_connect(ssl) != 1) {
        // A failed handshake with a verification error is reported through the library's mapping.
        // One that failed for another reason, such as no shared cipher, becomes 111.
        long verify = SSL_get_verify_result(ssl);
        result.code = verify != X509_V_OK ? ssl_verify_result_code(verify) : 111;
    } else {
        // A completed handshake whose request or reply fails gives 104.
        result.code = askOnce(ssl, result) ? 0 : 104;
    }
    kwvc_ssl_shutdown(ssl);
    kwvc_ssl_free(ssl);
    close(fd);
    return result;
}

// Connecting first means a refused port arrives as 111 through exchangeOn.
Exchange exchangeWith(SSL *ssl, int port, const kwvc_ssl_peer *peer) { return exchangeOn(connectTo(port), ssl, peer); }

// A tunnel through the proxy to 127.0.0.1:<port>: the socket, or -1 with the
// proxy's status line in `status`.
int tunnelTo(int proxyPort, int port, std::string &status, const std::string &extraHeaders = {})
{
    int fd = connectTo(proxyPort);
    std::string target = "127.0.0.1:" + std::to_string(port);
    std::string head = "CONNECT " + target + " HTTP/1.1\r\nHost: " + target + "\r\n" + extraHeaders + "\r\n";
    if (fd < 0 || ::write(fd, head.data(), head.size()) != (ssize_t)head.size())
        return -1;
    std::string reply;
    char c;
    // The reply is read one byte at a time so nothing past its blank line is taken from the
    // socket; those bytes belong to the TLS handshake that follows.
    while (reply.find("\r\n\r\n") == std::string::npos && read(fd, &c, 1) == 1)
        reply += c;
    status = reply.substr(0, reply.find("\r\n"));
    // Only a 200 status opens the tunnel; any other reply closes the socket, as the 407 case
    // shows.
    if (status.find(" 200 ") == std::string::npos) {
        close(fd);
        return -1;
    }
    return fd;
}

Exchange exchange(int port, const char *verifyName = "127.0.0.1", const char *sessionKey = nullptr)
{
    // The same session key goes to the new TLS object and to its peer record.
    kwvc_ssl_peer peer{verifyName, sessionKey};
    return exchangeWith(kwvc_ssl_new(sessionKey), port, &peer);
}

class TlsContext : public ::testing::Test {
protected:
    // The certificates are made once for the suite and shared by all its tests, including
    // SessionReuse.
    static void SetUpTestSuite() { pki = new TestPki; }
    static void TearDownTestSuite()
    {
        delete pki;
        pki = nullptr;
    }
    void TearDown() override
    {
        // The TLS context, cipher choice, cache switch and CA environment are process-wide, so
        // they are put back after every test.
        ssl_global_uninit();
        ssl_set_strong_ciphers(1);
        ssl_cache_set_enabled(1);
        unsetenv("SSL_CERT_FILE");
        unsetenv("SSL_CERT_DIR");
    }
    // A server presenting "<name>.pem".
    static std::unique_ptr<TlsServer> server(const std::string &name, const std::vector<std::string> &extra = {})
    {
        // Extra arguments go to the server unchanged, such as a highest protocol version or a
        // cipher list.
        return std::make_unique<TlsServer>(pki->certFile(name), pki->keyFile(name), extra);
    }
    std::string cafile()
    {
        char *value = nullptr;
        EXPECT_EQ(ssl_get_cafile(&value), 0);
        std::string text = value ? value : "(null)";
        free(value);
        return text;
    }
    static TestPki *pki;
};

TestPki *TlsContext::pki = nullptr;

TEST(VerifyResultCode, keepsTheNumbersOfOpenSsl111)
{
    const struct {
        long result;
        int code;
    } cases[] = {
        {X509_V_OK, 0},
        {X509_V_ERR_UNSPECIFIED, 130},
        {X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT, 30002},
        {X509_V_ERR_CERT_HAS_EXPIRED, 30010},
        {X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT, 30018},
        {X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY, 30020},
        {X509_V_ERR_APPLICATION_VERIFICATION, 30050},
        {X509_V_ERR_CRL_PATH_VALIDATION_ERROR, 30054},
        {X509_V_ERR_PATH_LOOP, 130},
        {X509_V_ERR_HOSTNAME_MISMATCH, 130},
        {X509_V_ERR_INVALID_CA, 30024},           // 24 in 1.1.1, 79 in OpenSSL 3
        {X509_V_ERR_NO_ISSUER_PUBLIC_KEY, 30006}, // OpenSSL 3 reuses 24 for this one
    };
    // Expected codes are 30000 plus the OpenSSL 1.1.1 verification number (expired, 10, gives
    // 30010), and results outside the kept set give 130. As a result, the codes do not move with
    // the OpenSSL version in use.
    for (const auto &c : cases)
        EXPECT_EQ(ssl_verify_result_code(c.result), c.code) << c.result;
    EXPECT_STREQ(kwvc_strerror(30018), "KWVAPORA_EX509_V_DEPTH_ZERO_SELF_SIGNED_CERT: self signed certificate");
}

TEST_F(TlsContext, certificateFailuresReachTheCallerAsTheirCodes)
{
    ASSERT_EQ(ssl_set_cafile(pki->caFile().c_str()), 0);
    const struct {
        const char *certificate;
        int code;
    } cases[] = {
        {"server", 0},
        {"expired", 30010},
        {"selfsigned", 30018},
        {"stranger", 30020},
        {"notca-chain", 30024},
        {"wrongname", 30050},
    };
    // Each certificate comes from TestPki: expired dates, a self-signed server, one issued by the
    // other CA, a chain through a certificate without CA rights, and one for other.test.
    for (const auto &c : cases) {
        auto tls = server(c.certificate);
        EXPECT_EQ(exchange(tls->port()).code, c.code) << c.certificate;
    }
}

TEST_F(TlsContext, theVerificationNameStandsInForTheHostName)
{
    ASSERT_EQ(ssl_set_cafile(pki->caFile().c_str()), 0);
    auto tls = server("wrongname");
    EXPECT_EQ(exchange(tls->port(), "other.test").code, 0);
    EXPECT_EQ(exchange(tls->port(), "sub.other.test").code, 0); // the parent-domain rule
    // The numeric address is checked against the certificate's names, so the mismatch comes back
    // as 30050.
    EXPECT_EQ(exchange(tls->port(), "127.0.0.1").code, 30050);
}

TEST_F(TlsContext, withoutItsConnectionOrANameEveryServerIsRefused)
{
    ASSERT_EQ(ssl_set_cafile(pki->caFile().c_str()), 0);
    auto tls = server("server");
    // Even a valid server is refused when the object has no peer record, a null name or an empty
    // one.
    EXPECT_EQ(exchangeWith(kwvc_ssl_new(nullptr), tls->port(), nullptr).code, 30050);
    EXPECT_EQ(exchange(tls->port(), nullptr).code, 30050);
    EXPECT_EQ(exchange(tls->port(), "").code, 30050);
}

TEST_F(TlsContext, aCaChangeTrustsOnlyTheNewCa)
{
    auto ours = server("server");
    auto theirs = server("stranger");
    ASSERT_EQ(ssl_set_cafile(pki->caFile().c_str()), 0);
    ASSERT_EQ(ssl_global_init(), 0);
    EXPECT_EQ(exchange(ours->port()).code, 0);
    EXPECT_EQ(exchange(theirs->port()).code, 30020);

    // madeBefore is created while only the first CA is trusted, and used after the switch.
    SSL *madeBefore = kwvc_ssl_new(nullptr);
    ASSERT_EQ(ssl_set_cafile(pki->otherCaFile().c_str()), 0);
    EXPECT_EQ(exchange(ours->port()).code, 30020);
    EXPECT_EQ(exchange(theirs->port()).code, 0);
    // A TLS object made before the change verifies with the store it started with.
    kwvc_ssl_peer peer{"127.0.0.1", nullptr};
    EXPECT_EQ(exchangeWith(madeBefore, ours->port(), &peer).code, 0);
}

TEST_F(TlsContext, aLocationThatDoesNotLoadIsRefusedAndTheOldOneStays)
{
    std::string garbage = pki->path("garbage.pem");
    std::ofstream(garbage) << "not a certificate\n";
    std::string missing = pki->path("missing.pem");
    // The same checks run once before the shared context exists and once with it, and each round
    // ends by removing the context.
    for (bool withContext : {false, true}) {
        SCOPED_TRACE(withContext ? "with a context" : "before the context exists");
        if (withContext)
            ASSERT_EQ(ssl_global_init(), 0);
        ASSERT_EQ(ssl_set_cafile(pki->caFile().c_str()), 0);
        ASSERT_EQ(ssl_set_cadir(pki->caDir().c_str()), 0);
        // A missing file, text that is no certificate and a directory all fail as a CA file; a
        // missing folder and a plain file fail as a CA directory.
        for (const std::string &bad : {missing, garbage, pki->caDir()})
            EXPECT_EQ(ssl_set_cafile(bad.c_str()), 22) << bad;
        for (const std::string &bad : {pki->path("missing-dir"), pki->caFile()})
            EXPECT_EQ(ssl_set_cadir(bad.c_str()), 22) << bad;
        // Each refused call left the last accepted values in place, and a handshake still succeeds
        // with them.
        EXPECT_EQ(cafile(), pki->caFile());
        char *dir = nullptr;
        ASSERT_EQ(ssl_get_cadir(&dir), 0);
        EXPECT_STREQ(dir, pki->caDir().c_str());
        free(dir);
        auto tls = server("server");
        EXPECT_EQ(exchange(tls->port()).code, 0);
        ssl_global_uninit();
    }
}

// The same through the library's options, which hand the path to the setter.
TEST_F(TlsContext, theCaOptionsRefuseAPathThatDoesNotLoad)
{
    ASSERT_EQ(kwvapora_set_option(nullptr, KWVAPORA_OPT_SSL_CAFILE, pki->caFile().c_str()), 0);
    EXPECT_EQ(kwvapora_set_option(nullptr, KWVAPORA_OPT_SSL_CAFILE, pki->path("missing.pem").c_str()), 22);
    EXPECT_EQ(kwvapora_set_option(nullptr, KWVAPORA_OPT_SSL_CADIR, pki->path("missing-dir").c_str()), 22);
    char *value = nullptr;
    ASSERT_EQ(kwvapora_dup_option(nullptr, KWVAPORA_OPT_SSL_CAFILE, &value), 0);
    EXPECT_STREQ(value, pki->caFile().c_str());
    kwvapora_free_option(nullptr, KWVAPORA_OPT_SSL_CAFILE, value);
}

TEST_F(TlsContext, clearingBothValuesGoesBackToTheSystemAnchors)
{
    // The system anchors come from OpenSSL's default locations, which the
    // environment may move: here they hold only the other CA.
    std::string emptyDir = pki->path("empty");
    mkdir(emptyDir.c_str(), 0700);
    setenv("SSL_CERT_FILE", pki->otherCaFile().c_str(), 1);
    setenv("SSL_CERT_DIR", emptyDir.c_str(), 1);
    auto ours = server("server");
    auto theirs = server("stranger");
    ASSERT_EQ(ssl_set_cafile(pki->caFile().c_str()), 0);
    // While a CA file is set, the anchors from the environment are not used: the stranger's CA is
    // not trusted.
    EXPECT_EQ(exchange(ours->port()).code, 0);
    EXPECT_EQ(exchange(theirs->port()).code, 30020);
    ASSERT_EQ(ssl_set_cafile(nullptr), 0);
    // After clearing, trust comes only from the anchors the environment names, so the two results
    // swap.
    EXPECT_EQ(exchange(ours->port()).code, 30020);
    EXPECT_EQ(exchange(theirs->port()).code, 0);
    EXPECT_EQ(cafile(), "(null)");
}

TEST_F(TlsContext, aCaDirectoryIsTrustedOnItsOwn)
{
    // caDir holds only the first CA under its hash name, so the stranger's chain cannot be built.
    ASSERT_EQ(ssl_set_cadir(pki->caDir().c_str()), 0);
    auto ours = server("server");
    auto theirs = server("stranger");
    EXPECT_EQ(exchange(ours->port()).code, 0);
    EXPECT_EQ(exchange(theirs->port()).code, 30020);
}

TEST_F(TlsContext, reloadingReadsTheCaFileAgain)
{
    std::string file = pki->path("reloaded.pem");
    // A copy of the CA file is used so that it can be rewritten and removed.
    std::ofstream(file, std::ios::trunc) << kwvctest::readFile(pki->caFile());
    ASSERT_EQ(ssl_set_cafile(file.c_str()), 0);
    auto ours = server("server");
    auto theirs = server("stranger");
    EXPECT_EQ(exchange(ours->port()).code, 0);
    std::ofstream(file, std::ios::trunc) << kwvctest::readFile(pki->otherCaFile());
    // The reload reads the rewritten file, so trust moves to the other CA without a new setter
    // call.
    ASSERT_EQ(ssl_reload_certs(), 0);
    EXPECT_EQ(exchange(ours->port()).code, 30020);
    EXPECT_EQ(exchange(theirs->port()).code, 0);
    unlink(file.c_str());
    // With the file gone the reload fails with 22, and the store loaded before stays in use.
    EXPECT_EQ(ssl_reload_certs(), 22);
    EXPECT_EQ(exchange(theirs->port()).code, 0);
}

TEST_F(TlsContext, onlyStrongCiphersAreOfferedUnlessSwitchedOff)
{
    ASSERT_EQ(ssl_set_cafile(pki->caFile().c_str()), 0);
    // The server accepts only a SHA-1 CBC suite, which the strong list leaves out, so the
    // handshake fails with no verification error and gives 111.
    auto sha1Only = server("server", {"--max-version", "1.2", "--ciphers", "ECDHE-ECDSA-AES128-SHA"});
    EXPECT_EQ(exchange(sha1Only->port()).code, 111);
    ASSERT_EQ(ssl_set_strong_ciphers(0), 0);
    Exchange weak = exchange(sha1Only->port());
    EXPECT_EQ(weak.code, 0);
    EXPECT_EQ(weak.cipher, "ECDHE-ECDSA-AES128-SHA");
    ASSERT_EQ(ssl_set_strong_ciphers(1), 0);
    EXPECT_EQ(exchange(sha1Only->port()).code, 111);

    // Left to choose among its defaults, a TLS 1.2 server agrees on a GCM suite from the strong
    // list.
    auto modern = server("server", {"--max-version", "1.2"});
    Exchange strong = exchange(modern->port());
    EXPECT_EQ(strong.code, 0);
    EXPECT_NE(strong.cipher.find("GCM"), std::string::npos) << strong.cipher;
}

TEST_F(TlsContext, evenTheFullListNeverAllowsAServerWithoutCertificate)
{
    ASSERT_EQ(ssl_set_cafile(pki->caFile().c_str()), 0);
    ASSERT_EQ(ssl_set_strong_ciphers(0), 0);
    // Only anonymous suites, which carry no certificate, plus @SECLEVEL=0 so that the server will
    // offer them at all.
    auto anonymous = server("server", {"--max-version", "1.2", "--ciphers", "aNULL:@SECLEVEL=0"});
    EXPECT_EQ(exchange(anonymous->port()).code, 111);
}

// The host program may use OpenSSL itself: the library's teardown must leave
// it working (OPENSSL_cleanup would make every later OpenSSL call fail).
TEST_F(TlsContext, theHostsOwnOpenSslOutlivesTheLibrarysTeardown)
{
    auto tls = server("server");
    std::string caFile = pki->caFile();
    int port = tls->port();
    // EXPECT_EXIT runs the block in a child process, so a broken OpenSSL there cannot spoil later
    // tests. Exit 1 means the host's context could not be set up, and 2 means a failed handshake.
    EXPECT_EXIT(
        {
            ssl_global_init();
            ssl_global_uninit();
            SSL_CTX *own = SSL_CTX_new(TLS_client_method());
            if (!own || SSL_CTX_load_verify_locations(own, caFile.c_str(), nullptr) != 1)
                _exit(1);
            SSL_CTX_set_verify(own, SSL_VERIFY_PEER, nullptr);
            SSL *ssl = SSL_new(own);
            int fd = connectTo(port);
            SSL_set_fd(ssl, fd);
            _exit(SSL_connect(ssl) == 1 ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(TlsContext, aTunnelThroughTheProxyVerifiesTheServerBehindIt)
{
    ASSERT_EQ(ssl_set_cafile(pki->caFile().c_str()), 0);
    auto ours = server("server");
    auto wrong = server("wrongname");
    kwvctest::ConnectProxy proxy;
    kwvc_ssl_peer peer{"127.0.0.1", nullptr}; // no session reuse through a proxy
    std::string status;
    // Each tunnel opens with a CONNECT to the server's port, and the handshake then runs through
    // it. The wrongname server fails verification as it would directly.
    EXPECT_EQ(exchangeOn(tunnelTo(proxy.port(), ours->port(), status), kwvc_ssl_new(nullptr), &peer).code, 0);
    EXPECT_EQ(exchangeOn(tunnelTo(proxy.port(), wrong->port(), status), kwvc_ssl_new(nullptr), &peer).code, 30050);
    auto heads = proxy.heads();
    ASSERT_EQ(heads.size(), 2u);
    // rfind at offset 0 tests that the recorded head starts with the expected CONNECT line.
    EXPECT_EQ(heads[0].rfind("CONNECT 127.0.0.1:" + std::to_string(ours->port()) + " HTTP/1.1\r\n", 0), 0u);
}

TEST_F(TlsContext, aProxyWithBasicAuthenticationWantsCredentials)
{
    ASSERT_EQ(ssl_set_cafile(pki->caFile().c_str()), 0);
    auto ours = server("server");
    kwvctest::ConnectProxy proxy({"--basic", "user:secret"});
    std::string status;
    // Without credentials the proxy answers 407 and no tunnel is returned.
    EXPECT_EQ(tunnelTo(proxy.port(), ours->port(), status), -1);
    EXPECT_EQ(status, "HTTP/1.1 407 Proxy Authentication Required");
    // "user:secret" in Base64.
    int fd = tunnelTo(proxy.port(), ours->port(), status, "Proxy-Authorization: Basic dXNlcjpzZWNyZXQ=\r\n");
    kwvc_ssl_peer peer{"127.0.0.1", nullptr};
    EXPECT_EQ(exchangeOn(fd, kwvc_ssl_new(nullptr), &peer).code, 0);
}

class SessionReuse : public TlsContext, public ::testing::WithParamInterface<const char *> {};

TEST_P(SessionReuse, aSecondConnectionToTheSameServerResumes)
{
    ASSERT_EQ(ssl_set_cafile(pki->caFile().c_str()), 0);
    auto tls = server("server", {"--max-version", GetParam()});
    // Sessions are cached under this key; the same key leads the second connection to resume.
    const char *key = "127.0.0.1:100007f";
    Exchange first = exchange(tls->port(), "127.0.0.1", key);
    ASSERT_EQ(first.code, 0);
    EXPECT_FALSE(first.reused);
    // The reported version matches the highest version the parameter allowed.
    EXPECT_EQ(first.version, std::string("TLSv") + GetParam());
    // TLS 1.2: one session for many uses; TLS 1.3: one ticket per use, two per handshake.
    bool tls13 = std::string(GetParam()) == "1.3";
    EXPECT_EQ(ssl_cache_session_count(key), tls13 ? 2u : 1u);
    Exchange second = exchange(tls->port(), "127.0.0.1", key);
    ASSERT_EQ(second.code, 0);
    EXPECT_TRUE(second.reused);
    // Another key (another address of the host) starts afresh.
    EXPECT_FALSE(exchange(tls->port(), "127.0.0.1", "127.0.0.1:200007f").reused);
    // With no key the connection does not resume either.
    EXPECT_FALSE(exchange(tls->port(), "127.0.0.1", nullptr).reused);
}

INSTANTIATE_TEST_SUITE_P(Versions, SessionReuse, ::testing::Values("1.2", "1.3"));

TEST_F(TlsContext, aCacheSwitchedOffBeforeTheContextStaysOff)
{
    ASSERT_EQ(ssl_set_cafile(pki->caFile().c_str()), 0);
    // The switch is set before ssl_global_init, and the second connection below shows the new
    // context honours it.
    ASSERT_EQ(ssl_cache_set_enabled(0), 0);
    ASSERT_EQ(ssl_global_init(), 0);
    auto tls = server("server", {"--max-version", "1.2"});
    const char *key = "127.0.0.1:100007f";
    ASSERT_EQ(exchange(tls->port(), "127.0.0.1", key).code, 0);
    EXPECT_FALSE(exchange(tls->port(), "127.0.0.1", key).reused);
    // Turning the cache on again takes effect at once: the first connection stores a session and
    // the next resumes it.
    ASSERT_EQ(ssl_cache_set_enabled(1), 0);
    ASSERT_EQ(exchange(tls->port(), "127.0.0.1", key).code, 0);
    EXPECT_TRUE(exchange(tls->port(), "127.0.0.1", key).reused);
}

} // namespace
