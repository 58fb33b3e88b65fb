/*
 * Makes throw-away X.509 certificates with OpenSSL: a self-signed root at construction and, on
 * request, server certificates signed with the root's key. Both take the same path: MakeKey,
 * MakeCertificate for the unsigned body, the issuer name, AddExtension, then X509_sign, which
 * comes last because the signature covers everything set before it. The root's PEM file lies in a
 * temporary folder that is removed with the object, while a server's certificate and key are
 * returned as PEM text.
 */
#include "support/TestCertificateAuthority.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace TestSupport {

namespace {

constexpr long kValiditySeconds = 24L * 60 * 60;
// Puts the start of validity a minute into the past, so that a peer whose clock is slightly behind
// accepts a certificate made just now.
constexpr long kStartSlackSeconds = 60;

std::unique_ptr<EVP_PKEY, void (*)(EVP_PKEY*)> MakeKey()
{
    EVP_PKEY* key = EVP_EC_gen("P-256");
    if (key == nullptr)
        throw std::runtime_error("cannot make a test key");
    return {key, EVP_PKEY_free};
}

// Builds the extension from OpenSSL's configuration text, such as "critical,CA:TRUE". X509_add_ext
// stores a copy, so the local one is freed here. The value "hash" is computed from the
// certificate's public key, which must be set before.
void AddExtension(X509* certificate, X509* issuer, int id, const char* value)
{
    X509V3_CTX context;
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, id, value);
    if (extension == nullptr)
        throw std::runtime_error("cannot make a certificate extension");
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

X509* MakeCertificate(EVP_PKEY* subjectKey, const std::string& commonName, long serial)
{
    X509* certificate = X509_new();
    // The field counts from zero: 2 means X.509 v3, the version that allows extensions.
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), serial);
    X509_gmtime_adj(X509_getm_notBefore(certificate), -kStartSlackSeconds);
    X509_gmtime_adj(X509_getm_notAfter(certificate), kValiditySeconds);
    X509_set_pubkey(certificate, subjectKey);
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
    return certificate;
}

std::string ToPem(int (*write)(BIO*, void*), void* object)
{
    BIO* memory = BIO_new(BIO_s_mem());
    write(memory, object);
    char* data = nullptr;
    // data points into the BIO's own buffer, so the text is copied before BIO_free.
    const long size = BIO_get_mem_data(memory, &data);
    std::string text(data, static_cast<size_t>(size));
    BIO_free(memory);
    return text;
}

std::string CertificatePem(X509* certificate)
{
    return ToPem([](BIO* out, void* object) { return PEM_write_bio_X509(out, static_cast<X509*>(object)); },
                 certificate);
}

std::string KeyPem(EVP_PKEY* key)
{
    return ToPem(
        [](BIO* out, void* object) {
            return PEM_write_bio_PrivateKey(out, static_cast<EVP_PKEY*>(object), nullptr, nullptr, 0, nullptr,
                                            nullptr);
        },
        key);
}

// One counter serves authorities and server certificates alike, so serials differ across the whole
// process; the first one handed out is 2.
long NextSerial()
{
    static std::atomic<long> serial = 1;
    return ++serial;
}

} // namespace

void TestCertificateAuthority::KeyFree::operator()(EVP_PKEY* key) const
{
    EVP_PKEY_free(key);
}

void TestCertificateAuthority::CertificateFree::operator()(X509* certificate) const
{
    X509_free(certificate);
}

TestCertificateAuthority::TestCertificateAuthority()
{
    // MakeKey's pointer has a function as its deleter and m_key a KeyFree, so ownership is passed
    // on through release().
    m_key.reset(MakeKey().release());
    // Each authority has a name of its own, so that one never stands for another.
    const long serial = NextSerial();
    m_certificate.reset(
        MakeCertificate(m_key.get(), "Glimm Test Authority " + std::to_string(serial), serial));
    X509* certificate = m_certificate.get();
    X509_set_issuer_name(certificate, X509_get_subject_name(certificate));
    AddExtension(certificate, certificate, NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(certificate, certificate, NID_key_usage, "critical,keyCertSign,cRLSign");
    AddExtension(certificate, certificate, NID_subject_key_identifier, "hash");
    if (X509_sign(certificate, m_key.get(), EVP_sha256()) == 0)
        throw std::runtime_error("cannot sign the test authority");

    std::string pattern = (std::filesystem::temp_directory_path() / "glimm-ca-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make the test authority's folder");
    // mkdtemp has replaced the X's in place, so pattern now holds the real name.
    m_folder = pattern;
    m_caFile = m_folder / "authority.pem";
    // The temporary stream closes at the end of this statement, so the file is flushed before the
    // constructor returns.
    std::ofstream(m_caFile, std::ios::binary) << CertificatePem(certificate);
}

TestCertificateAuthority::~TestCertificateAuthority()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
}

ServerIdentity
TestCertificateAuthority::IssueServerCertificate(const std::vector<std::string>& hostNames) const
{
    if (hostNames.empty())
        throw std::invalid_argument("a server certificate names at least one host");
    std::string alternativeNames;
    // For the hosts a.test and b.test this gives "DNS:a.test,DNS:b.test".
    for (const std::string& host : hostNames)
        alternativeNames += (alternativeNames.empty() ? "DNS:" : ",DNS:") + host;
    auto key = MakeKey();
    std::unique_ptr<X509, CertificateFree> certificate(
        MakeCertificate(key.get(), hostNames.front(), NextSerial()));
    X509_set_issuer_name(certificate.get(), X509_get_subject_name(m_certificate.get()));
    AddExtension(certificate.get(), m_certificate.get(), NID_basic_constraints, "critical,CA:FALSE");
    AddExtension(certificate.get(), m_certificate.get(), NID_ext_key_usage, "serverAuth");
    AddExtension(certificate.get(), m_certificate.get(), NID_subject_alt_name, alternativeNames.c_str());
    if (X509_sign(certificate.get(), m_key.get(), EVP_sha256()) == 0)
        throw std::runtime_error("cannot sign a test server certificate");
    return {CertificatePem(certificate.get()), KeyPem(key.get())};
}

} // namespace TestSupport
