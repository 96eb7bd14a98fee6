/*
 * Tests lookup_asset and content_type_for against a table of Brotli-compressed files built in
 * memory, then against the embedded interface. The expected answers show the rules of lookup. It
 * drops query and fragment and one trailing slash, decodes percent escapes, then tries the path
 * itself, the path with .html and a folder's index.html. Anything else gets the start page. Only
 * when the start page is missing does it answer 500 naming the decoded path.
 */
#include "assets/asset_lookup.hpp"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tillora::assets {
namespace {

std::vector<unsigned char> compress(const std::string& text) {
  // The buffer gets the encoder's worst-case size plus slack; size is then set to the bytes
  // written and the vector is cut to that.
  std::vector<unsigned char> out(BrotliEncoderMaxCompressedSize(text.size()) + 16);
  std::size_t size = out.size();
  EXPECT_TRUE(BrotliEncoderCompress(
      BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
      reinterpret_cast<const uint8_t*>(text.data()), &size, out.data()));
  out.resize(size);
  return out;
}

// A small interface build: the start page, a bundle, a style sheet and a folder with its own page.
class Fixture {
 public:
  // Keys and compressed bodies are collected first, and files_ is built only after the last add,
  // pairing each key with its data by index.
  explicit Fixture(bool with_index = true) {
    add("/assets/index-Ab1.css", "body{}");
    add("/assets/index-Cd2.js", "console.log(1)");
    add("/docs/index.html", "docs page");
    add("/help.html", "help page");
    if (with_index) {
      add("/index.html", "start page");
    }
    // A key with a space, reached through %20 in the request.
    add("/my file.txt", "spaced");
    for (std::size_t i = 0; i < keys_.size(); ++i) {
      files_.push_back({keys_[i], data_[i]});
    }
  }
  [[nodiscard]] AssetTable table() const { return files_; }

 private:
  void add(std::string key, const std::string& body) {
    keys_.push_back(std::move(key));
    data_.push_back(compress(body));
  }
  std::vector<std::string> keys_;
  std::vector<std::vector<unsigned char>> data_;
  std::vector<CompressedFile> files_;
};

struct Case {
  std::string request;
  std::string body;
  std::string content_type;
};

TEST(AssetLookup, AnswersEveryPathFromTheTable) {
  const Fixture fixture;
  // Unknown paths such as /login or /sales/42/edit answer the start page with 200, and so does an
  // undecodable escape like %zz.
  const std::vector<Case> cases = {
      {"/", "start page", "text/html"},
      {"", "start page", "text/html"},
      {"/index.html", "start page", "text/html"},
      {"/index", "start page", "text/html"},
      {"/assets/index-Cd2.js?v=3#top", "console.log(1)", "text/javascript"},
      {"/assets/index-Cd2.js#frag?x", "console.log(1)", "text/javascript"},
      {"/assets/index-Ab1.css", "body{}", "text/css"},
      {"/assets/index-Ab1.css/", "body{}", "text/css"},
      {"/assets/index%2DAb1.css", "body{}", "text/css"},
      {"/my%20file.txt", "spaced", "text/plain"},
      {"/help", "help page", "text/html"},
      {"/docs", "docs page", "text/html"},
      {"/docs/", "docs page", "text/html"},
      {"/docs/?page=2", "docs page", "text/html"},
      {"/login", "start page", "text/html"},
      {"/sales/42/edit", "start page", "text/html"},
      {"/assets/missing.js", "start page", "text/html"},
      {"/bad%zzescape", "start page", "text/html"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request);
    const auto answer = lookup_asset(fixture.table(), c.request);
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, c.body);
    EXPECT_EQ(answer.content_type, c.content_type);
  }
}

TEST(AssetLookup, OnlyOneTrailingSlashIsDropped) {
  const Fixture fixture;
  // Only one slash is dropped, leaving /help/, which matches no file and falls back to the start
  // page.
  EXPECT_EQ(lookup_asset(fixture.table(), "/help//").body, "start page");
}

TEST(AssetLookup, WithoutAStartPageAnswers500NamingThePath) {
  const Fixture fixture(false);
  // The 500 body names the path after decoding and after dropping the query and trailing slash:
  // /no%20such/page/?q=1 becomes /no such/page.
  const auto answer = lookup_asset(fixture.table(), "/no%20such/page/?q=1");
  EXPECT_EQ(answer.status, 500);
  EXPECT_EQ(answer.body, "asset not found: /no such/page");
  // Files that exist are still served while the start page is missing.
  EXPECT_EQ(lookup_asset(fixture.table(), "/help").body, "help page");
}

TEST(AssetLookup, ContentTypeFollowsTheKeysExtension) {
  // Keys with no known extension, such as /v1.2/LICENSE and /archive, get the octet-stream
  // default.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/index.html", "text/html"},
      {"/a/b.js", "text/javascript"},
      {"/a/b.css", "text/css"},
      {"/logo.svg", "image/svg+xml"},
      {"/icon.png", "image/png"},
      {"/data.json", "application/json"},
      {"/font.woff2", "font/woff2"},
      {"/v1.2/LICENSE", "application/octet-stream"},
      {"/archive", "application/octet-stream"},
  };
  for (const auto& [key, type] : cases) {
    EXPECT_EQ(content_type_for(key), type) << key;
  }
}

TEST(AssetLookup, EmbeddedInterfaceHasItsStartPageAndBundle) {
  // Runs against the real embedded table, so it fails if the build embedded no interface.
  const AssetTable table = embedded_assets();
  const auto page = lookup_asset(table, "/");
  ASSERT_EQ(page.status, 200);
  EXPECT_NE(page.body.find("id=\"tillora-pos\""), std::string::npos);
  // Screens other than the first are fetched when opened, so the page names only its entry
  // script; every script the table holds is served as one.
  bool page_loads_a_bundle = false;
  for (const auto& file : table) {
    if (file.key.starts_with("/assets/") && file.key.ends_with(".js")) {
      page_loads_a_bundle = page_loads_a_bundle || page.body.find(file.key) != std::string::npos;
      EXPECT_EQ(lookup_asset(table, std::string(file.key) + "?v=1").content_type,
                "text/javascript");
    }
  }
  EXPECT_TRUE(page_loads_a_bundle);
}

}  // namespace
}  // namespace tillora::assets
