/*
 * Starts real scripts and commands and checks what reaches them, then switches to recording, where
 * starts and power-offs are listed instead of carried out. Web addresses are checked against two
 * rules, a narrow one for literal IPv4 hosts and a wider one for configured pages, before a
 * browser is started. Recording and the settings are shared by the whole process, so the fixture
 * scopes the settings and turns recording off after each test. Started programs run on their own,
 * so tests that need their output poll for a file with a time limit. Memory figures and thread
 * priority are tested without the fixture.
 */
#include "platform/sys/process.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

#include <thread>

#include "platform/sys/files.h"
#include "platform/sys/memory.h"
#include "platform/sys/settings.h"
#include "platform/sys/timer.h"
#include "platform/sys/web.h"
#include "test_support.h"

namespace {

using namespace std::chrono_literals;
using namespace plat::sys;

class ProcessTest : public testing::Test {
 protected:
  void SetUp() override {
    // The folder does not exist yet, so the machine running the tests does not count as the
    // console PC until MakeConsolePc puts the marker file there.
    ASSERT_TRUE(WriteStringSetting(kPlatformKey, "System folder", (dir_ / "system").string()));
  }
  // Recording left on would keep later tests from starting anything.
  void TearDown() override { SetProcessRecording(false); }

  void MakeConsolePc() { dir_.Write("system/EMBEDDED.TXT", "5.1.2600"); }

  systest::ScopedSettings settings_;
  systest::TempFolder dir_;
};

TEST_F(ProcessTest, BatchFileRunsWithItsArgumentsUntouched) {
  systest::ScopedCurrentFolder here(dir_.path());
  // The script writes under a temporary name and renames at the end, so the polling loop cannot
  // read a half-written file.
  dir_.Write("VOZez.sh", "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > args.txt.tmp\n"
                         "mv args.txt.tmp args.txt\n");
  // If the arguments were pasted into a shell command line, the semicolon would create "pwned" and
  // $(id) would be replaced by its output. The backslash shows that arguments are not translated
  // as paths are.
  const std::vector<std::string> args = {"D:\\DESKORA.ZIP", "a b; touch pwned", "$(id)"};
  // The name is given in another case than the file has, and .BAT must lead to the .sh script.
  ASSERT_TRUE(StartProgram("vozez.BAT", args));
  // The start does not wait for the program to end, so its output is awaited here.
  const auto give_up = std::chrono::steady_clock::now() + 10s;
  while (!FileExists(dir_ / "args.txt") && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(5ms);
  auto out = ReadWholeFile(dir_ / "args.txt");
  ASSERT_TRUE(out) << out.error();
  EXPECT_EQ(std::string(out->begin(), out->end()), "D:\\DESKORA.ZIP\na b; touch pwned\n$(id)\n");
  EXPECT_FALSE(FileExists(dir_ / "pwned"));
}

// The scenario control socket's name stays with us: a started program (a service tool, the
// firmware hand-over, a configured command) would otherwise listen on it in our place.
TEST_F(ProcessTest, StartedProgramsDoNotInheritTheControlSocket) {
  systest::ScopedCurrentFolder here(dir_.path());
  ::setenv("DESKORA_CONTROL", (dir_ / "control.sock").c_str(), 1);
  ::setenv("DESKORA_PROBE", "kept", 1);
  // The form ${NAME-unset} prints "unset" only when the variable is absent; one set to an empty
  // text would print nothing. The probe variable shows that the rest of the environment is still
  // passed on.
  const std::string report = "printf '%s|%s' \"${DESKORA_CONTROL-unset}\" \"$DESKORA_PROBE\" > \"$1.tmp\"; mv \"$1.tmp\" \"$1\"\n";
  dir_.Write("probe.sh", report);
  ASSERT_TRUE(StartProgram("probe.bat", {"tool.txt"}));
  // With sh -c the word after the script becomes $0, so "command.txt" arrives as $1, just as
  // "tool.txt" does in the script above.
  ASSERT_TRUE(StartCommand({"/bin/sh", "-c", report, "sh", "command.txt"}));
  ::unsetenv("DESKORA_CONTROL");
  ::unsetenv("DESKORA_PROBE");
  for (const char* name : {"tool.txt", "command.txt"}) {
    const auto give_up = std::chrono::steady_clock::now() + 10s;
    while (!FileExists(dir_ / name) && std::chrono::steady_clock::now() < give_up) std::this_thread::sleep_for(5ms);
    auto out = ReadWholeFile(dir_ / name);
    ASSERT_TRUE(out) << out.error();
    EXPECT_EQ(std::string(out->begin(), out->end()), "unset|kept") << name;
  }
}

TEST_F(ProcessTest, MissingProgramIsNamed) {
  systest::ScopedCurrentFolder here(dir_.path());
  auto s = StartProgram("..\\FIRMWARE\\Firmware.exe", {});
  ASSERT_FALSE(s);
  // The error gives the name as asked for and the path it was translated to, so a reader can see
  // where the program was looked for.
  EXPECT_NE(s.error().find("\"..\\FIRMWARE\\Firmware.exe\" (../FIRMWARE/Firmware)"), std::string::npos)
      << s.error();
  EXPECT_FALSE(StartProgram("missing.bat", {}));
  EXPECT_FALSE(StartProgram("", {}));
}

TEST_F(ProcessTest, RecordingKeepsTheStartsInstead) {
  systest::ScopedCurrentFolder here(dir_.path());
  SetProcessRecording(true);
  // Nothing with this name exists in the temporary folder; recording takes the start without
  // looking for the file.
  ASSERT_TRUE(StartProgram("..\\DESKORA\\deskora.exe", {}));
  ASSERT_TRUE(StartProgram("VOZez.bat", {"x.zip"}));
  const auto starts = TakeRecordedStarts();
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_EQ(starts[0].program, "../DESKORA/deskora");
  EXPECT_TRUE(starts[0].args.empty());
  // A bare script name gets "./" in front, so it names the file in the current folder.
  EXPECT_EQ(starts[1].program, "./VOZez.sh");
  EXPECT_EQ(starts[1].args, std::vector<std::string>{"x.zip"});

  // With an error given, recording makes each start fail with that text, which lets callers test
  // their failure path.
  SetProcessRecording(true, Error{"refused"});
  EXPECT_EQ(StartProgram("a.exe", {}).error(), "refused");
}

TEST_F(ProcessTest, FindProgramLooksAtTheFileEvenWhileRecording) {
  systest::ScopedCurrentFolder here(dir_.path());
  SetProcessRecording(true);
  const auto missing = FindProgram("VOZez.bat");
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().find("\"VOZez.bat\""), std::string::npos) << missing.error();
  dir_.Write("VOZez.sh", "exit 0\n");
  const auto script = FindProgram("vozez.BAT");
  ASSERT_TRUE(script) << script.error();
  EXPECT_EQ(std::filesystem::path(*script).filename(), "VOZez.sh") << "a readable script is enough";
  // Written without the execute bit, so the program is refused until chmod adds it. A script needs
  // no such bit.
  dir_.Write("tool", "x");
  EXPECT_FALSE(FindProgram("tool.exe")) << "a program must be executable";
  ::chmod((dir_ / "tool").c_str(), 0755);
  EXPECT_TRUE(FindProgram("tool.exe"));
  EXPECT_FALSE(FindProgram(""));
  // Looking for a program is not a start, so nothing was recorded.
  EXPECT_TRUE(TakeRecordedStarts().empty());
}

TEST_F(ProcessTest, PowerOffOnlyOnTheConsolePcWithACommand) {
  SetProcessRecording(true);
  // The place is checked before the command: here both are missing, and the error speaks of the
  // console PC.
  auto s = PowerOff();
  EXPECT_FALSE(s);
  EXPECT_NE(s.error().find("not the console PC"), std::string::npos);
  MakeConsolePc();
  EXPECT_TRUE(IsConsolePc());
  s = PowerOff();
  EXPECT_FALSE(s);
  EXPECT_NE(s.error().find("no power-off command"), std::string::npos);
  EXPECT_TRUE(TakeRecordedPowerOffs().empty());

  // Leading, doubled and trailing spaces must not turn into empty arguments: the result is one
  // program and one argument.
  ASSERT_TRUE(WriteStringSetting(kPlatformKey, "Power-off command", " /usr/bin/systemctl  poweroff "));
  EXPECT_TRUE(PowerOff());
  const auto offs = TakeRecordedPowerOffs();
  ASSERT_EQ(offs.size(), 1u);
  EXPECT_EQ(offs[0].program, "/usr/bin/systemctl");
  EXPECT_EQ(offs[0].args, std::vector<std::string>{"poweroff"});
  // Power-offs have a list of their own and do not appear among the ordinary starts.
  EXPECT_TRUE(TakeRecordedStarts().empty());
}

TEST(WebPage, OnlyHttpWithALiteralIpv4HostOpens) {
  const char* good[] = {"http://192.168.0.10/", "http://10.0.0.1", "http://10.0.0.1:8080/cfg?a=1&b=2",
                        "http://0.0.0.0/x#top", "http://255.255.255.255/"};
  // The host must be four decimal parts up to 255 without leading zeros, and a port must fit in 16
  // bits, so 99999 fails. Spaces, quotes, line ends and a leading dash are refused too, since the
  // address becomes an argument of the browser command.
  const char* bad[] = {"https://192.168.0.10/", "http://example.com/", "http://256.1.1.1/",
                       "http://1.2.3/", "http://1.2.3.4.5/", "http://01.2.3.4/", "http://1.2.3.4:99999/",
                       "http://1.2.3.4x/", "http://1.2.3.4/a b", "http://1.2.3.4/'$(id)'",
                       "http://user@1.2.3.4/", "file:///etc/passwd", "-http://1.2.3.4/", "",
                       "HTTP://1.2.3.4/", "http://1.2.3.4/\n"};
  for (const char* url : good) EXPECT_TRUE(IsOpenableWebAddress(url)) << url;
  for (const char* url : bad) EXPECT_FALSE(IsOpenableWebAddress(url)) << url;
}

TEST(WebPage, ConfiguredAddressesMayNameAHostAndUseHttps) {
  const char* good[] = {"https://www.example.com/", "http://example.com", "https://a-b.example.org:8443/x?y=1",
                        "http://192.168.0.10/", "https://localhost/"};
  // Host labels may hold a hyphen only inside, an underscore nowhere, and none may be empty, which
  // also rules out a trailing dot. User names before the host stay refused here as well.
  const char* bad[] = {"ftp://example.com/", "https://", "https://-bad.example.com/", "https://bad-.example.com/",
                       "https://a..b/", "https://example.com./", "https://user@example.com/",
                       "https://example.com/a b", "https://example.com/'$(id)'", "https://exa_mple.com/",
                       "-https://example.com/", "https://example.com:99999/", "https://example.com/\n", ""};
  for (const char* url : good) EXPECT_TRUE(IsConfiguredWebAddress(url)) << url;
  for (const char* url : bad) EXPECT_FALSE(IsConfiguredWebAddress(url)) << url;
  // Addresses built from the network keep the narrower rule.
  EXPECT_FALSE(IsOpenableWebAddress("https://www.example.com/"));
}

TEST_F(ProcessTest, WebPageOpensThroughTheConfiguredBrowser) {
  SetProcessRecording(true);
  auto refused = OpenWebPage("http://www.example.com/");
  EXPECT_FALSE(refused);
  EXPECT_NE(refused.error().find("IPv4"), std::string::npos);
  ASSERT_TRUE(OpenWebPage("http://192.168.1.20/"));
  // The setting is read at each opening: the page before this line goes to xdg-open, the one after
  // it to the browser named here.
  ASSERT_TRUE(WriteStringSetting(kPlatformKey, "Web browser", "/usr/bin/firefox"));
  ASSERT_TRUE(OpenWebPage("http://192.168.1.21/"));
  const auto starts = TakeRecordedStarts();
  // Only the two accepted pages are listed; the refused one never got as far as a start.
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_EQ(starts[0].program, "xdg-open");
  EXPECT_EQ(starts[0].args, std::vector<std::string>{"http://192.168.1.20/"});
  EXPECT_EQ(starts[1].program, "/usr/bin/firefox");
  ASSERT_TRUE(OpenConfiguredWebPage("https://www.example.com/"));
  EXPECT_FALSE(OpenConfiguredWebPage("javascript:alert(1)"));
  // Taking the list emptied it before, so only the configured page that was accepted is in it now.
  const auto configured = TakeRecordedStarts();
  ASSERT_EQ(configured.size(), 1u);
  EXPECT_EQ(configured[0].args, std::vector<std::string>{"https://www.example.com/"});
}

TEST(Memory, StatusIsConsistent) {
  const auto m = GetMemoryStatus();
  EXPECT_GT(m.total, 0u);
  EXPECT_LE(m.available, m.total);
  EXPECT_GE(m.load, 0);
  EXPECT_LE(m.load, 100);
}

TEST(Priority, IdleLowersTheCallingThreadButNotItsTimers) {
  // Nice values run from -20 to 19, so -100 marks a value that has not been set yet.
  std::atomic<int> gui_nice{-100}, timer_nice{-100};
  // A thread of its own is lowered, because raising the priority again may need rights the test
  // does not have.
  std::thread gui([&] {
    ASSERT_TRUE(SetIdlePriority());
    // On Linux the nice value belongs to a thread, so passing the thread id reads this thread's
    // value and not the whole process's.
    gui_nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
    PeriodicTimer timer;
    ASSERT_TRUE(timer.Start(1ms, [&] {
      timer_nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
    }, RealTime()));
    // The timer must live until its callback has run once, so the thread waits for the value, but
    // no longer than five seconds.
    const auto give_up = std::chrono::steady_clock::now() + 5s;
    while (timer_nice == -100 && std::chrono::steady_clock::now() < give_up)
      std::this_thread::sleep_for(1ms);
  });
  gui.join();
  EXPECT_EQ(gui_nice, 19);
  // A new thread inherits the nice value of its creator, which would give the timer 19. It must
  // instead match this test thread, which was never lowered.
  EXPECT_EQ(timer_nice, ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid())));
}

}  // namespace
