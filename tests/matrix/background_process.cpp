/*
 * Spawns a child as leader of its own process group, so that one signal to the negated pid reaches
 * its descendants too. The constructor, Running and Stop share pid_, which is positive only while
 * there is a child left to reap. Whichever of Running and Stop reaps it resets pid_, and later
 * calls then do nothing.
 */
#include "matrix/background_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace quorvale::testing {

using namespace std::chrono_literals;

BackgroundProcess::BackgroundProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                                     const std::filesystem::path& log, int fd3) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  // File actions run in the order added, so stderr copies the log opened just before, not the
  // test's own stdout.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  if (fd3 >= 0) posix_spawn_file_actions_adddup2(&actions, fd3, 3);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  // posix_spawnp takes the words as modifiable strings.
  std::vector<std::string> words = argv, settings = environment;
  // These point into words and settings, which must not change before the spawn.
  std::vector<char*> args, env;
  args.reserve(words.size() + 1);
  env.reserve(settings.size() + 1);
  for (std::string& a : words) args.push_back(a.data());
  args.push_back(nullptr);
  for (std::string& e : settings) env.push_back(e.data());
  env.push_back(nullptr);
  pid_t pid = -1;
  // On failure pid_ stays -1, so started() is false and Stop has nothing to signal.
  if (posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), env.data()) == 0) pid_ = pid;
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
}

BackgroundProcess::~BackgroundProcess() { Stop(); }

bool BackgroundProcess::Running() {
  if (pid_ <= 0) return false;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) == pid_) {
    // Whatever it left in its group goes too.
    kill(-pid_, SIGKILL);
    pid_ = -1;
    return false;
  }
  return true;
}

void BackgroundProcess::Stop() {
  if (pid_ <= 0) return;
  kill(-pid_, SIGTERM);
  const auto end = std::chrono::steady_clock::now() + 2s;
  int status = 0;
  while (waitpid(pid_, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(10ms);
  // Takes members of the group that ignored TERM or outlived their leader.
  kill(-pid_, SIGKILL);
  waitpid(pid_, &status, 0);
  pid_ = -1;
}

std::vector<std::string> PrivateEnvironment(const std::vector<std::string>& extra) {
  std::vector<std::string> env;
  // A UTF-8 locale unless the extra variables name another.
  for (const char* locale : {"LANG=C.UTF-8", "LC_ALL=C.UTF-8"}) {
    // The name keeps its '=', so "LANG=" is not matched by "LANGUAGE=de". Each variable is checked
    // alone: extra naming only LANG still gets LC_ALL=C.UTF-8, which outranks it.
    const std::string name = std::string(locale).substr(0, std::string(locale).find('=') + 1);
    if (std::none_of(extra.begin(), extra.end(), [&](const std::string& e) { return e.starts_with(name); }))
      env.emplace_back(locale);
  }
  if (const char* path = std::getenv("PATH")) env.push_back(std::string("PATH=") + path);
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

}  // namespace quorvale::testing
