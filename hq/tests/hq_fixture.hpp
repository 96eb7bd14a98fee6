#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "server/hq_server.hpp"

namespace hq::testing {

// An answer as the till sees it; `status` is nullopt when no answer came at all.
struct Reply {
  std::optional<int> status;
  nlohmann::json body;
  httplib::Headers headers;
};

// The first value of a header of the answer, or the empty text.
std::string header_of(const Reply& reply, const std::string& name);

// Talks to a server over loopback HTTP with its own connection.
class HqClient {
 public:
  explicit HqClient(int port);

  Reply post(const std::string& path, const nlohmann::json& body,
             const std::optional<std::string>& token = std::nullopt);
  Reply post_text(const std::string& path, const std::string& body,
                  const std::optional<std::string>& token = std::nullopt,
                  const httplib::Headers& extra = {});
  Reply get(const std::string& path, const std::optional<std::string>& token = std::nullopt,
            const httplib::Headers& extra = {});
  Reply options(const std::string& path, const httplib::Headers& headers);

  // Signs the demo cashier in; fails the test when that does not work.
  std::string sign_in(const std::string& email = "cashier@tillora.test",
                      const std::string& password = "tillora-demo");

  // Keeps one connection open between requests, as browsers do.
  void keep_alive() { http_.set_keep_alive(true); }

 private:
  httplib::Client http_;
};

// A fresh server on a free port for every test, with its own temporary database.
class HqTest : public ::testing::Test {
 protected:
  static ServerConfig test_config();
  void start(ServerConfig config);
  void stop();
  void SetUp() override;

  HqClient& client() { return *client_; }
  [[nodiscard]] int port() const { return server_->port(); }

 private:
  std::unique_ptr<HqServer> server_;
  std::unique_ptr<HqClient> client_;
};

// A folder of its own for database files, removed with everything in it at the end.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  [[nodiscard]] std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// A sale document as the till's checkout builds it.
nlohmann::json sale(const std::string& offline_ref, double grand_total = 450);

}  // namespace hq::testing
