// How a testing-mode run ends: its exit codes, and the line on stderr that says why a
// run ended without all its shots (a capture script reads both; the log may not exist).
#pragma once

inline constexpr int kTestingModeDone = 0;
inline constexpr int kTestingModeWindowClosed = 1;
// Also when the run ended before its first shot: the program did not start.
inline constexpr int kTestingModeShotMissing = 2;

// Writes "Testing mode: <reason>" and a line break to stderr.
void ReportTestingModeEnd(const char* reason);

// The exit code of a start-up that ends the process before the first frame: 0 as the
// program always ends then, but in testing mode the shot-missing code, with the reason
// and that no shot was taken on stderr.
int StartUpFailureExitCode(bool testingMode, const char* reason);
