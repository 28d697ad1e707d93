// A Windows program for the tests that run the Windows build under Wine: it
// starts another program on the same console, sends the console's Ctrl+C
// event once that program has written a given number of lines, as a user's
// keypress would, and reports what happened.
//
//   console_event.exe LINES[,EVENTS] REPORT PROGRAM [ARGUMENT...]
//
// EVENTS Ctrl+C events (1 without it) go 5 ms apart, as from a user who
// presses the keys again and again, all within the stop's answer time.
//
// REPORT gets the lines that PROGRAM wrote to standard output, then a line
// "exit 0x%08X" with its exit code. A console must be there (under Wine: a
// terminal), or the event cannot be sent.

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The command line of the program to start: the arguments from `first` on,
// quoted where they hold a space.
std::string command_line(int argc, char** argv, int first) {
  std::string line;
  for (int i = first; i < argc; ++i) {
    const std::string argument = argv[i];
    line += (line.empty() ? "" : " ") +
            (argument.find(' ') == std::string::npos ? argument : "\"" + argument + "\"");
  }
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: console_event.exe LINES[,EVENTS] REPORT PROGRAM [ARGUMENT...]\n");
    return 64;
  }
  char* after_lines = nullptr;
  const long lines = std::strtol(argv[1], &after_lines, 10);
  const long events = *after_lines == ',' ? std::strtol(after_lines + 1, nullptr, 10) : 1;
  std::FILE* report = std::fopen(argv[2], "wb");
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  if (report == nullptr || !CreatePipe(&read_end, &write_end, &inherited, 0) ||
      !SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0)) {
    std::fprintf(stderr, "console_event: cannot set up: %lu\n", GetLastError());
    return 1;
  }
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = write_end;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION started{};
  std::string command = command_line(argc, argv, 3);
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &started)) {
    std::fprintf(stderr, "console_event: cannot start %s: %lu\n", command.c_str(), GetLastError());
    return 1;
  }
  CloseHandle(write_end);
  // Only now, so that the started program does not inherit it: this one
  // lets the event pass it by.
  SetConsoleCtrlHandler(nullptr, TRUE);

  long seen = 0;
  char next = 0;
  DWORD got = 0;
  while (ReadFile(read_end, &next, 1, &got, nullptr) && got == 1) {
    std::fputc(next, report);
    if (next == '\n' && ++seen == lines) {
      for (long event = 0; event < events; ++event) {
        if (event > 0) {
          Sleep(5);
        }
        if (!GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) {
          std::fprintf(stderr, "console_event: cannot send Ctrl+C: %lu\n", GetLastError());
        }
      }
    }
  }
  WaitForSingleObject(started.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(started.hProcess, &code);
  std::fprintf(report, "exit 0x%08lX\n", static_cast<unsigned long>(code));
  std::fclose(report);
  return 0;
}
