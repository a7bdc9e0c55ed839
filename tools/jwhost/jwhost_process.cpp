// jwhost: the transform run as the host runs it.
#include "tools/jwhost/jwhost_process.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>  // std::lock_guard
#include <sstream>
#include <string_view>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

#include "tools/jwhost/jwhost_files.h"
#include "tools/jwhost/jwhost_threads.h"
#include "util/platform.h"

namespace jwhost {

namespace fs = std::filesystem;

CmdLine CmdLineFor(const std::string& windowsBat, const std::vector<std::string>& params) {
  CmdLine c;
  c.args = std::string("/s /c %") + kRunVariable + "%";
  c.run = "\"" + windowsBat + "\"";
  for (const auto& p : params) {
    const bool quote = p.find_first_of(" \t,;=&|<>()^") != std::string::npos;
    c.run += quote ? " \"" + p + "\"" : " " + p;
  }
  return c;
}

std::string ParameterProblem(const std::string& param) {
  if (param.find('"') != std::string::npos)
    return "\"" + param +
           "\" holds a double quote, which cmd cannot pass to a batch file as "
           "part of one parameter: jwhost refuses it rather than let it end the quoting";
  if (param.find_first_of("\r\n") != std::string::npos)
    return "a parameter holds a line break, which ends cmd's command line";
  return {};
}

bool CmdExpandsOnce() {
#ifdef _WIN32
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll == nullptr || GetProcAddress(ntdll, "wine_get_version") == nullptr;
#else
  return false;
#endif
}

std::string CmdProblem(const std::string& text, const std::string& what) {
  if (text.find('%') == std::string::npos || CmdExpandsOnce()) return {};
  return what +
         " holds a %, and Wine's cmd expands the text of a variable again (\"x%OS%y\" "
         "would arrive as \"xWindows_NTy\"): it cannot reach the batch file intact here; on "
         "Windows jwhost.exe passes it, as cmd there expands once";
}

namespace {

std::string Joined(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& x : v) s += " " + x;
  return s;
}

std::optional<std::string> ReadAnswer(const fs::path& p) {
  std::string bytes;
  if (!ReadBytes(p, bytes)) return std::nullopt;
  return bytes;
}

using Clock = std::chrono::steady_clock;

int MsLeft(Clock::time_point end) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

#ifdef _WIN32

std::wstring Wide(const std::string& utf8) {
  const std::u16string w = Platform::Utf8ToUtf16(utf8);
  return std::wstring(w.begin(), w.end());
}

std::string LastError() {
  const DWORD e = GetLastError();
  wchar_t* text = nullptr;
  FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, e, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string s =
      text ? Platform::Utf16ToUtf8(reinterpret_cast<const char16_t*>(text)) : std::string();
  if (text) LocalFree(text);
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == '.')) s.pop_back();
  return s + " (error " + std::to_string(e) + ")";
}

// CreateProcessW, tried again when it fails with ERROR_INTERNAL_ERROR: Wine now and then
// gives that for a start that fails in its own set-up (seen once in the Wine suite's runs,
// a program that started the next time); a start that failed ran none of the program.
BOOL StartProcess(const std::wstring& app, std::wstring& line, DWORD flags,
                  const std::wstring& folder, STARTUPINFOW& si, PROCESS_INFORMATION& pi) {
  for (int tries = 1;; ++tries) {
    if (CreateProcessW(app.c_str(), line.data(), nullptr, nullptr, TRUE, flags, nullptr,
                       folder.c_str(), &si, &pi))
      return TRUE;
    if (GetLastError() != ERROR_INTERNAL_ERROR || tries == 3) return FALSE;
  }
}

// One argument as the C runtime splits a command line back into argv.
std::wstring ArgvQuoted(const std::wstring& a) {
  if (!a.empty() && a.find_first_of(L" \t\"") == std::wstring::npos) return a;
  std::wstring q = L"\"";
  std::size_t slashes = 0;
  for (const wchar_t c : a) {
    if (c == L'\\') {
      ++slashes;
      continue;
    }
    q.append(c == L'"' ? 2 * slashes + 1 : slashes, L'\\');
    slashes = 0;
    q += c;
  }
  q.append(2 * slashes, L'\\');
  return q + L"\"";
}

std::wstring CmdExe() {
  if (const wchar_t* c = _wgetenv(L"ComSpec"); c != nullptr && *c != L'\0') return c;
  wchar_t dir[MAX_PATH];
  const UINT n = GetSystemDirectoryW(dir, MAX_PATH);
  return (n > 0 && n < MAX_PATH ? std::wstring(dir, n) : std::wstring(L"C:\\Windows\\System32")) +
         L"\\cmd.exe";
}

// Processes of the job still running; -1 when it cannot be told.
long Active(HANDLE job) {
  JOBOBJECT_BASIC_ACCOUNTING_INFORMATION info{};
  if (job == nullptr || !QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &info,
                                                   sizeof info, nullptr))
    return -1;
  return static_cast<long>(info.ActiveProcesses);
}

#else

std::string OnPath(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  if (const char* path = std::getenv("PATH")) {
    std::string_view rest = path;
    while (!rest.empty()) {
      const auto colon = rest.find(':');
      const fs::path p = fs::path(std::string(rest.substr(0, colon))) / name;
      if (access(p.c_str(), X_OK) == 0) return p.string();
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  return {};
}

// Wine's loader: $WINE, Debian's, or one on PATH.
std::string FindWine() {
  if (const char* w = std::getenv("WINE"); w != nullptr && *w != '\0') return OnPath(w);
  for (const char* p : {"/usr/lib/wine/wine64", "/usr/lib/wine/wine"})
    if (access(p, X_OK) == 0) return p;
  for (const char* name : {"wine64", "wine"})
    if (std::string p = OnPath(name); !p.empty()) return p;
  return {};
}

// Wine's own programs, started with the first Windows program of a session and staying a
// while after it (seen with Wine 8: wineserver, services.exe, explorer.exe /desktop, …).
bool WineOwn(std::string name) {
  name = name.substr(name.find_last_of("/\\") + 1);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  static const std::array<std::string_view, 12> kNames = {
      "wineserver",   "wineserver32",        "wineserver64", "services.exe",
      "explorer.exe", "winedevice.exe",      "plugplay.exe", "svchost.exe",
      "rpcss.exe",    "winemenubuilder.exe", "wineboot.exe", "conhost.exe"};
  return std::find(kNames.begin(), kNames.end(), name) != kNames.end();
}

// Reaps every child that has ended; whether a program the transform started still runs.
// Its programs come to jwhost when it ends (jwhost is their subreaper); Wine's own do not
// count.
bool ProgramsLeft() {
  for (;;) {
    const pid_t p = waitpid(-1, nullptr, WNOHANG);
    if (p > 0 || (p < 0 && errno == EINTR)) continue;
    if (p < 0) return false;  // no child at all
    break;
  }
  const std::string self = std::to_string(getpid());
  std::error_code ec;
  for (const auto& e : fs::directory_iterator("/proc", ec)) {
    const std::string pid = e.path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string stat, cmdline;
    if (!ReadBytes(e.path() / "stat", stat) || !ReadBytes(e.path() / "cmdline", cmdline)) continue;
    // "pid (name) state ppid ...": the name may hold blanks and parentheses.
    const auto close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(stat.substr(close + 1));
    std::string state, ppid;
    rest >> state >> ppid;
    if (ppid == self && state != "Z" && !WineOwn(cmdline.substr(0, cmdline.find('\0'))))
      return true;
  }
  return false;
}

struct Blocked {
  sigset_t old;
  Blocked() {
    sigset_t s;
    sigemptyset(&s);
    sigaddset(&s, SIGCHLD);
    sigprocmask(SIG_BLOCK, &s, &old);
  }
  ~Blocked() { sigprocmask(SIG_SETMASK, &old, nullptr); }
};

// Starts argv[0] (a path) in folder with the extra environment; its pid, or -1 with why.
// stdio: descriptors (opened close-on-exec) for its input, output and error; -1 keeps ours.
pid_t Spawn(const std::vector<std::string>& argv, const std::string& folder,
            const std::vector<std::string>& extraEnv, const sigset_t& childMask, std::string& why,
            const std::array<int, 3>& stdio = {-1, -1, -1}) {
  std::vector<char*> av;
  for (const auto& a : argv) av.push_back(const_cast<char*>(a.c_str()));
  av.push_back(nullptr);
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view v = *e;
    bool replaced = false;
    for (const auto& x : extraEnv)
      replaced = replaced ||
                 v.substr(0, v.find('=') + 1) == std::string_view(x).substr(0, x.find('=') + 1);
    if (!replaced) env.emplace_back(v);
  }
  env.insert(env.end(), extraEnv.begin(), extraEnv.end());
  std::vector<char*> ev;
  for (auto& e : env) ev.push_back(e.data());
  ev.push_back(nullptr);

  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    why = std::string("cannot make a pipe: ") + std::strerror(errno);
    return -1;
  }
  const pid_t pid = fork();
  if (pid < 0) {
    why = std::string("cannot fork: ") + std::strerror(errno);
    close(report[0]);
    close(report[1]);
    return -1;
  }
  if (pid == 0) {
    // Only async-signal-safe calls here; a failure goes back through the pipe.
    close(report[0]);
    int failure[2] = {0, 0};  // what failed (0 chdir, 1 execve, 2 dup2), errno
    for (int fd = 0; fd < 3 && failure[1] == 0; ++fd)
      if (stdio[fd] >= 0 && dup2(stdio[fd], fd) < 0) failure[0] = 2, failure[1] = errno;
    if (failure[1] == 0 && chdir(folder.c_str()) != 0) failure[1] = errno;
    if (failure[1] == 0) {
      sigprocmask(SIG_SETMASK, &childMask, nullptr);
      execve(av[0], av.data(), ev.data());
      failure[0] = 1;
      failure[1] = errno;
    }
    [[maybe_unused]] const ssize_t n = write(report[1], failure, sizeof failure);
    _exit(127);
  }
  close(report[1]);
  int failure[2];
  ssize_t n;
  do n = read(report[0], failure, sizeof failure);
  while (n < 0 && errno == EINTR);
  close(report[0]);
  if (n == static_cast<ssize_t>(sizeof failure)) {
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    why = (failure[0] == 1   ? "cannot start " + argv[0]
           : failure[0] == 2 ? "cannot give " + argv[0] + " its output files"
                             : "cannot enter " + folder) +
          ": " + std::strerror(failure[1]);
    return -1;
  }
  return pid;
}

// Waits for the child pid to end; its exit status, 128 + the signal that ended it, or false
// with why.
bool WaitFor(pid_t pid, int& exitCode, std::string& why, const std::string& what) {
  int st = 0;
  pid_t got;
  do got = waitpid(pid, &st, 0);
  while (got < 0 && errno == EINTR);
  if (got < 0) {
    why = "cannot wait for " + what + ": " + std::strerror(errno);
    return false;
  }
  exitCode = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  return true;
}

#endif

}  // namespace

std::string ExecProblem(const std::string& exec) {
  const fs::path p = PathOf(exec);
  std::error_code ec;
  if (!fs::exists(p, ec)) return "the program " + exec + " does not exist";
  if (!fs::is_regular_file(p, ec)) return exec + " is no program (not a regular file)";
#ifndef _WIN32
  if (access(p.c_str(), X_OK) != 0) return exec + " is not executable (chmod +x)";
#endif
  return {};
}

std::string SelfPath() {
#ifdef _WIN32
  std::wstring p(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, p.data(), static_cast<DWORD>(p.size()));
    if (n == 0) return {};
    if (n < p.size()) return Utf8Of(fs::path(p.substr(0, n)));
    p.resize(p.size() * 2);
  }
#else
  std::error_code ec;
  const fs::path p = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : Utf8Of(p);
#endif
}

Lock& StartLock() {
  static Lock lock;
  return lock;
}

Child RunProgram(const std::vector<std::string>& argv, const std::string& folder,
                 const std::string& outFile, const std::string& errFile) {
  Child c;
#ifdef _WIN32
  std::wstring line;
  for (const auto& a : argv) line += (line.empty() ? L"" : L" ") + ArgvQuoted(Wide(a));
  const std::wstring app = PathOf(argv.at(0)).wstring();
  const std::wstring dir = PathOf(folder).wstring();
  PROCESS_INFORMATION pi{};
  {
    // The files' handles are inheritable only while this child is made: no child another
    // thread makes at the time takes them.
    const std::lock_guard<Lock> lock(StartLock());
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    const auto open = [&](const std::string& name, bool write) {
      return CreateFileW(PathOf(name).wstring().c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                         write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    };
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = open("NUL", false);
    si.hStdOutput = open(outFile, true);
    si.hStdError = open(errFile, true);
    if (si.hStdInput == INVALID_HANDLE_VALUE || si.hStdOutput == INVALID_HANDLE_VALUE ||
        si.hStdError == INVALID_HANDLE_VALUE) {
      c.why = "cannot open its output files in " + Utf8Of(PathOf(outFile).parent_path()) + ": " +
              LastError();
    } else if (!StartProcess(app, line, 0, dir, si, pi)) {
      c.why = "cannot start " + argv[0] + " in " + folder + ": " + LastError();
    } else {
      c.started = true;
    }
    for (HANDLE h : {si.hStdInput, si.hStdOutput, si.hStdError})
      if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
  if (!c.started) return c;
  DWORD code = 0;
  if (WaitForSingleObject(pi.hProcess, INFINITE) != WAIT_OBJECT_0 ||
      !GetExitCodeProcess(pi.hProcess, &code)) {
    c.started = false;
    c.why = "cannot wait for " + argv[0] + ": " + LastError();
  }
  c.exitCode = static_cast<int>(code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return c;
#else
  std::array<int, 3> stdio = {
      open("/dev/null", O_RDONLY | O_CLOEXEC),
      open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644),
      open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)};
  pid_t pid = -1;
  if (stdio[0] < 0 || stdio[1] < 0 || stdio[2] < 0) {
    c.why = "cannot open its output files in " + Utf8Of(PathOf(outFile).parent_path()) + ": " +
            std::strerror(errno);
  } else {
    sigset_t mask;
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    // Until its exec (Spawn waits for it), so that it inherits no file another thread writes.
    const std::lock_guard<Lock> lock(StartLock());
    pid = Spawn(argv, folder, {}, mask, c.why, stdio);
  }
  for (const int fd : stdio)
    if (fd >= 0) close(fd);
  if (pid < 0) return c;
  c.started = true;
  // This child only: another run's are not touched.
  if (!WaitFor(pid, c.exitCode, c.why, argv[0])) c.started = false;
  return c;
#endif
}

Ran RunTransform(const RunSpec& spec) {
  Ran r;
  const fs::path exchange = PathOf(spec.exchange);
  const fs::path batPath = fs::absolute(PathOf(spec.bat)).lexically_normal();
#ifdef _WIN32
  std::wstring app, line;
  const std::wstring name = Wide(kRunVariable);
  if (spec.exec) {
    app = fs::absolute(PathOf(*spec.exec)).lexically_normal().wstring();
    line = ArgvQuoted(app);
    for (const auto& p : spec.params) line += L" " + ArgvQuoted(Wide(p));
    r.how = Utf8Of(app) + Joined(spec.params);
  } else {
    const CmdLine c = CmdLineFor(Utf8Of(fs::path(batPath).make_preferred()), spec.params);
    app = CmdExe();
    line = L"cmd " + Wide(c.args);
    r.how = "cmd /c " + c.run;
    if (!SetEnvironmentVariableW(name.c_str(), Wide(c.run).c_str())) {
      r.why = "cannot set " + std::string(kRunVariable) + ": " + LastError();
      return r;
    }
  }
  // The transform in a job of its own, so that a program it leaves running can be seen.
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  const std::wstring folder = PathOf(spec.folder).wstring();
  const BOOL made = StartProcess(app, line, CREATE_SUSPENDED, folder, si, pi);
  if (!made) {
    r.why = "cannot start " + Utf8Of(app) + " in " + spec.folder + ": " + LastError();
    if (!spec.exec) SetEnvironmentVariableW(name.c_str(), nullptr);
    if (job) CloseHandle(job);
    return r;
  }
  if (!spec.exec) SetEnvironmentVariableW(name.c_str(), nullptr);
  const bool inJob = job != nullptr && AssignProcessToJobObject(job, pi.hProcess);
  r.started = true;
  DWORD code = 0;
  if (ResumeThread(pi.hThread) == static_cast<DWORD>(-1) ||
      WaitForSingleObject(pi.hProcess, INFINITE) != WAIT_OBJECT_0 ||
      !GetExitCodeProcess(pi.hProcess, &code)) {
    r.started = false;
    r.why = "cannot run " + Utf8Of(app) + " to its end: " + LastError();
    TerminateProcess(pi.hProcess, 1);
  }
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  if (!r.started) {
    if (job) CloseHandle(job);
    return r;
  }
  r.exitCode = static_cast<int>(code);
  // Watched from before the read, so that no write after it is missed.
  HANDLE change = FindFirstChangeNotificationW(
      exchange.parent_path().wstring().c_str(), FALSE,
      FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_SIZE);
  r.answer = ReadAnswer(exchange);
  const auto end = Clock::now() + std::chrono::milliseconds(kLateWatchMs);
  // Outside a job nothing tells whether a program is left: watched all the same.
  long active = inJob ? Active(job) : -1;
  r.lingered = active > 0;
  while (change != INVALID_HANDLE_VALUE && active != 0) {
    if (WaitForSingleObject(change, static_cast<DWORD>(MsLeft(end))) != WAIT_OBJECT_0) break;
    if (ReadAnswer(exchange) != r.answer) {
      r.late = true;
      break;
    }
    if (!FindNextChangeNotification(change)) break;
    if (inJob) active = Active(job);
  }
  if (change != INVALID_HANDLE_VALUE) FindCloseChangeNotification(change);
  if (job) CloseHandle(job);
  return r;
#else
  std::vector<std::string> argv, env;
  if (spec.exec) {
    argv.push_back(fs::absolute(PathOf(*spec.exec)).lexically_normal().string());
    r.how = argv[0] + Joined(spec.params);
    argv.insert(argv.end(), spec.params.begin(), spec.params.end());
  } else {
    const std::string wine = FindWine();
    if (wine.empty()) {
      r.why =
          "no Wine here to run the batch file through its cmd: give --exec PROGRAM, a native "
          "build of the transform";
      return r;
    }
    // Wine's drive Z: is the root of the file system.
    std::string win = "Z:" + batPath.string();
    for (char& c : win)
      if (c == '/') c = '\\';
    const CmdLine c = CmdLineFor(win, spec.params);
    // No quote in an argument: Wine's loader would escape it as \", which cmd does not read.
    argv = {wine, "cmd"};
    for (std::string_view rest = c.args; !rest.empty();) {
      const auto blank = rest.find(' ');
      argv.emplace_back(rest.substr(0, blank));
      rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
    }
    env.push_back(std::string(kRunVariable) + "=" + c.run);
    r.how = "cmd /c " + c.run + " (Wine's cmd)";
  }
  // Programs the transform leaves running come to jwhost when it ends, so that their end
  // is an event jwhost can wait for.
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  const Blocked blocked;
  const pid_t pid = Spawn(argv, PathOf(spec.folder).string(), env, blocked.old, r.why);
  if (pid < 0) return r;
  r.started = true;
  if (!WaitFor(pid, r.exitCode, r.why, "the transform")) {
    r.started = false;
    return r;
  }
  // Watched from before the read, so that no write after it is missed.
  const int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (watch >= 0 && inotify_add_watch(watch, exchange.parent_path().c_str(),
                                      IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_MOVED_TO |
                                          IN_DELETE | IN_MOVED_FROM) < 0) {
    close(watch);
    r.answer = ReadAnswer(exchange);
    return r;
  }
  r.answer = ReadAnswer(exchange);
  sigset_t child;
  sigemptyset(&child);
  sigaddset(&child, SIGCHLD);
  const int ended = signalfd(-1, &child, SFD_CLOEXEC | SFD_NONBLOCK);
  const auto end = Clock::now() + std::chrono::milliseconds(kLateWatchMs);
  const std::string name = exchange.filename().string();
  r.lingered = ProgramsLeft();
  while (watch >= 0 && ended >= 0 && ProgramsLeft()) {
    pollfd fds[2] = {{watch, POLLIN, 0}, {ended, POLLIN, 0}};
    const int n = poll(fds, 2, MsLeft(end));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (fds[0].revents & POLLIN) {
      alignas(inotify_event) char buf[4096];
      const ssize_t len = read(watch, buf, sizeof buf);
      for (ssize_t at = 0; at < len;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
        if (e->len > 0 && name == e->name) r.late = true;
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      }
      if (r.late) break;
    }
    if (fds[1].revents & POLLIN) {
      signalfd_siginfo info;
      while (read(ended, &info, sizeof info) > 0) {
      }
    }
  }
  if (ended >= 0) close(ended);
  if (watch >= 0) close(watch);
  // A write by a program that ended in the meantime.
  if (ReadAnswer(exchange) != r.answer) r.late = true;
  return r;
#endif
}

}  // namespace jwhost
