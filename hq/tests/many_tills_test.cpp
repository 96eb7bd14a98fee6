// A shop's tills each keep a connection to hq open between saves; a worker waits on each such
// connection until it speaks or its keep-alive time runs out. Another till must still be answered.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "hq_fixture.hpp"

namespace hq::testing {
namespace {

constexpr int kTillsHoldingConnections = 20;

// A connection opened as a till's browser opens it, holding nothing to say yet.
class QuietConnection {
 public:
  explicit QuietConnection(int port) : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  }
  ~QuietConnection() { close(fd_); }
  QuietConnection(const QuietConnection&) = delete;
  QuietConnection& operator=(const QuietConnection&) = delete;

  // Neither closed by hq nor ever connected: hq is still waiting on it.
  [[nodiscard]] bool still_open() const {
    char byte = 0;
    return connected_ && recv(fd_, &byte, 1, MSG_DONTWAIT | MSG_PEEK) < 0 &&
           (errno == EAGAIN || errno == EWOULDBLOCK);
  }

 private:
  int fd_;
  bool connected_ = false;
};

TEST_F(HqTest, AnswersATillWhileTwentyOthersHoldTheirConnectionsOpen) {
  const std::string token = client().sign_in();
  std::vector<std::unique_ptr<QuietConnection>> held;
  held.reserve(kTillsHoldingConnections);
  for (int n = 0; n < kTillsHoldingConnections; ++n) {
    held.push_back(std::make_unique<QuietConnection>(port()));
  }

  HqClient another(port());
  nlohmann::json body = sale("OFF-20261217-4242");
  body["till_id"] = "0123456789abcdef0123456789abcdef";
  EXPECT_EQ(another.post("/api/v1/pos/save", body, token).status, 200);

  // Had the save waited for a worker, it would have been answered only once hq gave up on the
  // quiet connections and closed them.
  for (const auto& connection : held) {
    EXPECT_TRUE(connection->still_open());
  }
}

}  // namespace
}  // namespace hq::testing
