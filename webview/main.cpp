// ludo-webview: one in-app web page for the desktop game, in its own process.
//
// The game writes commands to our standard input and reads events from our standard output, one
// line each, words separated by single spaces, every free-form word percent-escaped:
//
//   game -> page                               page -> game
//   cookie ADDRESS NAME VALUE SECURE HTTPONLY  ready
//   scheme NAME              (caught scheme)   loaded URL BACK FORWARD   (a page finished loading)
//   frame X Y WIDTH HEIGHT   (screen pixels)   caught URL                (a caught scheme)
//   zoom 0|1                                   error URL TEXT            (a page failed to load)
//   trust CERTFILE HOST  (a development operator's own certificate, for that host only)
//   open URL                                   closerequest              (back with nothing behind)
//   back | forward | reload | close | quit     closed                    (the window was closed)
//
// A cookie lives only in this process's memory (an ephemeral web context) and is host-only for the
// address's host; nothing here writes a cookie's value anywhere. End of input ends the program, so
// the page never outlives the game.
#include <webkit2/webkit2.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Cookie {
    std::string address, name, value;
    bool secure = true, httpOnly = true;
};

struct State {
    GtkWidget* window = nullptr;
    WebKitWebView* view = nullptr;
    WebKitWebContext* context = nullptr;
    std::vector<Cookie> cookies;
    std::vector<std::string> schemes;
    int x = 0, y = 0, width = 540, height = 960;
    bool zoom = true;
    std::string pendingUrl;
    int cookiesPending = 0;
    std::string input;
};

State state;

std::string escaped(const char* text) {
    if (!text) return "-";
    gchar* e = g_uri_escape_string(text, nullptr, FALSE);
    std::string out = *e ? e : "-";
    g_free(e);
    return out;
}

std::string unescaped(const std::string& word) {
    if (word == "-") return {};
    gchar* u = g_uri_unescape_string(word.c_str(), nullptr);
    std::string out = u ? u : "";
    g_free(u);
    return out;
}

void emit(const std::string& line) {
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at <= line.size()) {
        const std::size_t end = line.find(' ', at);
        out.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return out;
}

bool caught(const char* uri) {
    if (!uri) return false;
    const std::string u(uri);
    for (const auto& s : state.schemes)
        if (u.size() > s.size() && u.compare(0, s.size(), s) == 0 && u[s.size()] == ':') return true;
    return false;
}

void closePage() {
    if (state.window) {
        GtkWidget* w = state.window;
        state.window = nullptr;
        state.view = nullptr;
        gtk_widget_destroy(w);
    }
}

gboolean onDecide(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
        return FALSE;
    auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* uri = webkit_uri_request_get_uri(request);
    if (!caught(uri)) return FALSE;
    // Not opened: handed to the game as a message.
    webkit_policy_decision_ignore(decision);
    emit("caught " + escaped(uri));
    return TRUE;
}

void onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
    if (event != WEBKIT_LOAD_FINISHED) return;
    emit("loaded " + escaped(webkit_web_view_get_uri(view)) + " " +
         (webkit_web_view_can_go_back(view) ? "1" : "0") + " " +
         (webkit_web_view_can_go_forward(view) ? "1" : "0"));
}

gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer) {
    // A caught scheme's ignored navigation reports a cancelled load; that is no error.
    if (caught(uri) || g_error_matches(error, WEBKIT_POLICY_ERROR,
                                       WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE))
        return FALSE;
    emit("error " + escaped(uri) + " " + escaped(error ? error->message : "failed"));
    return FALSE;
}

gboolean onKey(GtkWidget*, GdkEventKey* key, gpointer) {
    const bool back = key->keyval == GDK_KEY_Escape || key->keyval == GDK_KEY_BackSpace ||
                      (key->keyval == GDK_KEY_Left && (key->state & GDK_MOD1_MASK));
    if (!back || !state.view) return FALSE;
    if (webkit_web_view_can_go_back(state.view))
        webkit_web_view_go_back(state.view);
    else
        emit("closerequest");
    return TRUE;
}

void onDestroyed(GtkWidget* w, gpointer) {
    if (w == state.window || state.window == nullptr) {
        if (state.window) emit("closed");
        state.window = nullptr;
        state.view = nullptr;
    }
}

void startLoad() {
    if (state.cookiesPending > 0 || state.pendingUrl.empty() || !state.view) return;
    webkit_web_view_load_uri(state.view, state.pendingUrl.c_str());
    state.pendingUrl.clear();
}

void onCookieAdded(GObject* manager, GAsyncResult* result, gpointer) {
    GError* error = nullptr;
    if (!webkit_cookie_manager_add_cookie_finish(WEBKIT_COOKIE_MANAGER(manager), result, &error)) {
        emit("error - " + escaped(error ? error->message : "cookie not set"));
        g_clear_error(&error);
    }
    --state.cookiesPending;
    startLoad();
}

void openPage(const std::string& url) {
    closePage();
    state.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_decorated(GTK_WINDOW(state.window), FALSE);
    gtk_window_set_keep_above(GTK_WINDOW(state.window), TRUE);
    gtk_window_set_skip_taskbar_hint(GTK_WINDOW(state.window), TRUE);
    gtk_window_set_title(GTK_WINDOW(state.window), "Ludo page");
    gtk_window_set_default_size(GTK_WINDOW(state.window), state.width, state.height);
    gtk_window_move(GTK_WINDOW(state.window), state.x, state.y);
    state.view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(state.context));
    WebKitSettings* settings = webkit_web_view_get_settings(state.view);
    webkit_settings_set_zoom_text_only(settings, FALSE);
    if (!state.zoom) webkit_web_view_set_zoom_level(state.view, 1.0);
    gtk_container_add(GTK_CONTAINER(state.window), GTK_WIDGET(state.view));
    g_signal_connect(state.view, "decide-policy", G_CALLBACK(onDecide), nullptr);
    g_signal_connect(state.view, "load-changed", G_CALLBACK(onLoadChanged), nullptr);
    g_signal_connect(state.view, "load-failed", G_CALLBACK(onLoadFailed), nullptr);
    g_signal_connect(state.window, "key-press-event", G_CALLBACK(onKey), nullptr);
    g_signal_connect(state.window, "destroy", G_CALLBACK(onDestroyed), nullptr);
    gtk_widget_show_all(state.window);
    gtk_window_move(GTK_WINDOW(state.window), state.x, state.y);

    // Cookies first, then the page, so its first request already carries them.
    WebKitCookieManager* jar = webkit_website_data_manager_get_cookie_manager(
        webkit_web_context_get_website_data_manager(state.context));
    state.pendingUrl = url;
    for (const Cookie& c : state.cookies) {
        GUri* uri = g_uri_parse(c.address.c_str(), G_URI_FLAGS_NONE, nullptr);
        if (!uri || !g_uri_get_host(uri)) {
            if (uri) g_uri_unref(uri);
            emit("error - " + escaped("a cookie's address is not an address"));
            continue;
        }
        // No leading dot: a host-only cookie, for the API host and no other.
        SoupCookie* cookie = soup_cookie_new(c.name.c_str(), c.value.c_str(), g_uri_get_host(uri), "/", -1);
        g_uri_unref(uri);
        soup_cookie_set_secure(cookie, c.secure);
        soup_cookie_set_http_only(cookie, c.httpOnly);
        ++state.cookiesPending;
        webkit_cookie_manager_add_cookie(jar, cookie, nullptr, onCookieAdded, nullptr);
        soup_cookie_free(cookie);
    }
    startLoad();
}

void command(const std::string& line) {
    const auto w = words(line);
    if (w.empty()) return;
    const std::string& verb = w[0];
    if (verb == "cookie" && w.size() == 6) {
        state.cookies.push_back(
            {unescaped(w[1]), unescaped(w[2]), unescaped(w[3]), w[4] == "1", w[5] == "1"});
    } else if (verb == "scheme" && w.size() == 2) {
        state.schemes.push_back(unescaped(w[1]));
    } else if (verb == "frame" && w.size() == 5) {
        state.x = std::atoi(w[1].c_str());
        state.y = std::atoi(w[2].c_str());
        state.width = std::max(1, std::atoi(w[3].c_str()));
        state.height = std::max(1, std::atoi(w[4].c_str()));
        if (state.window) {
            gtk_window_move(GTK_WINDOW(state.window), state.x, state.y);
            gtk_window_resize(GTK_WINDOW(state.window), state.width, state.height);
        }
    } else if (verb == "trust" && w.size() == 3) {
        GError* error = nullptr;
        GTlsCertificate* cert = g_tls_certificate_new_from_file(unescaped(w[1]).c_str(), &error);
        if (cert) {
            webkit_web_context_allow_tls_certificate_for_host(state.context, cert, unescaped(w[2]).c_str());
            g_object_unref(cert);
        } else {
            emit("error - " + escaped(error ? error->message : "no certificate"));
            g_clear_error(&error);
        }
    } else if (verb == "zoom" && w.size() == 2) {
        state.zoom = w[1] == "1";
    } else if (verb == "open" && w.size() == 2) {
        openPage(unescaped(w[1]));
    } else if (verb == "back") {
        if (state.view && webkit_web_view_can_go_back(state.view)) webkit_web_view_go_back(state.view);
    } else if (verb == "forward") {
        if (state.view && webkit_web_view_can_go_forward(state.view)) webkit_web_view_go_forward(state.view);
    } else if (verb == "reload") {
        if (state.view) webkit_web_view_reload(state.view);
    } else if (verb == "close") {
        closePage();
        state.cookies.clear();
        state.schemes.clear();
        // Forget every cookie the page left too: the next page starts clean.
        webkit_website_data_manager_clear(webkit_web_context_get_website_data_manager(state.context),
                                          WEBKIT_WEBSITE_DATA_COOKIES, 0, nullptr, nullptr, nullptr);
    } else if (verb == "quit") {
        closePage();
        gtk_main_quit();
    } else {
        // Never echo the line: it may carry a cookie.
        std::fprintf(stderr, "ludo-webview: unknown command \"%s\"\n", verb.substr(0, 16).c_str());
    }
}

gboolean onInput(GIOChannel* channel, GIOCondition condition, gpointer) {
    if (condition & G_IO_IN) {
        char buffer[4096];
        const ssize_t n = read(g_io_channel_unix_get_fd(channel), buffer, sizeof buffer);
        if (n > 0) {
            state.input.append(buffer, static_cast<std::size_t>(n));
            for (std::size_t nl; (nl = state.input.find('\n')) != std::string::npos;) {
                std::string line = state.input.substr(0, nl);
                state.input.erase(0, nl + 1);
                if (!line.empty() && line.back() == '\r') line.pop_back();
                command(line);
            }
            if (state.input.size() > (1u << 20)) state.input.clear(); // no line is that long
            return TRUE;
        }
    }
    // The game is gone: so is the page.
    closePage();
    gtk_main_quit();
    return FALSE;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::puts("ludo-webview: the in-app web page of ludo; started by ludo, driven over standard input");
        return 0;
    }
    // The game may go while we still report; a write to its closed end is an error, not our end.
    std::signal(SIGPIPE, SIG_IGN);
    if (!gtk_init_check(&argc, &argv)) {
        std::fputs("ludo-webview: no display\n", stderr);
        return 1;
    }
    // Memory only: no cookie or cache reaches the disk.
    WebKitWebsiteDataManager* data = webkit_website_data_manager_new_ephemeral();
    state.context = webkit_web_context_new_with_website_data_manager(data);
    g_object_unref(data);
    webkit_web_context_set_cache_model(state.context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    GIOChannel* in = g_io_channel_unix_new(0);
    g_io_add_watch(in, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), onInput, nullptr);
    emit("ready");
    gtk_main();
    g_io_channel_unref(in);
    g_object_unref(state.context);
    return 0;
}
