#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "bridge/json_input.hpp"
#include "bridge/router.hpp"

namespace tillora::platform::gtk {

// The command bridge of the window: a script at document start in the top frame of the interface
// origin defines window.__TILLORA__, whose invoke() posts to a message handler with reply. The
// script carries a secret of this run, so only that script, not a subframe or another origin,
// can send commands that pass the permission check. Commands run on the router's workers; their
// answers go back to the page on the main thread.
//
// A large command (a catalogue replacement) goes instead as the body of a POST to the bridge path
// of the interface's own scheme, which WebKit hands over in one piece, and its answer comes back
// as the response. Answers to messages stay replies: WebKit reads a scheme's response in small
// chunks, which costs more than the reply even for a large answer.
class PageBridge {
 public:
  PageBridge(std::unique_ptr<bridge::Router> router, const std::string& server_url);
  PageBridge(const PageBridge&) = delete;
  PageBridge& operator=(const PageBridge&) = delete;
  ~PageBridge();

  // Installs the script and the handler; `view` is the web view whose page is the caller.
  void attach(WebKitUserContentManager* content, WebKitWebView* view);

  // A request under the scheme's bridge path: a command posted by the script. Finishes it now
  // or once the command has run.
  void answer(WebKitURISchemeRequest* request);

 private:
  struct PendingReply;
  static gboolean on_message(WebKitUserContentManager* content, JSCValue* message,
                             WebKitScriptMessageReply* reply, gpointer self);
  static gboolean deliver(gpointer pending);
  void handle(JSCValue* message, WebKitScriptMessageReply* reply);
  void take_posted_command(WebKitURISchemeRequest* request);
  [[nodiscard]] bridge::Caller caller_of(const bridge::Json& message) const;

  std::string nonce_;
  std::string script_;
  WebKitWebView* view_ = nullptr;
  // Last, so its workers finish before the rest goes away.
  std::unique_ptr<bridge::Router> router_;
};

}  // namespace tillora::platform::gtk
