#include "platform/gtk/printing.hpp"

#include <fcntl.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <memory>
#include <string>
#include <system_error>
#include <utility>

#include "platform/gtk/gobject_ptr.hpp"

namespace tillora::platform::gtk {
namespace {

// GTK's file print backend offers this printer; it needs no print server.
constexpr const char* kFilePrinter = "Print to File";

constexpr const char* kPrintScheme = "tillora-print";
// Replaces window.print() in every page, and in every window a page opens, by a request for an
// image from the print scheme made by that window's own document, so the request names its view.
constexpr const char* kPrintShim = R"((() => {
  const install = (target) => {
    target.print = () => {
      const ping = target.document.createElement('img');
      ping.src = 'tillora-print://print/' + Date.now() + Math.random();
    };
  };
  install(window);
  const open = window.open;
  window.open = function (...args) {
    const opened = open.apply(this, args);
    if (opened) install(opened);
    return opened;
  };
})();)";

// A print on its way into a PDF file. It is written under a temporary name and renamed when
// done, so whoever waits for print-<n>.pdf never reads half a file.
struct PdfJob {
  std::filesystem::path part;
  std::filesystem::path done;
  bool failed = false;
};

void on_failed(WebKitPrintOperation* /*operation*/, GError* error, gpointer job) {
  auto* pdf = static_cast<PdfJob*>(job);
  pdf->failed = true;
  g_warning("printing to %s failed: %s", pdf->done.c_str(), error->message);
}

void on_finished(WebKitPrintOperation* operation, gpointer job) {
  const std::unique_ptr<PdfJob> pdf(static_cast<PdfJob*>(job));
  g_object_unref(operation);
  if (pdf->failed) {
    return;
  }
  std::error_code error;
  std::filesystem::rename(pdf->part, pdf->done, error);
  if (error) {
    g_warning("cannot keep the print %s: %s", pdf->done.c_str(), error.message().c_str());
  }
}

}  // namespace

Printing::Printing(std::filesystem::path pdf_folder) : pdf_folder_(std::move(pdf_folder)) {}

void Printing::attach(WebKitWebView* view) {
  g_signal_connect(view, "print", G_CALLBACK(on_print), this);
}

void Printing::reroute_for_automation(WebKitWebContext* context,
                                      WebKitUserContentManager* content) {
  webkit_web_context_register_uri_scheme(context, kPrintScheme, on_print_request, this, nullptr);
  webkit_security_manager_register_uri_scheme_as_secure(
      webkit_web_context_get_security_manager(context), kPrintScheme);
  WebKitUserScript* shim =
      webkit_user_script_new(kPrintShim, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, shim);
  webkit_user_script_unref(shim);
}

void Printing::on_print_request(WebKitURISchemeRequest* request, gpointer self) {
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  if (view != nullptr) {
    const GObjectPtr<WebKitPrintOperation> operation(webkit_print_operation_new(view));
    on_print(view, operation.get(), self);
  }
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_CANCELLED, "printed");
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

gboolean Printing::on_print(WebKitWebView* /*view*/, WebKitPrintOperation* operation,
                            gpointer self) {
  auto* printing = static_cast<Printing*>(self);
  if (printing->pdf_folder_.empty()) {
    return FALSE;  // WebKit then runs the print dialog, parented to the view's window
  }
  try {
    printing->print_to_pdf(operation);
  } catch (const std::exception& error) {
    g_warning("cannot print: %s", error.what());
  }
  return TRUE;
}

void Printing::print_to_pdf(WebKitPrintOperation* operation) {
  std::filesystem::create_directories(pdf_folder_);
  auto job = std::make_unique<PdfJob>();
  // The number is claimed now with an empty .part file: the job itself runs later.
  for (int n = 1;; ++n) {
    const std::string name = "print-" + std::to_string(n) + ".pdf";
    job->done = pdf_folder_ / name;
    job->part = pdf_folder_ / (name + ".part");
    if (std::filesystem::exists(job->done)) {
      continue;
    }
    const int claimed = ::open(job->part.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (claimed >= 0) {
      ::close(claimed);
      break;
    }
    if (errno != EEXIST) {
      g_warning("cannot print to %s: %s", job->part.c_str(), g_strerror(errno));
      return;
    }
  }
  GError* error = nullptr;
  gchar* uri = g_filename_to_uri(job->part.c_str(), nullptr, &error);
  if (uri == nullptr) {
    g_warning("cannot print to %s: %s", job->part.c_str(), error->message);
    g_error_free(error);
    return;
  }
  const GObjectPtr<GtkPrintSettings> settings(gtk_print_settings_new());
  gtk_print_settings_set_printer(settings.get(), kFilePrinter);
  gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
  g_free(uri);
  webkit_print_operation_set_print_settings(operation, settings.get());
  g_object_ref(operation);  // kept until it has finished, whoever started it
  auto* pending = job.release();
  g_signal_connect(operation, "failed", G_CALLBACK(on_failed), pending);
  g_signal_connect(operation, "finished", G_CALLBACK(on_finished), pending);
  webkit_print_operation_print(operation);
}

}  // namespace tillora::platform::gtk
