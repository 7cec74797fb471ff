// Message sequences as data, in the manner of Wine's message tests: a recording window procedure
// notes every message it gets, and a test compares what was recorded with a table of expected
// messages. Written against the Windows API alone, so the same tables run on winport and on
// Windows (under Wine), which is the reference.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include "../../support/row_name.h"
#include "../under_wine.h"

#include <span>
#include <string>
#include <vector>

namespace win32_test {

// Row flags of an expected message. Where it came from, as Wine's message tests mark it: a row
// that names kSent or kPosted has its origin checked, kDefWinProc included (present or absent);
// a row that names neither leaves the origin open.
enum ExpectFlags : unsigned {
  kAny = 0,
  kWParam = 1u << 0,         // wParam must equal the row's
  kLParam = 1u << 1,         // lParam must equal the row's
  kOptional = 1u << 2,       // may be missing (the row says why)
  kWinportLParam = 1u << 3,  // lParam checked on winport only (the row says why)
  kSent = 1u << 4,           // sent: the procedure was called from inside a call
  kPosted = 1u << 5,         // posted: taken from the queue and dispatched (Dispatch below)
  kDefWinProc = 1u << 6,     // sent by the default handling (DefWindowProcA) of another message
};
inline constexpr unsigned kOriginFlags = kSent | kPosted | kDefWinProc;

struct ExpectedMessage {
  UINT message;
  unsigned flags = kAny;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  const char* reason = nullptr;  // why a row is optional or checked on one side only
};

struct RecordedMessage {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  unsigned origin;  // kSent or kPosted, with kDefWinProc
};

// What the recording procedure answers, beyond passing messages to DefWindowProcA.
struct ProcedureBehaviour {
  bool refuseNcCreate = false;    // WM_NCCREATE answers FALSE
  bool answerNcCreate = false;    // WM_NCCREATE answers TRUE without DefWindowProcA
  LRESULT createResult = 0;       // WM_CREATE's answer
  bool skipPaintDefault = false;  // WM_PAINT answers 0 without DefWindowProcA (no validation)
  LRESULT userResult = 0;         // the answer to WM_USER
  bool keepOnClose = false;       // WM_CLOSE answers 0 without DefWindowProcA (no destruction)
};

LRESULT CALLBACK RecordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// DispatchMessageA, with the message recorded as posted. Tests dispatch through this.
LRESULT Dispatch(const MSG& message);

ProcedureBehaviour& Behaviour();
std::vector<RecordedMessage>& Recorded();
// What WM_NCCREATE carried, copied while it was valid.
struct CreationRecord {
  LPVOID params = nullptr;
  int cx = 0;
  int cy = 0;
  std::string name;
  bool sawNcCreate = false;
};
CreationRecord& LastCreation();

std::string MessageName(UINT message);

// Compares the messages recorded for `window` (NULL: for every window) with `expected`, after
// leaving out the messages that only Windows sends (see message_recorder.cpp for why each).
::testing::AssertionResult MatchesSequence(std::span<const ExpectedMessage> expected,
                                           HWND window = NULL);

// A window class of the recording procedure, unique to the test, and every window a test makes,
// destroyed when it ends; the queue is left empty and the quit flag cleared.
class Win32Test : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  HWND Create(DWORD style, int x = 40, int y = 30, int width = 320, int height = 240,
              LPCSTR title = "Recorded window", LPVOID param = NULL);
  // Retrieves and dispatches every message there is, then forgets what was recorded.
  void Flush();
  // Removes every message there is (up to WM_QUIT) and returns them, dispatching none.
  std::vector<MSG> TakeAll();

  std::string className_;
  HINSTANCE instance_ = NULL;
  std::vector<HWND> windows_;
};

}  // namespace win32_test
