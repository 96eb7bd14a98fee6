#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "bridge/router.hpp"

namespace tillora::platform::gtk {

// The command bridge of the window: a script at document start in the top frame of the interface
// origin defines window.__TILLORA__, whose invoke() posts to a message handler with reply. The
// script carries a secret of this run, so only that script, not a subframe or another origin,
// can send commands that pass the permission check. Commands run on the router's workers; their
// answers go back to the page on the main thread.
class PageBridge {
 public:
  PageBridge(std::unique_ptr<bridge::Router> router, const std::string& server_url);
  PageBridge(const PageBridge&) = delete;
  PageBridge& operator=(const PageBridge&) = delete;
  ~PageBridge();

  // Installs the script and the handler; `view` is the web view whose page is the caller.
  void attach(WebKitUserContentManager* content, WebKitWebView* view);

 private:
  static gboolean on_message(WebKitUserContentManager* content, JSCValue* message,
                             WebKitScriptMessageReply* reply, gpointer self);
  void handle(JSCValue* message, WebKitScriptMessageReply* reply);

  std::string nonce_;
  std::string script_;
  WebKitWebView* view_ = nullptr;
  // Last, so its workers finish before the rest goes away.
  std::unique_ptr<bridge::Router> router_;
};

}  // namespace tillora::platform::gtk
