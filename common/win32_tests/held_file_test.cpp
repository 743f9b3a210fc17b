// Writes that meet a file held open by another program: the retry rule with
// its waits counted, then real holds by a helper process (file_holder.exe,
// built beside this test program).
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "common/atomic_file.h"
#include "common/errors.h"
#include "common/utf8.h"
#include "held_file_win32.h"
#include "scratch_dir.h"

namespace common::durable {
namespace {

namespace fs = std::filesystem;

// Drives the retry rule with scripted results and a recording wait, so no file is touched and no
// time passes. Sharing, lock and access-denied errors count as holds; another error ends the
// attempts at once, even after a hold.
TEST(RetryWhileHeld, WaitsOutHoldsAndNothingElse) {
  struct Case {
    const char* name;
    std::vector<DWORD> results;  // of the attempts in turn; the last repeats
    DWORD expected;
    std::size_t waits;
  };
  const Case cases[] = {
      {"at once", {ERROR_SUCCESS}, ERROR_SUCCESS, 0},
      {"sharing then done", {ERROR_SHARING_VIOLATION, ERROR_SUCCESS}, ERROR_SUCCESS, 1},
      {"three kinds of hold then done",
       {ERROR_ACCESS_DENIED, ERROR_LOCK_VIOLATION, ERROR_SHARING_VIOLATION, ERROR_SUCCESS},
       ERROR_SUCCESS,
       3},
      {"held for ever", {ERROR_SHARING_VIOLATION}, ERROR_SHARING_VIOLATION, 9},
      {"other failure", {ERROR_PATH_NOT_FOUND}, ERROR_PATH_NOT_FOUND, 0},
      {"hold then other failure", {ERROR_ACCESS_DENIED, ERROR_DISK_FULL}, ERROR_DISK_FULL, 1},
  };
  for (const Case& c : cases) {
    // Counts the calls and also picks the result. The index stops at the last entry, so a list of
    // one error means a file that is never let go.
    std::size_t attempts = 0;
    std::vector<DWORD> waited;
    const DWORD result =
        retry_while_held([&] { return c.results[std::min(attempts++, c.results.size() - 1)]; },
                         [&](DWORD ms) { waited.push_back(ms); });
    EXPECT_EQ(result, c.expected) << c.name;
    EXPECT_EQ(waited.size(), c.waits) << c.name;
    // A wait lies between two attempts, so there is one attempt more than waits: the file held for
    // ever is tried 10 times with 9 waits.
    EXPECT_EQ(attempts, c.waits + 1) << c.name;
    // The waits must be the first entries of the table in its order; three holds use its first
    // three delays.
    EXPECT_TRUE(std::equal(waited.begin(), waited.end(), HELD_FILE_WAITS_MS.begin())) << c.name;
  }
  // The total bounds how long a write can stall, and the 1.5 s hold below relies on being shorter
  // than it.
  EXPECT_EQ(std::accumulate(HELD_FILE_WAITS_MS.begin(), HELD_FILE_WAITS_MS.end(), DWORD{0}), 2000u);
}

// Plain handles without a destructor: whoever takes a Pipe closes both ends.
struct Pipe {
  HANDLE read = nullptr;
  HANDLE write = nullptr;
};

Pipe inheritable_pipe() {
  // TRUE makes both ends inheritable; the caller takes that back for the ends that stay in this
  // process.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  Pipe pipe;
  if (!CreatePipe(&pipe.read, &pipe.write, &inherit, 0)) throw std::runtime_error("no pipe");
  return pipe;
}

// file_holder.exe holding `file`, for `milliseconds` or until release().
class Holder {
 public:
  // Returns only once the helper has reported its hold, so a write that follows is sure to meet
  // the held file.
  Holder(const fs::path& file, std::optional<DWORD> milliseconds) {
    // The helper is looked for beside the running test program, so the current directory does not
    // matter.
    wchar_t own[MAX_PATH];
    GetModuleFileNameW(nullptr, own, MAX_PATH);
    const fs::path program = fs::path(own).parent_path() / "file_holder.exe";
    // The quotes keep paths with spaces as single arguments.
    std::wstring command = L"\"" + program.wstring() + L"\" \"" + file.wstring() + L"\"";
    if (milliseconds) command += L" " + std::to_wstring(*milliseconds);
    const Pipe input = inheritable_pipe();
    const Pipe output = inheritable_pipe();
    // The helper must not inherit this process's ends. With its own copy of the input's write end
    // it would never see end of file when release() closes ours.
    SetHandleInformation(input.write, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(output.read, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input.read;
    startup.hStdOutput = output.write;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION started{};
    // Handle inheritance has to be on for the pipe ends to reach the helper. The command is passed
    // as a mutable buffer because CreateProcessW may write to it.
    const bool ok = CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE, 0,
                                   nullptr, nullptr, &startup, &started);
    // This process's copies of the helper's ends go now: while output.write stayed open here, the
    // read below would block for ever if the helper died without a word.
    CloseHandle(input.read);
    CloseHandle(output.write);
    release_ = input.write;
    if (!ok) throw std::runtime_error("file_holder.exe did not start");
    CloseHandle(started.hThread);
    process_ = started.hProcess;
    // Its word that the file is open: the hold has begun.
    char said[8] = {};
    DWORD read = 0;
    // Five bytes are the length of "held" and its line feed. If the helper exits first, the read
    // fails with nothing read and the comparison below throws.
    ReadFile(output.read, said, 5, &read, nullptr);
    CloseHandle(output.read);
    if (std::string(said, read) != "held\n") throw std::runtime_error("file_holder.exe failed");
  }
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;
  // The release comes before the wait, since a helper without a time limit would otherwise never
  // end. After the wait the process is gone, and its hold on the file with it.
  ~Holder() {
    release();
    WaitForSingleObject(process_, INFINITE);
    CloseHandle(process_);
  }
  // Closing the write end gives the helper end of file on its standard input. The handle is then
  // cleared, so the destructor can call this again after a test has.
  void release() {
    if (release_) CloseHandle(release_);
    release_ = nullptr;
  }

 private:
  HANDLE process_ = nullptr;
  HANDLE release_ = nullptr;
};

TEST(HeldFile, AtomicWriteWaitsOutAShortHoldAndFailsCleanlyAfterALongOne) {
  struct Case {
    const char* name;
    std::optional<DWORD> hold_ms;  // none: held until the write has failed
    bool written;
  };
  // The waits add up to 2 s, so holds of 300 ms and 1.5 s are outlasted, while the open-ended one
  // uses up every retry.
  const Case cases[] = {
      {"300 ms", 300, true},
      {"1.5 s", 1500, true},
      {"beyond the waits", std::nullopt, false},
  };
  for (const Case& c : cases) {
    test_support::ScratchDir dir;
    const fs::path target = dir / u8"설정.json";
    const fs::path temp = dir / u8"설정.json.tmp";
    test_support::write_bytes(target, "old");
    // Declared after the folder and so destroyed before it: the helper has exited by the time the
    // folder is cleaned up.
    Holder holder(target, c.hold_ms);
    if (c.written) {
      atomic_write(target, temp, "new");
      holder.release();
      EXPECT_EQ(test_support::read_bytes(target), "new") << c.name;
    } else {
      try {
        atomic_write(target, temp, "new");
        ADD_FAILURE() << c.name << ": written through the hold";
      } catch (const IoError& failure) {
        const std::string message = failure.what();
        EXPECT_EQ(message.rfind("파일을 교체하지 못했습니다: ", 0), 0u) << message;
        // Windows says "sharing violation" here, Wine "access denied".
        EXPECT_NE(message.find("다른 프로그램"), std::string::npos) << message;
        EXPECT_NE(message.find("설정.json"), std::string::npos) << message;
        EXPECT_TRUE(is_valid_utf8(message)) << message;
        // A replacement character is valid UTF-8, so the check above would miss a system text that
        // was damaged in conversion.
        EXPECT_EQ(message.find("\xEF\xBF\xBD"), std::string::npos) << message;  // U+FFFD
      }
      holder.release();
      EXPECT_EQ(test_support::read_bytes(target), "old") << c.name;
    }
    // Holds for both outcomes: a failed write must take its temporary file away too.
    EXPECT_FALSE(fs::exists(temp)) << c.name;
  }
}

// Here the temporary name is held and the target is free, so the waiting has to cover the step
// that makes the temporary file, not just the replacement.
TEST(HeldFile, AHeldLeftoverTemporaryFileIsWaitedFor) {
  test_support::ScratchDir dir;
  test_support::write_bytes(dir / "a.json.tmp", "leftover that a scanner reads");
  {
    // The inner scope ends the helper before the results are checked.
    Holder holder(dir / "a.json.tmp", 300);
    atomic_write(dir / "a.json", dir / "a.json.tmp", "new");
  }
  EXPECT_EQ(test_support::read_bytes(dir / "a.json"), "new");
  EXPECT_FALSE(fs::exists(dir / "a.json.tmp"));
}

}  // namespace
}  // namespace common::durable
