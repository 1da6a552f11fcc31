#pragma once
// A test that proves a program does not crash runs that program in a child process and judges
// how it ended, as scripts/ran-to-end judges a test program: a stack overflow under Wine can
// end a program with 0, so only its exit code AND its closing line prove it ran to its end.

#include <windows.h>

#include <string>

namespace Child_Test {
// How a program started as a child ended.
struct End {
    bool started = false;
    // by itself, within the time it was given (else it was ended with 99)
    bool ended = false;
    DWORD exit_code = 0;
    // printed "hk-test-end TOKEN: ..." with the token it was given
    bool closing_line = false;
    // its output and error output
    std::string output;

    bool Ran_To_End() const { return started && ended && exit_code == 0 && closing_line; }
};

// Runs a command line with its output caught and a closing-line token of its own in
// HK_TEST_END, and waits for it.
End Run(const std::wstring &command_line, DWORD timeout_ms);

// In the test program: runs the current test alone in a child of this program, and tells here
// how it ended (its failures, a crash, an end without its closing line); true, and the test
// returns. In that child: false, and the test's body runs there.
bool Ran_In_Child(DWORD timeout_ms = 300000);
}
