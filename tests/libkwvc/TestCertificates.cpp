/*
 * Makes certificates for the TLS tests with OpenSSL. makeCertificate builds a P-256 key and a
 * version 3 certificate from a CertificateSpec, signed by the given issuer's key or, without one,
 * by its own. Certificate owns the key and certificate and turns them into PEM text through a
 * memory BIO. TestPki uses makeCertificate to fill a fresh temporary folder with two CA files, a
 * key and certificate pair for each server case, and a hashed CA folder, and removes the folder
 * when destroyed. Checked failures throw std::runtime_error through require.
 */
#include "libkwvc/TestCertificates.h"

#include <arpa/inet.h>
#include <cstdlib>
#include <fstream>
#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace kwvctest {

namespace {

void require(bool ok, const char *what)
{
    if (!ok)
        throw std::runtime_error(std::string("test certificate: ") + what);
}

// Takes ownership of the BIO: its contents are copied out before it is freed.
std::string bioText(BIO *bio)
{
    char *data = nullptr;
    long length = BIO_get_mem_data(bio, &data);
    std::string text(data, (size_t)length);
    BIO_free(bio);
    return text;
}

void addExtension(X509 *certificate, X509 *issuer, int nid, const char *value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The issuer is passed so that authority key identifiers can be taken from it; for a
    // self-signed certificate it is the certificate itself.
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION *extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    // X509_add_ext stores a copy, so the local extension is freed after it.
    require(extension && X509_add_ext(certificate, extension, -1) == 1, "extension");
    X509_EXTENSION_free(extension);
}

// Built by hand rather than from configuration text, so that a name may
// carry a NUL byte.
void addAltNames(X509 *certificate, const CertificateSpec &spec)
{
    if (spec.dnsNames.empty() && spec.ipAddresses.empty())
        return;
    GENERAL_NAMES *names = sk_GENERAL_NAME_new_null();
    for (const std::string &dns : spec.dnsNames) {
        GENERAL_NAME *name = GENERAL_NAME_new();
        ASN1_IA5STRING *text = ASN1_IA5STRING_new();
        ASN1_STRING_set(text, dns.data(), (int)dns.size());
        GENERAL_NAME_set0_value(name, GEN_DNS, text);
        sk_GENERAL_NAME_push(names, name);
    }
    for (const std::string &ip : spec.ipAddresses) {
        unsigned char bytes[4];
        // Only IPv4 addresses are accepted; anything else throws, as the four-byte buffer
        // requires.
        require(inet_pton(AF_INET, ip.c_str(), bytes) == 1, "ip address");
        GENERAL_NAME *name = GENERAL_NAME_new();
        ASN1_OCTET_STRING *octets = ASN1_OCTET_STRING_new();
        ASN1_OCTET_STRING_set(octets, bytes, 4);
        GENERAL_NAME_set0_value(name, GEN_IPADD, octets);
        sk_GENERAL_NAME_push(names, name);
    }
    // The extension is encoded from the stack, which is then freed along with the names it owns.
    require(X509_add1_ext_i2d(certificate, NID_subject_alt_name, names, 0, X509V3_ADD_DEFAULT) == 1, "alt names");
    GENERAL_NAMES_free(names);
}

void writeFile(const std::string &path, const std::string &text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    require(out.good(), "write");
}

} // namespace

std::string Certificate::pem() const
{
    BIO *bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, x509.get());
    return bioText(bio);
}

std::string Certificate::keyPem() const
{
    BIO *bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(bio, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    return bioText(bio);
}

Certificate makeCertificate(const CertificateSpec &spec, const Certificate *issuer)
{
    Certificate made;
    made.key.reset(EVP_EC_gen("P-256"));
    require(made.key != nullptr, "key");
    made.x509.reset(X509_new());
    X509 *certificate = made.x509.get();
    // The version field counts from zero, so 2 makes a version 3 certificate, which the extensions
    // need.
    X509_set_version(certificate, 2);
    unsigned char serial[16];
    RAND_bytes(serial, sizeof serial);
    // Clearing the top bit keeps the 16-byte serial a positive integer.
    serial[0] &= 0x7F;
    BIGNUM *number = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(number, X509_get_serialNumber(certificate));
    BN_free(number);
    // Both dates are offsets in days from now. The expired spec, -30 and -1, gives a certificate
    // valid from 30 days ago until yesterday.
    X509_gmtime_adj(X509_getm_notBefore(certificate), (long)spec.validFromDays * 86400);
    X509_gmtime_adj(X509_getm_notAfter(certificate), (long)spec.validToDays * 86400);
    X509_set_pubkey(certificate, made.key.get());
    X509_NAME *subject = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(subject, "O", MBSTRING_ASC, (const unsigned char *)"libkwvc tests", -1, -1, 0);
    if (!spec.commonName.empty())
        X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC, (const unsigned char *)spec.commonName.data(),
                                   (int)spec.commonName.size(), -1, 0);
    // Without an issuer the certificate issues itself, taking its own subject as issuer name and
    // signing with its own key.
    X509 *issuerCertificate = issuer ? issuer->x509.get() : certificate;
    X509_set_issuer_name(certificate, X509_get_subject_name(issuerCertificate));
    addExtension(certificate, issuerCertificate, NID_subject_key_identifier, "hash");
    if (issuer)
        addExtension(certificate, issuerCertificate, NID_authority_key_identifier, "keyid:always");
    // A CA gets critical CA rights and certificate signing; any other certificate is marked as no
    // CA and for server authentication.
    if (spec.isCa) {
        addExtension(certificate, issuerCertificate, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(certificate, issuerCertificate, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        addExtension(certificate, issuerCertificate, NID_basic_constraints, "CA:FALSE");
        addExtension(certificate, issuerCertificate, NID_ext_key_usage, "serverAuth");
    }
    addAltNames(certificate, spec);
    EVP_PKEY *signer = issuer ? issuer->key.get() : made.key.get();
    require(X509_sign(certificate, signer, EVP_sha256()) > 0, "sign");
    return made;
}

TestPki::TestPki()
{
    char pattern[] = "/tmp/kwvc-pki-XXXXXX";
    require(mkdtemp(pattern) != nullptr, "folder");
    m_folder = pattern;
    Certificate ca = makeCertificate({.commonName = "libkwvc test CA", .isCa = true});
    Certificate otherCa = makeCertificate({.commonName = "libkwvc other CA", .isCa = true});
    write("ca.pem", ca.pem());
    write("otherca.pem", otherCa.pem());

    // The local name appears as the common name, among the DNS names and as an IP address.
    CertificateSpec local{.commonName = "127.0.0.1", .dnsNames = {"127.0.0.1", "localhost"},
                          .ipAddresses = {"127.0.0.1"}};
    writeServer("server", makeCertificate(local, &ca));
    CertificateSpec expired = local;
    expired.validFromDays = -30;
    expired.validToDays = -1;
    writeServer("expired", makeCertificate(expired, &ca));
    writeServer("wrongname", makeCertificate({.commonName = "other.test", .dnsNames = {"other.test"}}, &ca));
    writeServer("selfsigned", makeCertificate(local));
    writeServer("stranger", makeCertificate(local, &otherCa));
    // A certificate without CA rights used as an issuer anyway.
    Certificate notCa = makeCertificate({.commonName = "not a CA"}, &ca);
    // The server file carries the leaf followed by notCa's certificate, so the chain through notCa
    // is in the file.
    writeServer("notca-chain", makeCertificate(local, &notCa), notCa.pem());

    require(mkdir(caDir().c_str(), 0700) == 0, "ca folder");
    char hashName[32];
    // The file name is the subject hash in eight hex digits followed by ".0", the form OpenSSL
    // looks up in a CA directory.
    snprintf(hashName, sizeof hashName, "%08lx.0", X509_NAME_hash_ex(X509_get_subject_name(ca.x509.get()), nullptr,
                                                                     nullptr, nullptr));
    write(std::string("cadir/") + hashName, ca.pem());
}

TestPki::~TestPki()
{
    // Removal is skipped when no folder name was stored, and a failure is printed rather than
    // thrown from a destructor.
    if (!m_folder.empty() && system(("rm -rf '" + m_folder + "'").c_str()) != 0)
        fprintf(stderr, "could not remove %s\n", m_folder.c_str());
}

void TestPki::write(const std::string &name, const std::string &text) const { writeFile(path(name), text); }

void TestPki::writeServer(const std::string &name, const Certificate &certificate, const std::string &chain) const
{
    // The .pem file holds the certificate followed by any chain text, and the .key file holds its
    // private key.
    write(name + ".pem", certificate.pem() + chain);
    write(name + ".key", certificate.keyPem());
}

} // namespace kwvctest
