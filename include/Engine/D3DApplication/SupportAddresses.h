// Where the program's error messages send the user. The messages that end in these
// addresses are translated as whole texts in "Languages.xml": an address changed
// here must be changed there too.
#pragma once

inline constexpr const char* kHelpPageAddress = "https://www.example.com/support";
inline constexpr const char* kSupportMailAddress = "support@example.com";

// The crash report's mail goes straight to the support domain's mail exchanger, and
// its From address is the user's name at the support mail domain.
inline constexpr const char* kSupportMailExchangerHost = "mail.example.com";
inline constexpr const char* kSupportMailDomain = "example.com";
