/*
 * Saves each download without asking. on_started hooks three signals for each download, on_decide
 * creates the folder and picks a free path, and on_finished releases that path. in_flight_ keeps
 * two downloads running at once from getting the same path before either file exists.
 */
#include "platform/gtk/downloads.hpp"

#include <exception>
#include <string>
#include <system_error>

#include "platform/download_name.hpp"

namespace tillora::platform::gtk {

std::filesystem::path Downloads::user_folder() {
  const char* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  return folder != nullptr ? folder : g_get_home_dir();
}

void Downloads::attach(WebKitWebContext* context) {
  g_signal_connect(context, "download-started", G_CALLBACK(on_started), this);
}

void Downloads::on_started(WebKitWebContext* /*context*/, WebKitDownload* download, gpointer self) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide), self);
  g_signal_connect(download, "failed", G_CALLBACK(on_failed), self);
  g_signal_connect(download, "finished", G_CALLBACK(on_finished), self);
}

bool Downloads::taken(const std::filesystem::path& path) const {
  std::error_code error;
  // symlink_status: a dangling link still holds the name.
  return in_flight_.contains(path) || std::filesystem::symlink_status(path, error).type() !=
                                          std::filesystem::file_type::not_found;
}

gboolean Downloads::on_decide(WebKitDownload* download, gchar* suggested, gpointer self) {
  auto* downloads = static_cast<Downloads*>(self);
  std::error_code error;
  // The folder is created at every decision, so one removed after start comes back. If that fails,
  // the download is cancelled.
  std::filesystem::create_directories(downloads->folder_, error);
  if (error) {
    g_warning("cannot save the download %s in %s: %s", suggested, downloads->folder_.c_str(),
              error.message().c_str());
    webkit_download_cancel(download);
    return TRUE;
  }
  std::filesystem::path path;
  try {
    // A null suggestion becomes empty text, which safe_download_name turns into "download".
    path = free_download_path(downloads->folder_,
                              safe_download_name(suggested != nullptr ? suggested : ""),
                              [downloads](const std::filesystem::path& candidate) {
                                return downloads->taken(candidate);
                              });
  } catch (const std::exception& no_name) {
    g_warning("cannot save the download %s: %s", suggested, no_name.what());
    webkit_download_cancel(download);
    return TRUE;
  }
  downloads->in_flight_.insert(path);
  // With overwrite off, WebKit will not replace a file that appears at the path after it was
  // picked.
  webkit_download_set_allow_overwrite(download, FALSE);
  webkit_download_set_destination(download, path.c_str());
  return TRUE;
}

void Downloads::on_failed(WebKitDownload* download, GError* error, gpointer /*self*/) {
  const char* destination = webkit_download_get_destination(download);
  g_warning("the download to %s failed: %s", destination != nullptr ? destination : "(none)",
            error->message);
}

// Also emitted after a failure or a cancel.
void Downloads::on_finished(WebKitDownload* download, gpointer self) {
  const char* destination = webkit_download_get_destination(download);
  if (destination != nullptr) {
    // The name is removed whether the download succeeded or not, so a failed download frees its
    // number.
    static_cast<Downloads*>(self)->in_flight_.erase(destination);
  }
}

}  // namespace tillora::platform::gtk
