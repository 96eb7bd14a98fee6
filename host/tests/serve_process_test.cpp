/*
 * Starts the built executable in serve mode as a child process, drives it over HTTP the way a
 * browser and page would, and stops it with a signal. Till owns the child: its constructor spawns
 * it with stdout on a pipe, first_line reads the announced address, stop signals and reaps it, and
 * the destructor kills whatever is still running. The serve test must go in order: read the
 * address, trade its token for a session cookie, read the command secret out of the page, and only
 * then post commands.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

// The real executable in serve mode: it announces an address carrying its token, serves the
// interface with the session to whoever opened that address, runs the SQL commands against files in
// --data-dir, and stops cleanly on a signal.
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Owns one spawned child and the read end of its stdout pipe.
class Till {
 public:
  explicit Till(const fs::path& data_dir) {
    std::array<int, 2> pipe_ends{};
    if (::pipe(pipe_ends.data()) != 0) {
      throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, stdout becomes the pipe's write end and the read end is closed, so the child
    // holds no reader of its own output.
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
    const std::string binary = TILLORA_POS_BINARY;
    const std::string data = data_dir.string();
    std::vector<char*> argv = {const_cast<char*>(binary.c_str()),
                               const_cast<char*>("--serve"),
                               const_cast<char*>("--port"),
                               const_cast<char*>("0"),
                               const_cast<char*>("--data-dir"),
                               const_cast<char*>(data.c_str()),
                               nullptr};
    // TILLORA_POS_BINARY is supplied by the build; port 0 leaves the choice of port to the
    // program, which is why the port is learnt from the printed line. posix_spawn returns an error
    // number rather than setting errno.
    const int failed =
        ::posix_spawn(&pid_, binary.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_ends[1]);
    if (failed != 0) {
      ::close(pipe_ends[0]);
      throw std::runtime_error("cannot start " + binary);
    }
    // The parent has already closed its copy of the write end, so fgets sees end of file once the
    // child exits instead of blocking forever.
    output_ = ::fdopen(pipe_ends[0], "r");
  }
  Till(const Till&) = delete;
  Till& operator=(const Till&) = delete;
  // pid_ is -1 after stop, so a child is killed and waited for here only if it was not already
  // reaped; waiting leaves no zombie.
  ~Till() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    std::fclose(output_);
  }

  // The first line the program prints (it blocks until there is one).
  std::string first_line() {
    std::array<char, 256> line{};
    // Reads at most 255 characters and keeps the newline, which the address pattern expects at the
    // end; end of file gives an empty string.
    return std::fgets(line.data(), line.size(), output_) != nullptr ? line.data() : "";
  }

  // Sends `signal` and answers the exit status once the program has ended.
  int stop(int signal) {
    ::kill(pid_, signal);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    // Marking the child as reaped keeps the destructor from signalling a pid that may since belong
    // to another process.
    pid_ = -1;
    return status;
  }

 private:
  pid_t pid_ = -1;
  std::FILE* output_ = nullptr;
};

// The answer as sent, keys in the host's order.
nlohmann::ordered_json command(httplib::Client& client, const std::string& secret,
                               const std::string& name, const json& args) {
  // The secret travels in X-Tillora-Secret; no reply or any status but 200 throws, failing the
  // test at that command.
  const json body = {{"command", name}, {"args", args}};
  auto reply = client.Post("/__tillora__/invoke", {{"X-Tillora-Secret", secret}}, body.dump(),
                           "application/json");
  if (!reply || reply->status != 200) {
    throw std::runtime_error("no answer to " + name);
  }
  // ordered_json keeps keys in the order the host sent them, so dump() can be compared as exact
  // text.
  return nlohmann::ordered_json::parse(reply->body);
}

class ServeProcess : public ::testing::TestWithParam<int> {};

TEST_P(ServeProcess, RunsSqlCommandsAndStopsCleanlyOnSignal) {
  // The pid and the signal number make the folder unique per process and per instance; remove_all
  // first clears anything a failed earlier run left.
  const fs::path data = fs::temp_directory_path() / ("tillora-serve-" + std::to_string(::getpid()) +
                                                     "-" + std::to_string(GetParam()));
  fs::remove_all(data);
  Till till(data);

  std::smatch address;
  const std::string line = till.first_line();
  // Group 1 is the port and group 2 the path carrying the 64-hex-digit token.
  ASSERT_TRUE(std::regex_match(
      line, address,
      std::regex(R"(Tillora POS serving at http://127\.0\.0\.1:(\d+)(/\?token=[0-9a-f]{64})\n)")))
      << line;
  httplib::Client client("127.0.0.1", std::stoi(address[1].str()));

  // Nothing but the printed address opens the till.
  const auto bare = client.Get("/");
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->status, 403);
  // The refused page must not include the session script.
  EXPECT_EQ(bare->body.find("__TILLORA_SERVE__"), std::string::npos);

  // Opened as a browser does: the token buys a session cookie and leads to the bare address.
  const auto opened = client.Get(address[2].str());
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->status, 303);
  EXPECT_EQ(opened->get_header_value("Location"), "/");
  const std::string set_cookie = opened->get_header_value("Set-Cookie");
  EXPECT_NE(set_cookie.find("; HttpOnly"), std::string::npos) << set_cookie;
  EXPECT_NE(set_cookie.find("; SameSite=Strict"), std::string::npos) << set_cookie;
  // Only the name=value part before the first ';' is sent back, as a browser does.
  client.set_default_headers({{"Cookie", set_cookie.substr(0, set_cookie.find(';'))}});

  auto page = client.Get("/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  std::smatch session;
  ASSERT_TRUE(std::regex_search(page->body, session,
                                std::regex(R"(window\.__TILLORA_SERVE__ = (\{.*\});)")));
  // The secret is read from the JSON the page assigns to window.__TILLORA_SERVE__.
  const std::string secret = json::parse(session[1].str()).at("secret");

  const std::string db = "sqlite:tillora-pos.db";
  // sql.load answers with the database name it was given.
  EXPECT_EQ(command(client, secret, "sql.load", {{"db", db}}).dump(),
            R"({"ok":true,"value":"sqlite:tillora-pos.db"})");
  command(client, secret, "sql.execute",
          {{"db", db},
           {"query", "CREATE TABLE t (name TEXT, qty INTEGER)"},
           {"values", json::array()}});
  EXPECT_EQ(command(client, secret, "sql.execute",
                    {{"db", db}, {"query", "INSERT INTO t VALUES (?, ?)"}, {"values", {"pen", 5}}})
                .dump(),
            R"({"ok":true,"value":[1,1]})");
  // Keys follow the column order of the SELECT, qty before name, not the table's order.
  EXPECT_EQ(command(client, secret, "sql.select",
                    {{"db", db}, {"query", "SELECT qty, name FROM t"}, {"values", json::array()}})
                .dump(),
            R"({"ok":true,"value":[{"qty":5,"name":"pen"}]})");
  // This call is expected to be answered with ok false.
  EXPECT_EQ(command(client, secret, "sql.execute", {{"db", db}, {"query", "SELECT 1"}}).at("ok"),
            false);

  // The file named after "sqlite:" lands directly in --data-dir.
  std::ifstream file(data / "tillora-pos.db", std::ios::binary);
  std::array<char, 20> header{};
  ASSERT_TRUE(file.read(header.data(), header.size()));
  // The first 15 bytes are the SQLite magic string; byte 18 is the file-format write version,
  // which is 2 in write-ahead-log mode.
  EXPECT_EQ(std::string(header.data(), 15), "SQLite format 3");
  EXPECT_EQ(header[18], 2) << "write-ahead log recorded in the file";

  // SIGINT and SIGTERM must both end in a normal exit with status 0; WIFEXITED is false if the
  // signal itself killed the process.
  const int status = till.stop(GetParam());
  EXPECT_TRUE(WIFEXITED(status)) << "ended by a signal instead of stopping";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  fs::remove_all(data);
}

INSTANTIATE_TEST_SUITE_P(Signals, ServeProcess, ::testing::Values(SIGINT, SIGTERM));

// A till at a counter never draws a fixed reference: only serve mode, which tests start, takes the
// hook, and only with a number the draw can give.
TEST(ServeProcessOptions, RefusesTheFixedReferenceDrawOutsideServeMode) {
  // Each line either lacks --serve or gives a draw number (999, 10000) the draw cannot produce,
  // and each must exit nonzero. system runs the line through the shell, which discards the output.
  for (const std::string args : {"--test-reference-draw 4242", "--kiosk --test-reference-draw 4242",
                                 "--serve --port 0 --test-reference-draw 999",
                                 "--serve --port 0 --test-reference-draw 10000"}) {
    SCOPED_TRACE(args);
    const std::string run = std::string(TILLORA_POS_BINARY) + " " + args + " >/dev/null 2>&1";
    const int status = std::system(run.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 0);
  }
}

}  // namespace
