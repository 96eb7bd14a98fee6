#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>
#include <set>

namespace tillora::platform::gtk {

// Saves every download a page starts (e.g. a CSV it offers) without a dialog into the user's
// download folder, under the page's suggested name made safe and never over an existing file.
class Downloads {
 public:
  explicit Downloads(std::filesystem::path folder) : folder_(std::move(folder)) {}

  // The user's download folder (XDG), else the home folder.
  static std::filesystem::path user_folder();

  void attach(WebKitWebContext* context);

 private:
  static void on_started(WebKitWebContext* context, WebKitDownload* download, gpointer self);
  static gboolean on_decide(WebKitDownload* download, gchar* suggested, gpointer self);
  static void on_failed(WebKitDownload* download, GError* error, gpointer self);
  static void on_finished(WebKitDownload* download, gpointer self);
  bool taken(const std::filesystem::path& path) const;

  std::filesystem::path folder_;
  // Names given to downloads still running: their files may not exist yet.
  std::set<std::filesystem::path> in_flight_;
};

}  // namespace tillora::platform::gtk
