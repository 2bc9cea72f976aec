/* The floor for the start-up benchmark: one window, one web view, a static page from a custom
 * scheme; the page reports its first painted frame through a script message and the program
 * quits. Built from the repo so both hosts run against the same WebKitGTK, and it renders the
 * way the program does: without a GPU render node it turns compositing off as the program does,
 * since compositing through the software rasterizer alone costs about 80 MB. */
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>
#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

static const char kPage[] =
    "<!doctype html><html><head><meta charset=utf-8><title>Minimal</title>"
    "<style>html,body{margin:0;background:#0b0b0d;color:#eee;font-family:sans-serif}</style></head>"
    "<body><h1>Sign in</h1><input type=password>"
    "<script>requestAnimationFrame(()=>requestAnimationFrame(()=>"
    "window.webkit.messageHandlers.probe.postMessage('painted')))</script></body></html>";

static gint64 started;

/* The program's rule: Mesa told to render in software, or no render node this user may open. */
static int gpu_rendering_available(void) {
  const char* software = getenv("LIBGL_ALWAYS_SOFTWARE");
  if (software != NULL && (strcmp(software, "1") == 0 || strcasecmp(software, "true") == 0 ||
                           strcasecmp(software, "y") == 0 || strcasecmp(software, "yes") == 0)) {
    return 0;
  }
  DIR* dri = opendir("/dev/dri");
  if (dri == NULL) return 0;
  int found = 0;
  char path[300];
  for (struct dirent* entry = readdir(dri); entry != NULL && !found; entry = readdir(dri)) {
    if (strncmp(entry->d_name, "renderD", 7) != 0) continue;
    snprintf(path, sizeof path, "/dev/dri/%s", entry->d_name);
    found = access(path, R_OK | W_OK) == 0;
  }
  closedir(dri);
  return found;
}

static void serve(WebKitURISchemeRequest* request, gpointer data) {
  (void)data;
  GInputStream* stream = g_memory_input_stream_new_from_data(kPage, (gssize)strlen(kPage), NULL);
  webkit_uri_scheme_request_finish(request, stream, (gint64)strlen(kPage), "text/html");
  g_object_unref(stream);
}

static void painted(WebKitUserContentManager* manager, gpointer result, gpointer data) {
  (void)manager;
  (void)result;
  (void)data;
  fprintf(stderr, "startup-probe: painted after %.3f ms\n", (double)(g_get_monotonic_time() - started) / 1000.0);
  gtk_main_quit();
}

int main(int argc, char** argv) {
  started = g_get_monotonic_time();
  gtk_init(&argc, &argv);
  WebKitWebContext* context = webkit_web_context_get_default();
  webkit_web_context_register_uri_scheme(context, "minimal", serve, NULL, NULL);
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  g_signal_connect(content, "script-message-received::probe", G_CALLBACK(painted), NULL);
  webkit_user_content_manager_register_script_message_handler(content, "probe");
  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, NULL));
  const int composite = gpu_rendering_available();
  if (!composite) {
    webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view)),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
  fprintf(stderr, "minimal-host: compositing %s\n", composite ? "on (GPU)" : "off (no GPU render node)");
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 820);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "minimal://page/");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
