// A throw-away certificate authority for servers tests start: a key and self-signed
// certificate made at construction, its PEM file in a temporary folder that goes with
// it, and server certificates it signs for the host names a test chooses.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

typedef struct evp_pkey_st EVP_PKEY;
typedef struct x509_st X509;

namespace TestSupport {

struct ServerIdentity {
    std::string certificatePem;
    std::string keyPem;
};

class TestCertificateAuthority {
public:
    TestCertificateAuthority();
    ~TestCertificateAuthority();
    TestCertificateAuthority(const TestCertificateAuthority&) = delete;
    TestCertificateAuthority& operator=(const TestCertificateAuthority&) = delete;

    // The authority's certificate as a PEM bundle (for GLIMM_CA_FILE).
    const std::filesystem::path& CaFile() const { return m_caFile; }

    // A fresh key and a certificate for the host names (its subject alternative names).
    ServerIdentity IssueServerCertificate(const std::vector<std::string>& hostNames) const;

private:
    struct KeyFree {
        void operator()(EVP_PKEY* key) const;
    };
    struct CertificateFree {
        void operator()(X509* certificate) const;
    };

    std::unique_ptr<EVP_PKEY, KeyFree> m_key;
    std::unique_ptr<X509, CertificateFree> m_certificate;
    std::filesystem::path m_folder;
    std::filesystem::path m_caFile;
};

} // namespace TestSupport
