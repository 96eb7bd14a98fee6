// The executable as other tests and `make run` use it: flags, the ready line, signals.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>

#include "hq_fixture.hpp"

namespace hq::testing {
namespace {

// A running tillora-hq child with its standard output read up to the ready line.
class HqProcess {
 public:
  // Standard error goes to `log_file`.
  explicit HqProcess(std::vector<std::string> args, const std::string& log_file = "/dev/null") {
    // out[0] is the read end kept by the parent; out[1] becomes the child's standard output.
    int out[2];
    if (pipe(out) != 0) {
      throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    // The child closes its copy of the read end, so only the parent reads the pipe.
    posix_spawn_file_actions_addclose(&actions, out[0]);
    // Standard error is truncated and created with mode 0600.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log_file.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // argv[0] is the binary path itself.
    args.insert(args.begin(), TILLORA_HQ_BINARY);
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    // The pointers refer into args, which lives until the constructor returns, past posix_spawn.
    for (auto& arg : args) {
      argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    // Passing environ means variables set just before construction reach the child; callers unset
    // them right after.
    const int rc = posix_spawn(&pid_, TILLORA_HQ_BINARY, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Without closing the parent's write end, fgets would never see end of file once the child
    // exits.
    close(out[1]);
    if (rc != 0) {
      close(out[0]);
      throw std::runtime_error("cannot start " + std::string(TILLORA_HQ_BINARY));
    }
    // Wraps the read end for line-by-line reads.
    output_ = fdopen(out[0], "r");
  }

  ~HqProcess() {
    // SIGTERM, not SIGKILL: hq then removes its temporary database folder.
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    if (output_ != nullptr) {
      fclose(output_);
    }
  }
  HqProcess(const HqProcess&) = delete;
  HqProcess& operator=(const HqProcess&) = delete;

  // Reads standard output until the ready line; the port it names, or 0 when output ended.
  int ready_port() {
    // The whole line, trailing newline included, must match; group 1 is the address and group 2
    // the port.
    static const std::regex ready(R"(^tillora-hq listening on http://(.+):(\d+)\n$)");
    // A line longer than 255 characters would arrive across several fgets calls.
    char line[256];
    while (std::fgets(line, sizeof line, output_) != nullptr) {
      // Every line read, the ready line included, is kept in lines_.
      lines_.emplace_back(line);
      std::cmatch match;
      if (std::regex_match(line, match, ready)) {
        address_ = match[1];
        return std::stoi(match[2]);
      }
    }
    // Reached when the child closes its output without a ready line, as refused settings do.
    return 0;
  }

  // Sends the signal and returns the exit status.
  int stop_with(int signal_number) {
    kill(pid_, signal_number);
    return wait_for_exit();
  }

  int wait_for_exit() {
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    // A normal exit gives its code; a death by signal gives 128 plus the signal number, for
    // example 143 for SIGTERM on Linux.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  [[nodiscard]] const std::vector<std::string>& lines() const { return lines_; }
  // The address the ready line names.
  [[nodiscard]] const std::string& address() const { return address_; }
  [[nodiscard]] pid_t pid() const { return pid_; }

 private:
  // -1 means there is no child left to signal or wait for.
  pid_t pid_ = -1;
  FILE* output_ = nullptr;
  std::vector<std::string> lines_;
  std::string address_;
};

TEST(ProcessTest, PrintsReadyLineServesAndStopsCleanlyOnEitherSignal) {
  for (const int signal_number : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal_number);
    HqProcess hq({"--port", "0"});
    const int port = hq.ready_port();
    ASSERT_GT(port, 0);
    // Exactly two lines precede the port: the cashier line and then the ready line.
    ASSERT_EQ(hq.lines().size(), 2U);
    EXPECT_EQ(hq.lines()[0], "demo cashier: cashier@tillora.test / tillora-demo\n");

    HqClient client(port);
    client.sign_in();
    // Either signal must lead to exit status 0.
    EXPECT_EQ(hq.stop_with(signal_number), 0);
  }
}

TEST(ProcessTest, ListensOnTheAddressItIsGivenAndOnlyANumericOne) {
  {
    HqProcess hq({"--port", "0"});
    ASSERT_GT(hq.ready_port(), 0);
    // With no listen setting, the server binds loopback only.
    EXPECT_EQ(hq.address(), "127.0.0.1");
  }
  {
    setenv("TILLORA_HQ_LISTEN", "0.0.0.0", 1);
    HqProcess hq({"--port", "0"});
    // Unset right after the spawn, so later children do not inherit it.
    unsetenv("TILLORA_HQ_LISTEN");
    const int port = hq.ready_port();
    ASSERT_GT(port, 0);
    EXPECT_EQ(hq.address(), "0.0.0.0");
    HqClient client(port);
    client.sign_in();
  }
  // A hostname, text with extra characters, and an octet above 255 are all refused: no ready line
  // and a non-zero exit.
  for (const char* address : {"localhost", "0.0.0.0; rm", "300.1.1.1"}) {
    SCOPED_TRACE(address);
    HqProcess hq({"--port", "0", "--listen", address});
    EXPECT_EQ(hq.ready_port(), 0);
    EXPECT_NE(hq.wait_for_exit(), 0);
  }
}

TEST(ProcessTest, CashierComesFromSettingsAndItsPasswordIsNotPrinted) {
  setenv("TILLORA_HQ_DEMO_PASSWORD", "from-the-environment", 1);
  HqProcess hq({"--port", "0", "--demo-email", "owner@shop.in"});
  unsetenv("TILLORA_HQ_DEMO_PASSWORD");
  const int port = hq.ready_port();
  ASSERT_GT(port, 0);
  // The e-mail from the flag is printed, while the password from the environment is not.
  EXPECT_EQ(hq.lines()[0], "demo cashier: owner@shop.in\n");

  HqClient client(port);
  const Reply reply = client.post(
      "/api/v1/auth/login", {{"email", "owner@shop.in"}, {"password", "from-the-environment"}});
  EXPECT_EQ(reply.status, 200);
  // The default demo credentials no longer work once another cashier is configured.
  EXPECT_EQ(client
                .post("/api/v1/auth/login",
                      {{"email", "cashier@tillora.test"}, {"password", "tillora-demo"}})
                .status,
            401);
}

TEST(ProcessTest, DataFileKeepsOrdersAcrossRuns) {
  // The process id keeps the folder apart from runs in other processes.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("hq-process-test-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string data = (folder / "hq.db").string();
  {
    HqProcess hq({"--port", "0", "--data", data});
    HqClient client(hq.ready_port());
    const std::string token = client.sign_in();
    EXPECT_EQ(client.post("/api/v1/pos/save", sale("OFF-20261214-1111"), token).status, 200);
    EXPECT_EQ(hq.stop_with(SIGTERM), 0);
  }
  {
    HqProcess hq({"--port", "0", "--data", data});
    HqClient client(hq.ready_port());
    const std::string token = client.sign_in();
    const Reply replay = client.post("/api/v1/pos/save", sale("OFF-20261214-1111"), token);
    // Replaying the same offline_ref after a restart returns the stored invoice, so the order
    // survived the restart.
    EXPECT_EQ(replay.body.at("data").at("order").at("invoice_number"), "INV-000001");
    const Reply next = client.post("/api/v1/pos/save", sale("OFF-20261214-2222"), token);
    // Numbering continues from the stored orders.
    EXPECT_EQ(next.body.at("data").at("order").at("invoice_number"), "INV-000002");
    // The demo store was filled once, not again on the second run.
    const Reply customers = client.get("/api/v1/customers", token);
    // Still 60 customers, not twice that.
    EXPECT_EQ(customers.body.at("data").at("total"), 60);
    EXPECT_EQ(hq.stop_with(SIGTERM), 0);
  }
  std::filesystem::remove_all(folder);
}

TEST(ProcessTest, RefusesABusyPortAndBadFlags) {
  // first keeps its port busy while the refused cases run.
  HqProcess first({"--port", "0"});
  const int port = first.ready_port();
  ASSERT_GT(port, 0);

  // A taken port, an unknown seed value, a port above 65535, zero products, and zero session days
  // must each stop the process before the ready line.
  const std::vector<std::vector<std::string>> refused = {
      {"--port", std::to_string(port)},
      {"--seed", "everything"},
      {"--port", "70000"},
      {"--products", "0"},
      {"--session-days", "0"},
  };
  for (const auto& args : refused) {
    // Every case here has exactly two arguments.
    SCOPED_TRACE(args[0] + " " + args[1]);
    HqProcess second(args);
    EXPECT_EQ(second.ready_port(), 0);
    EXPECT_NE(second.wait_for_exit(), 0);
  }
}

TEST(ProcessTest, SettingsComeFromTheEnvironmentToo) {
  // A flag wins over its variable, so the port's own case gives no --port.
  const struct {
    const char* name;
    const char* value;
    std::vector<std::string> args;
  } refused_settings[] = {
      {"TILLORA_HQ_SESSION_DAYS", "0", {"--port", "0"}},
      {"TILLORA_HQ_SESSION_DAYS", "a week", {"--port", "0"}},
      {"TILLORA_HQ_PORT", "70000", {}},
      {"TILLORA_HQ_SEED", "everything", {"--port", "0"}},
  };
  for (const auto& [name, value, args] : refused_settings) {
    SCOPED_TRACE(std::string(name) + "=" + value);
    setenv(name, value, 1);
    HqProcess refused(args);
    unsetenv(name);
    EXPECT_EQ(refused.ready_port(), 0);
    EXPECT_NE(refused.wait_for_exit(), 0);
  }
  // A valid number of days is accepted.
  setenv("TILLORA_HQ_SESSION_DAYS", "7", 1);
  HqProcess hq({"--port", "0"});
  unsetenv("TILLORA_HQ_SESSION_DAYS");
  EXPECT_GT(hq.ready_port(), 0);
}

TEST(ProcessTest, TheDatabaseAndItsLogFilesAreTheOwnersAlone) {
  const TempFolder folder;
  const std::string data = folder.file("hq.db");
  HqProcess hq({"--port", "0", "--data", data});
  HqClient client(hq.ready_port());
  const std::string token = client.sign_in();
  ASSERT_EQ(client.post("/api/v1/pos/save", sale("OFF-20261214-3131"), token).status, 200);

  // The write-ahead log and shared-memory files exist once a save has been made, and each must
  // have exactly the permission bits 0600.
  for (const std::string& file : {data, data + "-wal", data + "-shm"}) {
    SCOPED_TRACE(file);
    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600U);
  }
}

TEST(ProcessTest, LogsAReplayWhoseBodyDiffersFromTheStoredOne) {
  const TempFolder folder;
  const std::string log = folder.file("hq.log");
  {
    HqProcess hq({"--port", "0"}, log);
    HqClient client(hq.ready_port());
    const std::string token = client.sign_in();
    // The same sale spelt out differently is no different body.
    const nlohmann::json first = sale("OFF-20261214-5151");
    // Compact and indented dumps of the same sale are equal bodies; only the one with a
    // grand_total of 999 differs.
    for (const std::string& body :
         {first.dump(), first.dump(2), sale("OFF-20261214-5151", 999).dump()}) {
      ASSERT_EQ(client.post_text("/api/v1/pos/save", body, token).status, 200);
    }
    EXPECT_EQ(hq.stop_with(SIGTERM), 0);
  }
  std::ifstream lines(log);
  std::vector<std::string> replays;
  for (std::string line; std::getline(lines, line);) {
    if (line.find("OFF-20261214-5151") != std::string::npos) {
      replays.push_back(line);
    }
  }
  // Exactly one log line names the reference, and it names the stored invoice.
  ASSERT_EQ(replays.size(), 1U);
  EXPECT_NE(replays[0].find("INV-000001"), std::string::npos) << replays[0];
  // Bodies never reach the log.
  EXPECT_EQ(replays[0].find("999"), std::string::npos) << replays[0];
}

// The process's resident memory in KiB, from /proc.
long resident_kib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmRSS:")) {
      // stol skips the spaces after "VmRSS:" and stops at the " kB" unit.
      return std::stol(line.substr(6));
    }
  }
  throw std::runtime_error("no VmRSS for " + std::to_string(pid));
}

TEST(ProcessTest, BodiesLargerThanAnyCallNeedsAreRefusedUnread) {
  // No demo seed and a password given by flag, so sign-in uses that password.
  HqProcess hq({"--port", "0", "--seed", "none", "--demo-password", "counter-7"});
  HqClient client(hq.ready_port());
  const std::string token = client.sign_in("cashier@tillora.test", "counter-7");
  const long before = resident_kib(hq.pid());

  // Five million bytes, which is not JSON either.
  const std::string five_megabytes(std::size_t{5} * 1000 * 1000, 'x');
  for (int attempt = 0; attempt < 30; ++attempt) {
    SCOPED_TRACE(attempt);
    // Alternates between login without a token and save with one, so both routes are exercised.
    const bool sign_in = attempt % 2 == 0;
    const Reply reply =
        client.post_text(sign_in ? "/api/v1/auth/login" : "/api/v1/pos/save", five_megabytes,
                         sign_in ? std::nullopt : std::optional<std::string>(token));
    ASSERT_EQ(reply.status, 413);
    EXPECT_EQ(reply.body, nlohmann::json({{"message", "The request body is too large."}}));
  }
  // Each request comes on a connection of its own, so on any of the worker threads; bodies that
  // were read in stay with those threads' heaps (about 180 MB after these 30), while one body
  // alone is 4,883 KiB.
  EXPECT_LT(resident_kib(hq.pid()) - before, 4096);
  // The server still takes an ordinary save afterwards.
  EXPECT_EQ(client.post("/api/v1/pos/save", sale("OFF-20261214-6161"), token).status, 200);
}

TEST(ProcessTest, WithoutTheDemoSeedNoPasswordIsMadeUp) {
  const TempFolder folder;
  const std::string data = folder.file("hq.db");
  {
    HqProcess hq({"--port", "0", "--data", data, "--seed", "none"});
    const int port = hq.ready_port();
    ASSERT_GT(port, 0);
    // With no seed and no password, the cashier is whatever the database holds, and the demo
    // password is refused.
    EXPECT_EQ(hq.lines()[0], "cashier: as stored (no password set and no demo seed)\n");
    HqClient client(port);
    EXPECT_EQ(client
                  .post("/api/v1/auth/login",
                        {{"email", "cashier@tillora.test"}, {"password", "tillora-demo"}})
                  .status,
              401);
  }
  {
    setenv("TILLORA_HQ_SEED", "none", 1);
    setenv("TILLORA_HQ_DEMO_PASSWORD", "counter-7", 1);
    HqProcess hq({"--port", "0", "--data", data});
    unsetenv("TILLORA_HQ_DEMO_PASSWORD");
    unsetenv("TILLORA_HQ_SEED");
    HqClient client(hq.ready_port());
    const std::string token = client.sign_in("cashier@tillora.test", "counter-7");
    // A password from the environment signs the cashier in, and no customers were seeded.
    EXPECT_EQ(client.get("/api/v1/customers", token).body.at("data").at("total"), 0);
  }
  // A later start that names no password keeps the cashier the database holds.
  HqProcess hq({"--port", "0", "--data", data, "--seed", "none"});
  HqClient client(hq.ready_port());
  // Signing in with the password set on the previous run still works.
  client.sign_in("cashier@tillora.test", "counter-7");
}

TEST(ProcessTest, OriginsGrantedCorsComeFromTheEnvironmentToo) {
  // Several origins are given in one variable, separated by spaces.
  setenv("TILLORA_HQ_ALLOW_ORIGIN", "http://127.0.0.1:5001 http://127.0.0.1:5002", 1);
  HqProcess hq({"--port", "0"});
  unsetenv("TILLORA_HQ_ALLOW_ORIGIN");
  HqClient client(hq.ready_port());
  const std::pair<std::string, std::string> cases[] = {
      {"http://127.0.0.1:5001", "http://127.0.0.1:5001"},
      {"http://127.0.0.1:5002", "http://127.0.0.1:5002"},
      {"http://127.0.0.1:5003", ""},
  };
  for (const auto& [origin, granted] : cases) {
    SCOPED_TRACE(origin);
    const Reply reply = client.get("/api/v1/customers", std::nullopt, {{"Origin", origin}});
    EXPECT_EQ(header_of(reply, "Access-Control-Allow-Origin"), granted);
  }
}

TEST(ProcessTest, TheServiceStateDirectoryHoldsTheDatabaseUnlessOneIsNamed) {
  const TempFolder state;
  const TempFolder named;
  const std::string other = state.file("other");
  std::filesystem::create_directories(other);
  // STATE_DIRECTORY is a colon-separated list; the first entry ends in a slash because its file
  // name is empty.
  const std::string folders = state.file("") + ":" + other;
  const struct {
    std::vector<std::string> args;
    std::string database;
  } cases[] = {
      {{"--port", "0"}, state.file("hq.db")},
      {{"--port", "0", "--data", named.file("hq.db")}, named.file("hq.db")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.database);
    setenv("STATE_DIRECTORY", folders.c_str(), 1);
    HqProcess hq(c.args);
    unsetenv("STATE_DIRECTORY");
    ASSERT_GT(hq.ready_port(), 0);
    // Without --data the database goes into the first state folder; with --data it goes where the
    // flag names.
    EXPECT_TRUE(std::filesystem::exists(c.database));
  }
  // The second state folder is never used for the database.
  EXPECT_FALSE(std::filesystem::exists(other + "/hq.db"));
}

}  // namespace
}  // namespace hq::testing
