// Certificates made at test time with OpenSSL: a test CA, server certificates
// for 127.0.0.1, expired, wrong-name and self-signed ones, and any name list a
// host-name test needs. Nothing is committed: every run makes fresh keys.
#pragma once

#include <memory>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <string>
#include <vector>

namespace kwvctest {

struct X509Deleter {
    void operator()(X509 *certificate) const { X509_free(certificate); }
};
struct KeyDeleter {
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
using X509Ptr = std::unique_ptr<X509, X509Deleter>;
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyDeleter>;

struct CertificateSpec {
    std::string commonName;               // empty: no Common Name
    std::vector<std::string> dnsNames;    // subjectAltName DNS entries; may hold NUL bytes
    std::vector<std::string> ipAddresses; // subjectAltName IP entries (dotted IPv4)
    bool isCa = false;
    int validFromDays = -1; // relative to now
    int validToDays = 365;
};

struct Certificate {
    X509Ptr x509;
    KeyPtr key;
    std::string pem() const;
    std::string keyPem() const;
};

// Signed by `issuer`, or self-signed without one.
Certificate makeCertificate(const CertificateSpec &spec, const Certificate *issuer = nullptr);

// A temporary folder with PEM files of a small public-key infrastructure:
//   ca.pem / otherca.pem        two unrelated test CAs
//   server.pem (+ key)          SAN DNS "127.0.0.1", DNS "localhost", IP 127.0.0.1; by ca
//   expired.pem, wrongname.pem  by ca: expired yesterday / names only "other.test"
//   selfsigned.pem              a self-signed server certificate for 127.0.0.1
//   stranger.pem                for 127.0.0.1, by otherca
//   notca-chain.pem             for 127.0.0.1, issued by a certificate of ca that is not a CA
//   cadir/                      ca.pem under its OpenSSL hash name
class TestPki {
public:
    TestPki();
    ~TestPki();
    TestPki(const TestPki &) = delete;
    TestPki &operator=(const TestPki &) = delete;

    const std::string &folder() const { return m_folder; }
    std::string path(const std::string &name) const { return m_folder + "/" + name; }
    std::string caFile() const { return path("ca.pem"); }
    std::string otherCaFile() const { return path("otherca.pem"); }
    std::string caDir() const { return path("cadir"); }
    // "<name>.pem" and "<name>.key" of a server certificate.
    std::string certFile(const std::string &name) const { return path(name + ".pem"); }
    std::string keyFile(const std::string &name) const { return path(name + ".key"); }

private:
    void write(const std::string &name, const std::string &text) const;
    void writeServer(const std::string &name, const Certificate &certificate, const std::string &chain = {}) const;
    std::string m_folder;
};

} // namespace kwvctest
