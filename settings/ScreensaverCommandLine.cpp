#include "settings/ScreensaverCommandLine.h"

#include <climits>
#include <cstring>

namespace {

constexpr char kQuote = '"';
constexpr char kBlank = ' ';

// The text after the program name: a quoted name runs to its closing quote, an
// unquoted one to its first blank (so a blank inside an unquoted path cuts it).
const char* SkipProgramName(const char* text)
{
    if (*text == kQuote) {
        const char* closing = std::strchr(text + 1, kQuote);
        return closing != nullptr ? closing + 1 : text + std::strlen(text);
    }
    const char* blank = std::strchr(text, kBlank);
    return blank != nullptr ? blank + 1 : text + std::strlen(text);
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The first decimal number in the text, 0 when there is none. A number beyond the
// signed 32-bit range reads as INT_MAX, as the system's atoi saturates.
int FirstNumber(const char* text)
{
    while (*text != '\0' && !IsDigit(*text))
        ++text;
    long long value = 0;
    for (; IsDigit(*text); ++text) {
        value = value * 10 + (*text - '0');
        if (value > INT_MAX)
            return INT_MAX;
    }
    return static_cast<int>(value);
}

ScreensaverMode ModeOfLetter(char letter)
{
    switch (letter) {
    case 'C':
    case 'c':
        return ScreensaverMode::Configure;
    case 'P':
    case 'p':
        return ScreensaverMode::Preview;
    case 'T':
    case 't':
        return ScreensaverMode::Test;
    case 'A':
    case 'a':
        return ScreensaverMode::ChangePassword;
    default:
        return ScreensaverMode::Run;
    }
}

bool CarriesWindow(ScreensaverMode mode)
{
    return mode == ScreensaverMode::Configure || mode == ScreensaverMode::Preview ||
           mode == ScreensaverMode::ChangePassword;
}

} // namespace

ScreensaverCommand ParseScreensaverCommandLine(const char* commandLine)
{
    if (commandLine == nullptr)
        return {};
    const char* rest = SkipProgramName(commandLine);
    const char* switchCharacter = std::strpbrk(rest, "/-");
    if (switchCharacter == nullptr)
        return {};
    const char letter = switchCharacter[1];
    ScreensaverCommand command;
    command.mode = ModeOfLetter(letter);
    // A mode that carries a window has its letter, so the number starts behind it.
    if (CarriesWindow(command.mode))
        command.window = FirstNumber(switchCharacter + 2);
    return command;
}
