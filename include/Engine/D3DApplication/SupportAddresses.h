// Where the program's error messages send the user. The messages that end in these
// addresses are translated as whole texts in "Languages.xml": an address changed
// here must be changed there too.
#pragma once

inline constexpr const char* kHelpPageAddress = "https://www.example.com/support";
inline constexpr const char* kSupportMailAddress = "support@example.com";
